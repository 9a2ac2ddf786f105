#pragma once
// The frame of one statement pane: its title, the range button and the refresh button,
// the range as text, the switch between the pane's reports, and the document in a PDF
// view; a progress ring while it loads, "No data to display" before the first document,
// "Error loading data" when a load fails. The header stays in every state, so a failed
// load can be retried. The pane loads when first shown; a new range or a refresh reads
// everything again, a switch of report writes the chosen document over the shown one.
// Loads start after the event that asked for them and run on a worker thread over a
// connection of their own, so the page keeps drawing while a year of postings is read;
// only the newest one is shown. Until a range is picked, each load reads through the
// moment it starts.
#include "korval_pos/services/helpers/accounting/ledger_reader.h"
#include "korval_pos/services/helpers/statements/statement_range.h"
#include "korval_pos/services/helpers/statements/statement_source.h"
#include "korval_pos/widgets/latest_question.h"
#include "korval_pos/widgets/statements/pdf_pane.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QButtonGroup;
class QLabel;
class QPdfDocument;
class QPdfView;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace korval {

struct AppContext;
class DateRangePicker;
class ProgressRing;

struct StatementReportType {
    QString key;
    std::function<QString()> label;
};

struct StatementPageSpec {
    std::function<QString()> title;
    std::vector<StatementReportType> types;  // empty: no switch
    // The shop's ledger: each load reads its file and a copy of its chart.
    const Ledger* ledger = nullptr;
    // The PDF bytes from the source's figures, on a worker thread; throws on failure.
    std::function<QByteArray(const StatementSource& source, const LedgerRange& range, const QString& reportType)> build;
};

class StatementPage : public QWidget {
    Q_OBJECT
public:
    enum class Shown { NoData, Loading, Failed, Document };
    // The picker offers 15 years of 365 days back to today.
    static constexpr int kDaysBack = 5475;

    StatementPage(AppContext& context, StatementPageSpec spec, QWidget* parent = nullptr);
    ~StatementPage() override;

    void retranslate();

    // Reads the figures again and writes the chosen report.
    void reload();
    // Another report of the same range: the shown document stays until the new one is written.
    void setReportType(const QString& key);
    // A range of whole days, then a reload.
    void setRange(const QDate& first, const QDate& last);
    // Opens the range picker under the range button.
    void openRangePicker();

    const StatementRange& range() const { return m_range; }
    const QString& reportType() const { return m_type; }
    Shown shown() const { return m_shown; }
    const QByteArray& documentBytes() const { return m_bytes; }
    int loadsApplied() const { return m_applied; }

    QLabel* titleLabel() const { return m_title; }
    QLabel* rangeLabel() const { return m_rangeText; }
    QLabel* messageLabel() const { return m_message; }
    QToolButton* rangeButton() const { return m_rangeButton; }
    QToolButton* refreshButton() const { return m_refresh; }
    QPushButton* typeButton(const QString& key) const;
    QPdfView* pdfView() const { return m_pdf->view(); }
    QPdfDocument* pdfDocument() const { return m_pdf->document(); }
    DateRangePicker* picker() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void load(bool showProgress);
    void apply(const StatementWorker::Answer& answer);
    void showState(Shown shown);
    void showDocument(const QByteArray& bytes);
    void updateRangeText();

    AppContext& m_context;
    StatementPageSpec m_spec;
    StatementRange m_range;
    bool m_picked = false;  // until a range is picked, each load reads up to its own moment
    QString m_type;
    LatestQuestion m_loads;
    StatementWorker* m_worker;
    bool m_started = false;
    Shown m_shown = Shown::NoData;
    QByteArray m_bytes;
    int m_applied = 0;

    QLabel* m_title;
    QLabel* m_rangeText;
    QToolButton* m_rangeButton;
    QToolButton* m_refresh;
    QButtonGroup* m_types;
    std::vector<QPushButton*> m_typeButtons;
    QStackedWidget* m_stack;
    ProgressRing* m_ring;
    QLabel* m_message;
    std::unique_ptr<PdfPane> m_pdf;
    QPointer<DateRangePicker> m_picker;
};

}  // namespace korval

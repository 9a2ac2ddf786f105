#pragma once
// The general ledger pane of the finance reports centre: one load of every posting
// account's figures for the range, which the search (after 300 ms of quiet), the type and
// "with movements only" narrow without reading again; the detailed ledger shows 1,000
// lines at a time with previous and next. Loads when first shown.
// Every read and every document is made on a worker thread over a connection of its own,
// so the page keeps drawing while a year of postings is read: a load and a move between
// parts show the progress ring, a new report or filter keeps the shown document until its
// own is written. Only the newest request is shown.
#include "korval_pos/services/helpers/statements/general_ledger_read.h"
#include "korval_pos/services/helpers/statements/statement_source.h"
#include "korval_pos/widgets/latest_question.h"
#include "korval_pos/widgets/statements/pdf_pane.h"

#include <QDate>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPdfDocument;
class QPdfView;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace korval {

class AppSearchField;
class DateRangePicker;
class Ledger;
class ProgressRing;

class GeneralLedgerPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTypingPauseMs = 300;
    using Report = GeneralLedgerReport;
    enum class Shown { NoData, Loading, Failed, Document };
    // What the page asks the worker to read; a test may hold it.
    using Reader = std::function<GeneralLedgerAnswer(StatementSource& source, const GeneralLedgerAsk& ask)>;

    // The page reads the ledger's file and a copy of its chart.
    explicit GeneralLedgerPage(const Ledger& ledger, Reader reader = &readGeneralLedger, QWidget* parent = nullptr);
    ~GeneralLedgerPage() override;

    // 1 January of the year of the day 91 days before `today`, through `today`.
    static GeneralLedgerPeriod defaultPeriod(const QDate& today);

    void retranslate();
    void load();
    void setPeriod(const QDate& first, const QDate& last);  // and loads
    void setReport(Report report);
    void showPart(qint64 offset);

    GeneralLedgerPeriod period() const { return m_period; }
    Report report() const { return m_report; }
    Shown shown() const { return m_shown; }
    // A request is still to be answered.
    bool isReading() const { return m_waiting; }
    const std::vector<GeneralLedgerAccount>& listed() const { return m_listed; }
    const GeneralLedgerPart& part() const { return m_part; }
    const QByteArray& documentBytes() const { return m_bytes; }
    // Loads answered: the newest of each burst counts once.
    int loadsDone() const { return m_loadsDone; }

    AppSearchField* searchField() const { return m_search; }
    QComboBox* typeBox() const { return m_type; }
    QCheckBox* movementsBox() const { return m_movements; }
    QPushButton* reportButton(Report report) const;
    QToolButton* rangeButton() const { return m_rangeButton; }
    QToolButton* refreshButton() const { return m_refresh; }
    QLabel* rangeLabel() const { return m_rangeLabel; }
    QLabel* partLabel() const { return m_partLabel; }
    QPushButton* previousButton() const { return m_previous; }
    QPushButton* nextButton() const { return m_next; }
    QLabel* messageLabel() const { return m_message; }
    ProgressRing* ring() const { return m_ring; }
    QPdfView* pdfView() const { return m_pdf->view(); }
    QPdfDocument* pdfDocument() const { return m_pdf->document(); }
    DateRangePicker* picker() const { return m_picker; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Asks the worker for the document (and the accounts first, with `readAccounts` or
    // while a load is still unanswered); `ring` shows the progress ring meanwhile.
    void request(bool readAccounts, bool ring);
    void apply(GeneralLedgerAnswer* answer, const QString& error, bool readAccounts);
    void narrow();
    void showDocument(const QByteArray& bytes);
    void showState(Shown shown);
    void updateTexts();
    void openPicker();

    const Ledger& m_ledger;
    Reader m_reader;
    GeneralLedgerPeriod m_period;
    Report m_report = Report::Detailed;
    GeneralLedgerFilter m_filter;
    std::vector<GeneralLedgerAccount> m_all;
    std::vector<GeneralLedgerAccount> m_listed;
    GeneralLedgerPart m_part;
    qint64 m_offset = 0;
    bool m_started = false;
    bool m_loaded = false;
    bool m_failed = false;
    bool m_loadAsked = false;  // a load is still to be answered
    bool m_waiting = false;
    int m_loadsDone = 0;
    Shown m_shown = Shown::NoData;
    LatestQuestion m_reads;
    StatementWorker* m_worker;
    QByteArray m_bytes;
    QTimer m_typing;

    QLabel* m_title;
    QToolButton* m_rangeButton;
    QToolButton* m_refresh;
    QLabel* m_rangeLabel;
    QButtonGroup* m_reports;
    AppSearchField* m_search;
    QComboBox* m_type;
    QCheckBox* m_movements;
    QWidget* m_partBar;
    QPushButton* m_previous;
    QLabel* m_partLabel;
    QPushButton* m_next;
    QStackedWidget* m_stack;
    QWidget* m_ringPage;
    ProgressRing* m_ring;
    QLabel* m_loadingText;
    QLabel* m_message;
    std::unique_ptr<PdfPane> m_pdf;
    DateRangePicker* m_picker = nullptr;
};

}  // namespace korval

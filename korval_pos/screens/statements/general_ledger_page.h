#pragma once
// The general ledger pane of the finance reports centre: one load of every posting
// account's figures for the range, which the search (after 300 ms of quiet), the type and
// "with movements only" narrow without reading again; the detailed ledger shows 1,000
// lines at a time with previous and next. Loads when first shown; a newer load makes an
// older one's result go unused.
#include "korval_pos/services/helpers/statements/general_ledger_book.h"

#include <QBuffer>
#include <QDate>
#include <QTimer>
#include <QWidget>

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

class GeneralLedgerPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTypingPauseMs = 300;
    enum class Report { Detailed, Summary, Trial };

    GeneralLedgerPage(std::unique_ptr<GeneralLedgerBook> book, Ledger& ledger, QWidget* parent = nullptr);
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
    const std::vector<GeneralLedgerAccount>& listed() const { return m_listed; }
    const GeneralLedgerPart& part() const { return m_part; }
    const QByteArray& documentBytes() const { return m_bytes; }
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
    QPdfView* pdfView() const { return m_view; }
    QPdfDocument* pdfDocument() const { return m_document; }
    DateRangePicker* picker() const { return m_picker; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void runLoad(int generation);
    void narrow();
    void render();
    void showMessage(const QString& text);
    void updateTexts();
    void openPicker();

    std::unique_ptr<GeneralLedgerBook> m_book;
    Ledger& m_ledger;
    GeneralLedgerPeriod m_period;
    Report m_report = Report::Detailed;
    GeneralLedgerFilter m_filter;
    std::vector<GeneralLedgerAccount> m_all;
    std::vector<GeneralLedgerAccount> m_listed;
    GeneralLedgerPart m_part;
    qint64 m_offset = 0;
    bool m_loaded = false;
    bool m_failed = false;
    int m_generation = 0;
    int m_loadsDone = 0;
    QByteArray m_bytes;
    QBuffer m_buffer;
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
    QLabel* m_message;
    QPdfDocument* m_document;
    QPdfView* m_view;
    DateRangePicker* m_picker = nullptr;
};

}  // namespace korval

#pragma once
// The finance centre's closing page. Without a period it lists the open ones to pick
// from; for the chosen period it shows the figures it will close with (its own, read
// from the ledger: balances at the end of its last day, its revenue and expenses), the
// reasons it may not be closed, the closing options and the close, asked once more in
// a dialog. The store checks the user's roles when the close is confirmed.
// The figures and the reasons are worked out on a worker thread over a connection of
// its own, the progress ring turning meanwhile; only the newest question is answered.
// The close itself writes through the shop's own connection.
#include "korval_pos/widgets/latest_question.h"
#include "korval_pos/services/helpers/accounting/financial_period_helper.h"
#include "korval_pos/services/helpers/statements/period_review.h"
#include "korval_pos/services/helpers/statements/statement_source.h"
#include "korval_shared/models/financial_period.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QStandardItemModel;
class QVBoxLayout;

namespace korval {

struct AppContext;
class Ledger;
class ProgressRing;

class CloseFinancialPeriodPage : public QWidget {
    Q_OBJECT
public:
    enum class Shown { LoadingPeriods, Periods, NoPeriods, Calculating, Review };

    // What the page asks the worker to work out; a test may hold it.
    using Calculator = std::function<PeriodReview(StatementSource& source, const FinancialPeriod& period)>;

    CloseFinancialPeriodPage(AppContext& context, FinancialPeriodHelper& periods, const Ledger& ledger,
                             std::optional<FinancialPeriod> period, Calculator calculator = &reviewPeriod,
                             QWidget* parent = nullptr);
    void retranslate();

    Shown shown() const { return m_shown; }
    const std::optional<FinancialPeriod>& period() const { return m_period; }
    const std::vector<FinancialPeriod>& openPeriods() const { return m_open; }
    const FinancialPeriodHelper::PeriodFigures& figures() const { return m_figures; }
    const QStringList& reasons() const { return m_reasons; }
    bool isClosing() const { return m_closing; }

    // The page's controls, as the user meets them.
    QWidget* periodCard(int index) const;
    ProgressRing* ring() const { return m_ring; }
    QPushButton* refreshButton() const { return m_refresh; }
    QPushButton* closeButton() const { return m_close; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* balancesToggle() const { return m_balancesToggle; }
    QCheckBox* createNextBox() const { return m_createNext; }
    QCheckBox* yearEndBox() const { return m_yearEnd; }
    QPlainTextEdit* notesEdit() const { return m_notes; }
    QWidget* yearEndBadge() const { return m_yearEndBadge; }
    QLabel* validationText() const { return m_validation; }
    // The summary figures as shown: revenue, expenses, net income, assets, liabilities, equity.
    QStringList summaryTexts() const;
    // The balance rows as shown: "name|No: key|amount".
    QStringList balanceRows() const;

    void loadOpenPeriods();
    void selectPeriod(const FinancialPeriod& period);
    // The close button's action: the confirmation dialog, then the close.
    void confirmClose();
    void closePeriod();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void calculate();
    void showState(Shown shown);
    void rebuildPeriodCards();
    void fillReview();
    void updateBalancesToggle();
    void updateActions();

    AppContext& m_context;
    FinancialPeriodHelper& m_periods;
    const Ledger& m_ledger;
    Calculator m_calculator;
    std::optional<FinancialPeriod> m_period;
    std::vector<FinancialPeriod> m_open;
    FinancialPeriodHelper::PeriodFigures m_figures;
    QStringList m_reasons;
    bool m_started = false;
    bool m_closing = false;
    Shown m_shown = Shown::LoadingPeriods;
    LatestQuestion m_reads;
    StatementWorker* m_worker;

    QStackedWidget* m_stack;
    ProgressRing* m_ring;
    QLabel* m_busyText;
    QLabel* m_emptyTitle;
    QPushButton* m_emptyRefresh;
    QLabel* m_listTitle;
    QPushButton* m_refresh;
    QVBoxLayout* m_cards;
    QWidget* m_cardsHolder;
    // review
    QLabel* m_title;
    QLabel* m_periodName;
    QLabel* m_periodDates;
    QWidget* m_yearEndBadge;
    QLabel* m_yearEndBadgeText;
    QWidget* m_validationBox;
    QLabel* m_validation;
    QLabel* m_summaryTitle;
    QLabel* m_revenueLabel;
    QLabel* m_revenue;
    QLabel* m_expensesLabel;
    QLabel* m_expenses;
    QWidget* m_netBand;
    QLabel* m_net;
    QLabel* m_assetsLabel;
    QLabel* m_assets;
    QLabel* m_liabilitiesLabel;
    QLabel* m_liabilities;
    QLabel* m_equityLabel;
    QLabel* m_equity;
    QPushButton* m_balancesToggle;
    QListView* m_balancesView;
    QStandardItemModel* m_balances;
    QLabel* m_optionsTitle;
    QCheckBox* m_createNext;
    QLabel* m_createNextLine;
    QCheckBox* m_yearEnd;
    QLabel* m_yearEndLine;
    QLabel* m_notesLabel;
    QPlainTextEdit* m_notes;
    QPushButton* m_cancel;
    QPushButton* m_close;
};

}  // namespace korval

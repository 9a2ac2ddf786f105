#pragma once
// "/finance-reports": the five financial statements behind one sidebar. Every page is
// made while the centre opens (the first with the first frame, the others one a turn
// after it) and lives as long as it (a statement loads when first shown), so coming
// back to a page finds its range, filters and document as left.
#include "korval_pos/widgets/shell/page.h"

#include <functional>

namespace korval {

class SidebarShell;
class TitleBar;

// How the centre makes its pages; a page without a maker shows that it is not
// available yet.
struct FinanceReportPages {
    using Make = std::function<QWidget*()>;
    Make incomeStatement;
    Make accountsBalances;
    Make costCenters;
    Make cashFlow;
    Make generalLedger;
};

class FinanceReportsScreen : public RoutePage {
    Q_OBJECT
public:
    enum Item { IncomeStatement, AccountsBalances, CostCenters, CashFlow, GeneralLedger, ItemCount };

    FinanceReportsScreen(AppContext& context, FinanceReportPages pages, QWidget* parent = nullptr);
    void retranslate() override;

    void select(int item);
    int selected() const;
    QWidget* page(int item) const;
    SidebarShell* shell() const { return m_shell; }
    TitleBar* titleBar() const { return m_titleBar; }

private:
    TitleBar* m_titleBar;
    SidebarShell* m_shell;
};

}  // namespace korval

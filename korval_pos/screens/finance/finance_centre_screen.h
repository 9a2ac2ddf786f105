#pragma once
// "/finance": the chart of accounts, the employees, the financial periods and production
// behind one sidebar. Every page is made while the centre opens and lives as long as it:
// coming back to a page finds it as it was left. The chart comes first, with the first
// frame; the other pages follow one a turn of the event loop after it (at once when
// asked for), so that opening holds the screen no longer than one page takes. The closing page
// is the exception: it reads its period when it starts, so choosing another period makes
// a fresh one.
#include "korval_pos/widgets/shell/page.h"
#include "korval_shared/models/financial_period.h"

#include <functional>
#include <optional>
#include <vector>

class QStackedWidget;

namespace korval {

class SidebarShell;
class TitleBar;

// How the centre makes its pages; a page without a maker shows that it is not
// available yet.
struct FinancePages {
    using Make = std::function<QWidget*()>;
    Make accountsTree;
    Make employees;
    // Given the action that asks to close a period.
    std::function<QWidget*(std::function<void(const FinancialPeriod&)> closePeriod)> previousPeriods;
    // Given the period chosen for closing, or none.
    std::function<QWidget*(const std::optional<FinancialPeriod>& period)> closePeriod;
    Make production;
    Make productionLines;
};

class FinanceScreen : public RoutePage {
    Q_OBJECT
public:
    enum Item { AccountsTree, Employees, PreviousPeriods, ClosePeriod, Production, ProductionLines, ItemCount };

    FinanceScreen(AppContext& context, FinancePages pages, QWidget* parent = nullptr);
    void retranslate() override;

    void select(int item);
    // The previous-periods page's request: this period, on the closing page, shown.
    void closePeriod(const FinancialPeriod& period);

    int selected() const;
    // The page of an item as it stands, and its key: "page:<item>", or for the closing
    // page "close:" and the period's id ("none" without one).
    QWidget* page(int item) const;
    static QString pageKey(QWidget* page);
    SidebarShell* shell() const { return m_shell; }
    TitleBar* titleBar() const { return m_titleBar; }

private:
    QWidget* makePage(int item);
    QWidget* makeClosingPage();

    FinancePages m_pages;
    std::optional<FinancialPeriod> m_closing;
    TitleBar* m_titleBar;
    SidebarShell* m_shell;
};

}  // namespace korval

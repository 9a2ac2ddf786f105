#pragma once
// "/reports": the shifts, the sales, purchases and inventory reports and the account
// statement behind one sidebar. Every tab is made when the centre opens and lives as
// long as it, so a tab keeps its dates, choices and lists while another is shown.
#include "korval_pos/widgets/shell/page.h"

#include <functional>

namespace korval {

class SidebarShell;
class TitleBar;

// How the centre makes its tabs; a tab without a maker shows that it is not available yet.
struct ReportTabs {
    using Make = std::function<QWidget*()>;
    Make shifts;
    Make sales;
    Make purchases;
    Make inventory;
    Make statement;
};

class ReportsScreen : public RoutePage {
    Q_OBJECT
public:
    enum Tab { Shifts, Sales, Purchases, Inventory, Statement, TabCount };

    ReportsScreen(AppContext& context, ReportTabs tabs, QWidget* parent = nullptr);
    void retranslate() override;

    void select(int tab);
    int selected() const;
    QWidget* tab(int index) const;
    SidebarShell* shell() const { return m_shell; }
    TitleBar* titleBar() const { return m_titleBar; }

private:
    TitleBar* m_titleBar;
    SidebarShell* m_shell;
};

}  // namespace korval

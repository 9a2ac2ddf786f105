/*
 * Builds the reports centre: a title bar above a sidebar whose entries switch between five report
 * pages. The constructor runs the makers it is given at once and hands the finished pages to the
 * sidebar shell, which from then on holds the selection and the page stack. Sidebar entries, pages
 * and the Tab enum are matched by position alone, so all three must keep the same order.
 */
#include "korval_pos/screens/reports/reports_screen.h"

#include "korval_pos/l10n/reports_texts.h"
#include "korval_pos/widgets/list/sidebar_shell.h"
#include "korval_pos/widgets/shell/title_bar.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace korval {

namespace {

// Read afresh on a language change too, so the list is built on demand and not kept.
std::vector<SidebarItem> reportTabItems()
{
    const ReportsTexts& s = ReportsTexts::of();
    return {{QStringLiteral("◷"), s.tabShifts()},
            {QStringLiteral("📈"), s.tabSales()},
            {QStringLiteral("🛍"), s.tabPurchases()},
            {QStringLiteral("📦"), s.tabInventory()},
            {QStringLiteral("💳"), s.tabStatement()}};
}

// An empty std::function tests false, and calling one would throw, so a missing maker gets the
// placeholder page.
QWidget* reportTabMade(const ReportTabs::Make& make) { return make ? make() : SidebarShell::unavailablePage(); }

}  // namespace

ReportsScreen::ReportsScreen(AppContext& context, ReportTabs tabs, QWidget* parent) : RoutePage(context, parent)
{
    const ReportsTexts& s = ReportsTexts::of();
    std::vector<QWidget*> made = {reportTabMade(tabs.shifts), reportTabMade(tabs.sales), reportTabMade(tabs.purchases),
                                  reportTabMade(tabs.inventory), reportTabMade(tabs.statement)};
    // A tab that is a screen of its own (the shifts list) brings its title bar; the
    // centre has one already.
    for (QWidget* page : made)
        for (TitleBar* bar : page->findChildren<TitleBar*>()) bar->hide();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_titleBar = new TitleBar(context, s.reportsTitle(), TitleBar::Options{.showBack = true, .showUserBar = true}, this);
    m_shell = new SidebarShell(s.reportsTitle(), QStringLiteral("📊"), reportTabItems(), Shifts,
                               [this](int index) { select(index); }, std::move(made), this);
    column->addWidget(m_titleBar);
    column->addWidget(m_shell, 1);
}

void ReportsScreen::retranslate()
{
    const ReportsTexts& s = ReportsTexts::of();
    m_titleBar->setTitle(s.reportsTitle());
    m_shell->setTitle(s.reportsTitle());
    m_shell->setItems(reportTabItems());
    for (int i = 0; i < TabCount; ++i) {
        QWidget* page = tab(i);
        // The tabs are not pages of the navigator: they follow the language through here.
        if (auto* report = qobject_cast<RoutePage*>(page)) report->retranslate();
    }
}

void ReportsScreen::select(int index)
{
    // Valid values are 0 to 4: TabCount is 5, so select(5) or select(-1) leaves the current tab
    // showing.
    if (index >= 0 && index < TabCount) m_shell->setSelectedIndex(index);
}

int ReportsScreen::selected() const { return m_shell->selectedIndex(); }

QWidget* ReportsScreen::tab(int index) const { return m_shell->pages()->widget(index); }

}  // namespace korval

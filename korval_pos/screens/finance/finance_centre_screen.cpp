/*
 * Joins the finance pages behind one sidebar and decides when the closing page has to be made
 * anew. The shell asks makePage for each item, which calls the matching maker from FinancePages
 * and stamps the page with a key. A request from the previous-periods page arrives in closePeriod,
 * which stores the period in m_closing, compares keys and swaps the page if they differ. Sidebar
 * clicks and that request both end in select.
 */
#include "korval_pos/screens/finance/finance_centre_screen.h"

#include "korval_pos/l10n/journal_texts.h"
#include "korval_pos/widgets/list/sidebar_shell.h"
#include "korval_pos/widgets/shell/title_bar.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace korval {

namespace {

const char kFinancePageKey[] = "financePageKey";

// Entries stand in the order of the Item enum, since the position in the sidebar is the number
// passed to select and makePage.
std::vector<SidebarItem> financeItems()
{
    const JournalTexts& s = JournalTexts::of();
    return {{QStringLiteral("⊞"), s.financeAccountsTree()},   {QStringLiteral("👪"), s.financeEmployees()},
            {QStringLiteral("🗂"), s.financePreviousPeriods()}, {QStringLiteral("🔒"), s.financeClosePeriod()},
            {QStringLiteral("🏭"), s.financeProduction()},      {QStringLiteral("⚒"), s.financeProductionLines()}};
}

// The key travels on the widget as a dynamic property, so pages of unrelated classes can carry one
// without a common base.
QWidget* financeKeyed(QWidget* page, const QString& key)
{
    page->setProperty(kFinancePageKey, key);
    return page;
}

QWidget* financeMade(const FinancePages::Make& make) { return make ? make() : SidebarShell::unavailablePage(); }

}  // namespace

FinanceScreen::FinanceScreen(AppContext& context, FinancePages pages, QWidget* parent)
    : RoutePage(context, parent), m_pages(std::move(pages))
{
    const JournalTexts& s = JournalTexts::of();
    std::vector<SidebarShell::MakePage> makers;
    // Each maker captures its own i by value; the loop variable is gone by the time the later
    // pages are made.
    for (int i = 0; i < ItemCount; ++i) makers.push_back([this, i] { return makePage(i); });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_titleBar = new TitleBar(context, s.financeTitle(), TitleBar::Options{.showBack = true, .showUserBar = true}, this);
    // The chart comes with the first frame, the other pages after it.
    m_shell = new SidebarShell(s.financeTitle(), QStringLiteral("💰"), financeItems(), AccountsTree,
                               [this](int item) { select(item); }, std::move(makers), this);
    column->addWidget(m_titleBar);
    column->addWidget(m_shell, 1);
}

QWidget* FinanceScreen::makePage(int item)
{
    QWidget* page = nullptr;
    switch (item) {
    case AccountsTree: page = financeMade(m_pages.accountsTree); break;
    case Employees: page = financeMade(m_pages.employees); break;
    case PreviousPeriods:
        page = m_pages.previousPeriods ? m_pages.previousPeriods([this](const FinancialPeriod& p) { closePeriod(p); })
                                       : SidebarShell::unavailablePage();
        break;
    // Leaves early because makeClosingPage stamps its own key, built from the period instead of
    // the item number.
    case ClosePeriod: return makeClosingPage();
    case Production: page = financeMade(m_pages.production); break;
    default: page = financeMade(m_pages.productionLines); break;
    }
    return financeKeyed(page, QStringLiteral("page:%1").arg(item));
}

// Renews the title and the sidebar only. The pages are tied to the language change by the makers
// that build them.
void FinanceScreen::retranslate()
{
    const JournalTexts& s = JournalTexts::of();
    m_titleBar->setTitle(s.financeTitle());
    m_shell->setTitle(s.financeTitle());
    m_shell->setItems(financeItems());
}

// Numbers outside the enum are ignored, ItemCount itself included.
void FinanceScreen::select(int item)
{
    if (item >= 0 && item < ItemCount) m_shell->setSelectedIndex(item);
}

int FinanceScreen::selected() const { return m_shell->selectedIndex(); }

QWidget* FinanceScreen::page(int item) const { return m_shell->page(item); }

QString FinanceScreen::pageKey(QWidget* page) { return page ? page->property(kFinancePageKey).toString() : QString(); }

// Reads m_closing, so the period has to be stored before this is called.
QWidget* FinanceScreen::makeClosingPage()
{
    QWidget* made = m_pages.closePeriod ? m_pages.closePeriod(m_closing) : SidebarShell::unavailablePage();
    return financeKeyed(made, QStringLiteral("close:") + (m_closing ? m_closing->id.value_or(QString()) : QStringLiteral("none")));
}

void FinanceScreen::closePeriod(const FinancialPeriod& period)
{
    // A closing page not made yet is made for this period straight away.
    const QString before = pageKey(m_shell->pages()->widget(ClosePeriod));
    m_closing = period;
    // Going from no period to one with id "7" compares "close:none" with "close:7" and makes a new
    // page. Choosing "7" again finds equal keys and keeps the page, with whatever was entered
    // there. A placeholder without a key gives an empty string, which never matches.
    if (QStringLiteral("close:") + period.id.value_or(QString()) != before) m_shell->replacePage(ClosePeriod, makeClosingPage());
    select(ClosePeriod);
}

}  // namespace korval

#include "korval_pos/screens/finance/finance_centre_screen.h"

#include "korval_pos/l10n/journal_texts.h"
#include "korval_pos/widgets/list/sidebar_shell.h"
#include "korval_pos/widgets/shell/title_bar.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace korval {

namespace {

const char kFinancePageKey[] = "financePageKey";

std::vector<SidebarItem> financeItems()
{
    const JournalTexts& s = JournalTexts::of();
    return {{QStringLiteral("⊞"), s.financeAccountsTree()},   {QStringLiteral("👪"), s.financeEmployees()},
            {QStringLiteral("🗂"), s.financePreviousPeriods()}, {QStringLiteral("🔒"), s.financeClosePeriod()},
            {QStringLiteral("🏭"), s.financeProduction()},      {QStringLiteral("⚒"), s.financeProductionLines()}};
}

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
    std::vector<QWidget*> made(ItemCount);
    made[AccountsTree] = financeMade(m_pages.accountsTree);
    made[Employees] = financeMade(m_pages.employees);
    made[PreviousPeriods] = m_pages.previousPeriods
                                ? m_pages.previousPeriods([this](const FinancialPeriod& p) { closePeriod(p); })
                                : SidebarShell::unavailablePage();
    made[ClosePeriod] = makeClosingPage();
    made[Production] = financeMade(m_pages.production);
    made[ProductionLines] = financeMade(m_pages.productionLines);
    for (int i = 0; i < ItemCount; ++i)
        if (i != ClosePeriod) financeKeyed(made[static_cast<std::size_t>(i)], QStringLiteral("page:%1").arg(i));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_titleBar = new TitleBar(context, s.financeTitle(), TitleBar::Options{.showBack = true, .showUserBar = true}, this);
    m_shell = new SidebarShell(s.financeTitle(), QStringLiteral("💰"), financeItems(), AccountsTree,
                               [this](int item) { select(item); }, std::move(made), this);
    column->addWidget(m_titleBar);
    column->addWidget(m_shell, 1);
}

void FinanceScreen::retranslate()
{
    const JournalTexts& s = JournalTexts::of();
    m_titleBar->setTitle(s.financeTitle());
    m_shell->setTitle(s.financeTitle());
    m_shell->setItems(financeItems());
}

void FinanceScreen::select(int item)
{
    if (item >= 0 && item < ItemCount) m_shell->setSelectedIndex(item);
}

int FinanceScreen::selected() const { return m_shell->selectedIndex(); }

QWidget* FinanceScreen::page(int item) const { return m_shell->pages()->widget(item); }

QString FinanceScreen::pageKey(QWidget* page) { return page ? page->property(kFinancePageKey).toString() : QString(); }

QWidget* FinanceScreen::makeClosingPage()
{
    QWidget* made = m_pages.closePeriod ? m_pages.closePeriod(m_closing) : SidebarShell::unavailablePage();
    return financeKeyed(made, QStringLiteral("close:") + (m_closing ? m_closing->id.value_or(QString()) : QStringLiteral("none")));
}

void FinanceScreen::closePeriod(const FinancialPeriod& period)
{
    const QString before = pageKey(page(ClosePeriod));
    m_closing = period;
    if (QStringLiteral("close:") + period.id.value_or(QString()) != before) {
        QStackedWidget* stack = m_shell->pages();
        QWidget* old = stack->widget(ClosePeriod);
        stack->insertWidget(ClosePeriod, makeClosingPage());
        stack->removeWidget(old);
        old->deleteLater();
    }
    select(ClosePeriod);
}

}  // namespace korval

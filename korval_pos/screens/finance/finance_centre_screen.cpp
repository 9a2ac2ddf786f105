#include "korval_pos/screens/finance/finance_centre_screen.h"

#include "korval_pos/l10n/journal_texts.h"
#include "korval_pos/widgets/list/sidebar_shell.h"
#include "korval_pos/widgets/shell/title_bar.h"

#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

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
    : RoutePage(context, parent), m_pages(std::move(pages)), m_made(ItemCount, false)
{
    const JournalTexts& s = JournalTexts::of();
    // Only the first page is made before the first frame; each other one stands in until
    // its turn comes (makeNext) or it is asked for.
    std::vector<QWidget*> made(ItemCount);
    for (int i = 0; i < ItemCount; ++i) made[static_cast<std::size_t>(i)] = i == AccountsTree ? makePage(i) : new QWidget();
    m_made[AccountsTree] = true;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_titleBar = new TitleBar(context, s.financeTitle(), TitleBar::Options{.showBack = true, .showUserBar = true}, this);
    m_shell = new SidebarShell(s.financeTitle(), QStringLiteral("💰"), financeItems(), AccountsTree,
                               [this](int item) { select(item); }, std::move(made), this);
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
    case ClosePeriod: return makeClosingPage();
    case Production: page = financeMade(m_pages.production); break;
    default: page = financeMade(m_pages.productionLines); break;
    }
    return financeKeyed(page, QStringLiteral("page:%1").arg(item));
}

void FinanceScreen::ensureMade(int item)
{
    if (item < 0 || item >= ItemCount || m_made[static_cast<std::size_t>(item)]) return;
    m_made[static_cast<std::size_t>(item)] = true;
    QStackedWidget* stack = m_shell->pages();
    QWidget* standIn = stack->widget(item);
    stack->insertWidget(item, makePage(item));
    stack->removeWidget(standIn);
    standIn->deleteLater();
}

void FinanceScreen::paintEvent(QPaintEvent* event)
{
    RoutePage::paintEvent(event);
    if (!m_making) {
        m_making = true;
        QTimer::singleShot(0, this, &FinanceScreen::makeNext);
    }
}

void FinanceScreen::makeNext()
{
    const auto next = std::find(m_made.begin(), m_made.end(), false);
    if (next == m_made.end()) return;
    ensureMade(static_cast<int>(next - m_made.begin()));
    // One page a turn of the event loop: what comes in between is drawn and answered.
    QTimer::singleShot(0, this, &FinanceScreen::makeNext);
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
    if (item < 0 || item >= ItemCount) return;
    ensureMade(item);
    m_shell->setSelectedIndex(item);
}

int FinanceScreen::selected() const { return m_shell->selectedIndex(); }

QWidget* FinanceScreen::page(int item)
{
    ensureMade(item);
    return m_shell->pages()->widget(item);
}

QString FinanceScreen::pageKey(QWidget* page) { return page ? page->property(kFinancePageKey).toString() : QString(); }

QWidget* FinanceScreen::makeClosingPage()
{
    QWidget* made = m_pages.closePeriod ? m_pages.closePeriod(m_closing) : SidebarShell::unavailablePage();
    return financeKeyed(made, QStringLiteral("close:") + (m_closing ? m_closing->id.value_or(QString()) : QStringLiteral("none")));
}

void FinanceScreen::closePeriod(const FinancialPeriod& period)
{
    m_made[ClosePeriod] = true;  // the stand-in, if any, gives way to the period's page below
    const QString before = pageKey(m_shell->pages()->widget(ClosePeriod));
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

/*
 * Puts a title bar over a sidebar shell and leaves the showing of the five statement pages to the
 * shell. The sidebar entries, the page makers and the Item values are matched by position alone:
 * place 2 is the cost centres in all three. The shell's own callback and a caller outside both go
 * through select, which checks the index before handing it to the shell.
 */
#include "korval_pos/screens/statements/finance_reports_screen.h"

#include "korval_pos/l10n/general_ledger_texts.h"
#include "korval_pos/widgets/list/sidebar_shell.h"
#include "korval_pos/widgets/shell/title_bar.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace korval {

namespace {

// Built afresh at each call, so that retranslate can replace the entries with newly fetched texts.
// A new entry needs the same place here, in Item before ItemCount, and among the makers.
std::vector<SidebarItem> reportItems()
{
    const GeneralLedgerTexts& s = GeneralLedgerTexts::of();
    return {{QStringLiteral("∑"), s.entryIncomeStatement()},
            {QStringLiteral("☰"), s.entryAccountsBalances()},
            {QStringLiteral("◎"), s.entryCostCenters()},
            {QStringLiteral("⇅"), s.entryCashFlow()},
            {QStringLiteral("▤"), s.entryGeneralLedger()}};
}

}  // namespace

FinanceReportsScreen::FinanceReportsScreen(AppContext& context, FinanceReportPages pages, QWidget* parent)
    : RoutePage(context, parent)
{
    const GeneralLedgerTexts& s = GeneralLedgerTexts::of();
    // The first statement comes with the first frame, the other pages after it.
    std::vector<SidebarShell::MakePage> makers{pages.incomeStatement, pages.accountsBalances, pages.costCenters, pages.cashFlow,
                                               pages.generalLedger};
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_titleBar = new TitleBar(context, s.financeReportsTitle(), TitleBar::Options{.showBack = true, .showUserBar = true}, this);
    m_shell = new SidebarShell(s.financeReportsTitle(), QStringLiteral("∑"), reportItems(), IncomeStatement,
                               [this](int item) { select(item); }, std::move(makers), this);
    column->addWidget(m_titleBar);
    column->addWidget(m_shell, 1);
}

void FinanceReportsScreen::retranslate()
{
    const GeneralLedgerTexts& s = GeneralLedgerTexts::of();
    m_titleBar->setTitle(s.financeReportsTitle());
    m_shell->setTitle(s.financeReportsTitle());
    m_shell->setItems(reportItems());
}

void FinanceReportsScreen::select(int item)
{
    // ItemCount is 5, so 0 to 4 pass; -1 or 5 leaves the current page as it is.
    if (item >= 0 && item < ItemCount) m_shell->setSelectedIndex(item);
}

int FinanceReportsScreen::selected() const { return m_shell->selectedIndex(); }

QWidget* FinanceReportsScreen::page(int item) const { return m_shell->page(item); }

}  // namespace korval

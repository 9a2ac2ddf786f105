#include "korval_pos/services/helpers/statements/balances_guide.h"

#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/helpers/statements/chart_figures.h"
#include "korval_pos/services/helpers/statements/statement_range.h"


namespace korval {

namespace {

GuideAccount guideAccount(const ChartFigures& chart, const Account& a, const QString& digit)
{
    return {a.accountNo, a.name, a.isPrimary, a.type == QLatin1String("debtor"), chart.figure(a), chart.depthBelow(a, digit)};
}

}  // namespace

BalancesGuideContent BalancesGuide::read(const LedgerRange& range) const
{
    // The whole chart at once: from the nearest checkpoint, a year costs what the year holds.
    const ChartFigures chart(m_ledger.accounts(), m_reader.movements(range.through()));
    BalancesGuideContent content;
    content.period = periodOf(range);
    for (const char* d : {"1", "2", "3", "4", "5", "6"}) {
        const QString digit = QString::fromLatin1(d);
        GuideGroup group{.digit = digit};
        if (const Account* top = chart.byNo(digit)) {
            group.cents = chart.figure(*top);
            group.debtor = top->type == QLatin1String("debtor");
        } else {
            // Without its account a class keeps the nature of its kind.
            group.debtor = digit == QLatin1String("1") || digit == QLatin1String("5") || digit == QLatin1String("6");
        }
        for (const Account& a : chart.accounts())
            if (a.accountNo.startsWith(digit)) group.accounts.push_back(guideAccount(chart, a, digit));
        for (const Account* child : chart.children(digit)) group.headings.push_back(guideAccount(chart, *child, digit));
        content.groups.push_back(std::move(group));
    }
    // Each account's own postings: a group's balance is its sub-accounts' once more. A
    // heading takes no postings; one that holds some anyway is listed, so that the two
    // sides still balance.
    for (const Account& a : chart.accounts()) {
        const qint64 debit = chart.ownDebit(a);
        if (debit == 0) continue;
        content.trial.push_back({a.accountNo, a.name, debit > 0 ? debit : 0, debit < 0 ? -debit : 0});
    }
    return content;
}

QByteArray BalancesGuide::build(const LedgerRange& range, const QString& reportType, const QByteArray& font) const
{
    return BalancesGuideDocument::pdf(read(range), reportType, font);
}

}  // namespace korval

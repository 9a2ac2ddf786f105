#include "korval_pos/services/helpers/statements/balances_guide.h"

#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/helpers/statements/chart_figures.h"
#include "korval_pos/services/helpers/statements/statement_range.h"

#include <QSet>

namespace korval {

namespace {

GuideAccount guideAccount(const ChartFigures& chart, const Account& a, const QString& digit)
{
    return {a.accountNo, a.name, a.isPrimary, a.type == QLatin1String("debtor"), chart.figure(a), chart.depthBelow(a, digit)};
}

// Every account's movement up to the range's end. Asked account by account (in parts,
// so that no statement binds too many values), the sums come from the account index in
// its own order instead of a sort of the whole ledger by account.
QHash<QString, AccountMovement> movementsThrough(const std::vector<Account>& chart, const LedgerReader& reader,
                                                 const LedgerRange& range)
{
    constexpr int kPart = 500;
    QHash<QString, AccountMovement> out;
    QStringList part;
    QSet<QString> asked;
    const auto flush = [&] {
        if (part.isEmpty()) return;
        out.insert(reader.movements(part, range.through()));
        part.clear();
    };
    for (const Account& a : chart) {
        if (!a.id || asked.contains(*a.id)) continue;
        asked.insert(*a.id);
        part << *a.id;
        if (part.size() == kPart) flush();
    }
    flush();
    return out;
}

}  // namespace

BalancesGuideContent BalancesGuide::read(const LedgerRange& range) const
{
    const ChartFigures chart(m_ledger.accounts(), movementsThrough(m_ledger.accounts(), m_reader, range));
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

#include "korval_pos/services/helpers/statements/cash_flow_statement.h"

#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/helpers/statements/chart_figures.h"
#include "korval_pos/services/helpers/statements/statement_range.h"

#include <QSet>

#include <cstdlib>

namespace korval {

namespace {

qint64 cashIn(const QHash<QString, AccountMovement>& movements)
{
    qint64 sum = 0;
    for (const AccountMovement& m : movements) sum += m.debitCents - m.creditCents;
    return sum;
}

}  // namespace

CashFlowContent CashFlowStatement::read(const LedgerRange& range) const
{
    const ChartFigures chart(m_ledger.accounts(), {});
    QSet<QString> cash;
    QStringList cashIds;
    for (const char* group : {"121", "122"})
        for (const Account* a : chart.subtree(QString::fromLatin1(group)))
            if (a->id && !cash.contains(*a->id)) {
                cash.insert(*a->id);
                cashIds << *a->id;
            }

    CashFlowContent c;
    c.period = periodOf(range);
    if (cashIds.isEmpty()) return c;
    // An open start has nothing before it.
    c.beginningCash = range.from.isEmpty() ? 0 : cashIn(m_reader.movements(cashIds, range.before()));
    c.endingCash = cashIn(m_reader.movements(cashIds, range.through()));

    const std::vector<LedgerPosting> postings = m_reader.documentsTouching(cashIds, range);
    for (std::size_t i = 0; i < postings.size();) {
        std::size_t end = i;
        while (end < postings.size() && postings[end].source == postings[i].source &&
               postings[end].sourceId == postings[i].sourceId)
            ++end;
        qint64 net = 0;
        const LedgerPosting* largest = nullptr;
        qint64 largestSize = 0;
        for (std::size_t k = i; k < end; ++k) {
            const LedgerPosting& p = postings[k];
            const qint64 move = p.debitCents - p.creditCents;
            if (cash.contains(p.accountId)) {
                net += move;
            } else if (std::llabs(move) > largestSize || !largest) {
                largest = &p;
                largestSize = std::llabs(move);
            }
        }
        // A document that moves no cash on balance (a transfer between cash accounts) is
        // left out; an unbalanced one with cash lines alone still counts, unnamed.
        if (net != 0) {
            const Account* other = largest ? chart.byId(largest->accountId) : nullptr;
            c.items.push_back({QDate::fromString(postings[i].date.left(10), QStringLiteral("yyyy-MM-dd")),
                               other ? other->name : QString(), net,
                               other ? CashFlowDocument::activityOf(*other) : CashActivity::Operating});
        }
        i = end;
    }
    return c;
}

QByteArray CashFlowStatement::build(const LedgerRange& range, const QString& reportType, const QByteArray& font) const
{
    return CashFlowDocument::pdf(read(range), reportType, font);
}

}  // namespace korval

/*
 * Copies a chart of accounts, sorts the copy by account number and indexes it by number, by id and
 * by parent, next to the figures that ledger_figures::byAccount works out from the movements. All
 * of this happens in the constructor; the methods afterwards just look things up or follow parent
 * numbers up and sub-accounts down. The pointers they return point into this object's own sorted
 * copy, so they must not outlive it.
 */
#include "korval_pos/services/helpers/statements/chart_figures.h"

#include <QSet>

#include <algorithm>

namespace korval {

ChartFigures::ChartFigures(const std::vector<Account>& chart, const QHash<QString, AccountMovement>& movements)
    : m_sorted(chart), m_movements(movements), m_figures(ledger_figures::byAccount(chart, movements))
{
    std::stable_sort(m_sorted.begin(), m_sorted.end(),
                     [](const Account& a, const Account& b) { return a.accountNo < b.accountNo; });
    // The indexes hold addresses inside m_sorted, so they are filled after the sort; moving
    // elements later would leave them on the wrong accounts. Where a number or id occurs twice,
    // the first in sorted order wins.
    for (const Account& a : m_sorted) {
        if (!m_byNo.contains(a.accountNo)) m_byNo.insert(a.accountNo, &a);
        if (a.id && !m_byId.contains(*a.id)) m_byId.insert(*a.id, &a);
        if (a.parentNo && !a.parentNo->isEmpty() && *a.parentNo != a.accountNo) m_children[*a.parentNo].push_back(&a);
    }
}

const Account* ChartFigures::byNo(const QString& accountNo) const { return m_byNo.value(accountNo, nullptr); }

const Account* ChartFigures::byId(const QString& id) const { return m_byId.value(id, nullptr); }

std::vector<const Account*> ChartFigures::children(const QString& accountNo) const { return m_children.value(accountNo); }

bool ChartFigures::isUnder(const QString& accountNo, const QString& ancestorNo) const
{
    const Account* a = byNo(accountNo);
    QSet<QString> seen;
    // `seen` ends the climb when parent numbers form a loop.
    while (a && a->parentNo && !a->parentNo->isEmpty() && !seen.contains(a->accountNo)) {
        seen.insert(a->accountNo);
        if (*a->parentNo == ancestorNo) return true;
        a = byNo(*a->parentNo);
    }
    return false;
}

int ChartFigures::depthBelow(const Account& account, const QString& ancestorNo) const
{
    int depth = 0;
    const Account* a = &account;
    QSet<QString> seen;
    while (a && a->accountNo != ancestorNo && a->parentNo && !seen.contains(a->accountNo)) {
        seen.insert(a->accountNo);
        ++depth;
        if (*a->parentNo == ancestorNo) return depth;
        a = byNo(*a->parentNo);
    }
    // With 121 under 12 under 1, the depth of 121 below "1" is 2.
    return a && a->accountNo == ancestorNo ? depth : 0;
}

std::vector<const Account*> ChartFigures::subtree(const QString& accountNo) const
{
    std::vector<const Account*> out;
    const Account* root = byNo(accountNo);
    if (!root) return out;
    QSet<QString> seen;
    // The last child pushed is visited first, so the result is not in number order.
    std::vector<const Account*> open{root};
    while (!open.empty()) {
        const Account* a = open.back();
        open.pop_back();
        if (seen.contains(a->accountNo)) continue;
        seen.insert(a->accountNo);
        out.push_back(a);
        for (const Account* child : children(a->accountNo)) open.push_back(child);
    }
    return out;
}

qint64 ChartFigures::figure(const Account& account) const { return m_figures.value(account.id.value_or(QString())); }

qint64 ChartFigures::asDebit(const Account& account) const
{
    const qint64 f = figure(account);
    return account.type == QLatin1String("debtor") ? f : -f;
}

qint64 ChartFigures::ownDebit(const Account& account) const
{
    const AccountMovement m = m_movements.value(account.id.value_or(QString()));
    return m.debitCents - m.creditCents;
}

qint64 ChartFigures::asDebit(const QString& accountNo) const
{
    const Account* a = byNo(accountNo);
    return a ? asDebit(*a) : 0;
}

}  // namespace korval

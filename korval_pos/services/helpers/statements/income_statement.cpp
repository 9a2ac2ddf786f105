/*
 * Builds the income statement from the range's movements in two passes over the chart. The first
 * chart carries no movements and only yields the account ids to read; the second holds their
 * movements and gives the figures. Where the chart places purchase returns decides whether they
 * are subtracted from net purchases here or are already inside them.
 */
#include "korval_pos/services/helpers/statements/income_statement.h"

#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/helpers/statements/chart_figures.h"
#include "korval_pos/services/helpers/statements/statement_range.h"

#include <QSet>

namespace korval {

namespace {

const QString kRevenue = QStringLiteral("4");
const QString kExpenses = QStringLiteral("5");
const QString kNetSales = QStringLiteral("42");
const QString kNetPurchases = QStringLiteral("54");
const QString kPurchaseReturns = QStringLiteral("521");

// The sub-account of 5 that holds the purchase returns, when they sit outside 54.
QString returnsHeading(const ChartFigures& chart)
{
    const Account* a = chart.byNo(kPurchaseReturns);
    if (!a || chart.isUnder(kPurchaseReturns, kNetPurchases)) return {};
    // Climbs to the ancestor directly under 5: with 521 under 52 and 52 under 5, the result is 52.
    // A parent absent from the chart ends the climb, and 521 itself is then returned.
    while (a && a->parentNo && *a->parentNo != kExpenses) {
        const Account* up = chart.byNo(*a->parentNo);
        if (!up || up == a) break;
        a = up;
    }
    return a && a->parentNo == kExpenses ? a->accountNo : kPurchaseReturns;
}

}  // namespace

IncomeStatementContent IncomeStatement::read(const LedgerRange& range) const
{
    // Only revenue, expense and stock accounts count: asking for them by id reads each
    // one's range from the account index instead of sorting the whole range by account.
    const ChartFigures plain(m_ledger.accounts(), {});
    QStringList ids;
    QSet<QString> taken;
    // 61 and 62 are named besides 6 so they are read even when the chart does not place them under
    // it; the set keeps an id from being asked for twice.
    for (const char* top : {"4", "5", "6", "61", "62"})
        for (const Account* a : plain.subtree(QString::fromLatin1(top)))
            if (a->id && !taken.contains(*a->id)) {
                taken.insert(*a->id);
                ids << *a->id;
            }
    const ChartFigures chart(m_ledger.accounts(), ids.isEmpty() ? QHash<QString, AccountMovement>{} : m_reader.movements(ids, range));
    IncomeStatementContent c;
    c.period = periodOf(range);
    c.sales = chart.asCredit(QStringLiteral("421"));
    c.salesReturns = chart.asDebit(QStringLiteral("422"));
    c.salesDiscount = chart.asDebit(QStringLiteral("423"));
    c.netSales = chart.asCredit(kNetSales);
    // Sub-accounts without a line of their own go here, negated because revenue sits on the credit
    // side: a debit figure of -500 shows as 500.
    for (const Account* a : chart.children(kNetSales))
        if (a->accountNo != QLatin1String("421") && a->accountNo != QLatin1String("422") &&
            a->accountNo != QLatin1String("423"))
            c.otherSales.push_back({a->name, -chart.asDebit(*a)});
    c.openingStock = chart.asDebit(QStringLiteral("61"));
    c.closingStock = chart.asDebit(QStringLiteral("62"));

    const QString returns = returnsHeading(chart);
    if (returns.isEmpty()) {
        // Under 54 the returns already lower it; the line shows what they took off.
        c.purchaseReturns = chart.asCredit(kPurchaseReturns);
        c.netPurchases = chart.asDebit(kNetPurchases);
    } else {
        c.purchaseReturns = chart.asCredit(returns);
        // Returns outside 54 have not lowered it yet: purchases of 1,000 with returns of 80 give
        // 920.
        c.netPurchases = chart.asDebit(kNetPurchases) - c.purchaseReturns;
    }

    for (const Account* a : chart.children(kRevenue))
        if (a->accountNo != kNetSales) c.otherRevenues.push_back({a->name, -chart.asDebit(*a)});
    // The returns heading is left out because net purchases already took it off; listing it would
    // count it twice.
    for (const Account* a : chart.children(kExpenses))
        if (a->accountNo != kNetPurchases && a->accountNo != returns) c.expenses.push_back({a->name, chart.asDebit(*a)});
    return c;
}

QByteArray IncomeStatement::build(const LedgerRange& range, const QByteArray& font) const
{
    return IncomeStatementDocument::pdf(read(range), font);
}

}  // namespace korval

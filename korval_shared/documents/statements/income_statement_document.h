#pragma once
// The income statement of a range: sales down to net sales, cost of goods sold, gross
// profit, other revenues, operating expenses and net profit. Arabic, A4, right to
// left; long lists of revenues or expenses flow on to further pages. Every total is
// the sum of the lines printed above it.
#include "korval_shared/documents/statements/statement_sheet.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace korval {

struct NamedAmount {
    QString name;
    qint64 cents = 0;
};

struct IncomeStatementContent {
    statement_sheet::Period period;
    qint64 sales = 0;            // 421
    qint64 salesReturns = 0;     // 422
    qint64 salesDiscount = 0;    // 423
    std::vector<NamedAmount> otherSales;  // 42's other sub-accounts, as they add to it
    qint64 netSales = 0;                  // 42
    qint64 openingStock = 0;     // 61
    qint64 purchaseReturns = 0;  // 521
    qint64 netPurchases = 0;     // 54, less the returns kept outside it
    qint64 closingStock = 0;     // 62
    std::vector<NamedAmount> otherRevenues;
    std::vector<NamedAmount> expenses;

    qint64 purchases() const { return netPurchases + purchaseReturns; }
    qint64 costOfGoodsSold() const { return openingStock + netPurchases - closingStock; }
    qint64 grossProfit() const { return netSales - costOfGoodsSold(); }
    qint64 otherRevenuesTotal() const;
    qint64 expensesTotal() const;
    qint64 netProfit() const { return grossProfit() + otherRevenuesTotal() - expensesTotal(); }
};

class IncomeStatementDocument {
public:
    static QByteArray pdf(const IncomeStatementContent& content, const QByteArray& font);
};

}  // namespace korval

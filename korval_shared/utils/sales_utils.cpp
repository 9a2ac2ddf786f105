#include "korval_shared/utils/sales_utils.h"

namespace korval {

double SalesData::totalQty() const
{
    double qty = 0;
    for (const Sell& sale : sales)
        for (const SellItem& line : sale.items) qty += line.qty;
    return qty;
}

void SalesUtils::generateData(const std::vector<Sell>& sales, const std::optional<Account>& account,
                              const std::optional<User>& user)
{
    SalesData next;
    next.user = user;
    next.account = account;
    next.sales = sales;
    for (const Sell& sale : sales) {
        if (sale.type == QLatin1String("Return")) {
            next.returnsTotal += sale.total;
            ++next.returnsCount;
            continue;
        }
        next.cash += sale.cash;
        next.ePayment += sale.ePayment;
        next.tax += sale.tax;
        next.discount += sale.discount;
        next.net += sale.total - sale.tax;
        next.total += sale.total;
    }
    data = std::move(next);
}

}  // namespace korval

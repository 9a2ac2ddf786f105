#include "korval_shared/utils/sales_utils.h"

namespace korval {

double SalesData::totalQty() const
{
    double sum = 0;
    for (const Sell& sale : sales)
        for (const SellItem& line : sale.items) sum += line.qty;
    return sum;
}

void SalesUtils::generateData(const std::vector<Sell>& sales, const std::optional<Account>& account,
                              const std::optional<User>& user)
{
    data = SalesData{.user = user, .account = account, .sales = sales};
    for (const Sell& sale : sales) {
        if (sale.type == QLatin1String("Return")) {
            data.returnsTotal += sale.total;
            ++data.returnsCount;
            continue;
        }
        data.cash += sale.cash;
        data.ePayment += sale.ePayment;
        data.tax += sale.tax;
        data.discount += sale.discount;
        data.net += sale.total - sale.tax;
        data.total += sale.total;
    }
}

}  // namespace korval

#include "korval_shared/utils/sales_utils.h"

#include "korval_shared/utils/trade_figures.h"

namespace korval {

double SalesData::totalQty() const { return linesQty(sales, unitFactors); }

void SalesUtils::generateData(std::vector<Sell> sales, const std::optional<Account>& account,
                              const std::optional<User>& user, UnitFactors unitFactors)
{
    SalesData next{.user = user, .account = account, .sales = std::move(sales), .unitFactors = std::move(unitFactors)};
    for (const Sell& sale : next.sales) addToTradeFigures(next, sale);
    data = std::move(next);
}

}  // namespace korval

/*
 * Sums sales into a fresh SalesData, from a kept list or a source run once, and replaces `data`
 * only after the last document went in without an exception.
 */
#include "korval_shared/utils/sales_utils.h"

#include "korval_shared/utils/trade_figures.h"

namespace korval {

void SalesUtils::generateData(std::vector<Sell> sales, const std::optional<Account>& account,
                              const std::optional<User>& user, UnitFactors unitFactors)
{
    SalesData next{.user = user, .account = account, .sales = std::move(sales), .unitFactors = std::move(unitFactors)};
    for (const Sell& sale : next.sales) addListedDocument(next, sale, next.unitFactors);
    data = std::move(next);
}

void SalesUtils::generateFrom(const TradeDocuments<Sell>& sales, const std::optional<Account>& account,
                              const std::optional<User>& user)
{
    SalesData next{.user = user, .account = account};
    // Factors arrive with each document and serve its own sums; next.unitFactors is not set here.
    sales([&next](const Sell& sale, const UnitFactors& factors) { addListedDocument(next, sale, factors); });
    data = std::move(next);
}

}  // namespace korval

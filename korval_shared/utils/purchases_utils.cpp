/*
 * Sums purchases into a fresh PurchaseData, from a list that is kept or from a source that is not,
 * and moves it into `data` last, so an exception leaves the earlier figures standing.
 */
#include "korval_shared/utils/purchases_utils.h"

#include "korval_shared/utils/trade_figures.h"

namespace korval {

void PurchasesUtils::generateData(std::vector<Buy> purchases, const std::optional<Account>& account,
                                  const std::optional<User>& user, UnitFactors unitFactors)
{
    PurchaseData next{.user = user, .account = account, .purchases = std::move(purchases), .unitFactors = std::move(unitFactors)};
    // Reads both from `next`, since the parameters have been moved from by now.
    for (const Buy& purchase : next.purchases) addListedDocument(next, purchase, next.unitFactors);
    data = std::move(next);
}

void PurchasesUtils::generateFrom(const TradeDocuments<Buy>& purchases, const std::optional<Account>& account,
                                  const std::optional<User>& user)
{
    PurchaseData next{.user = user, .account = account};
    purchases([&next](const Buy& purchase, const UnitFactors& factors) { addListedDocument(next, purchase, factors); });
    data = std::move(next);
}

}  // namespace korval

#include "korval_shared/utils/purchases_utils.h"

#include "korval_shared/utils/trade_figures.h"

namespace korval {

double PurchaseData::totalQty() const { return linesQty(purchases, unitFactors); }

void PurchasesUtils::generateData(std::vector<Buy> purchases, const std::optional<Account>& account,
                                  const std::optional<User>& user, UnitFactors unitFactors)
{
    PurchaseData next{.user = user, .account = account, .purchases = std::move(purchases), .unitFactors = std::move(unitFactors)};
    for (const Buy& purchase : next.purchases) addToTradeFigures(next, purchase);
    data = std::move(next);
}

}  // namespace korval

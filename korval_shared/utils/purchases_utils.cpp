#include "korval_shared/utils/purchases_utils.h"

namespace korval {

double PurchaseData::totalQty() const
{
    double sum = 0;
    for (const Buy& purchase : purchases)
        for (const BuyItem& line : purchase.items) sum += line.qty;
    return sum;
}

void PurchasesUtils::generateData(const std::vector<Buy>& purchases, const std::optional<Account>& account,
                                  const std::optional<User>& user)
{
    data = PurchaseData{.user = user, .account = account, .purchases = purchases};
    for (const Buy& purchase : purchases) {
        if (purchase.type == QLatin1String("Return")) {
            data.returnsTotal += purchase.total;
            ++data.returnsCount;
            continue;
        }
        data.cash += purchase.cash;
        data.ePayment += purchase.ePayment;
        data.tax += purchase.tax;
        data.discount += purchase.discount;
        data.net += purchase.total - purchase.tax;
        data.total += purchase.total;
    }
}

}  // namespace korval

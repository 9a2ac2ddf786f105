#include "korval_shared/utils/session_utils.h"

#include <algorithm>
#include <cmath>

namespace korval {

bool SessionUtils::isRefund(const QString& type)
{
    return type == QLatin1String("Return") || type == QLatin1String("CreditNote");
}

void SessionUtils::generateData(const std::vector<Sell>& sales)
{
    *this = SessionUtils();
    for (const Sell& sale : sales) {
        const bool refund = isRefund(sale.type);
        // A return is stored with negative amounts and a credit note with positive ones;
        // either way the refunded amount comes off the user's takings.
        const auto signedAmount = [refund](double v) { return refund ? -std::abs(v) : v; };

        auto it = std::find_if(userRows.begin(), userRows.end(), [&](const SessionData& r) { return r.user == sale.user; });
        if (it == userRows.end()) {
            userRows.push_back({sale.user, sale.userName, 0, 0, 0});
            it = userRows.end() - 1;
        }
        it->cash += signedAmount(sale.cash);
        it->tax += signedAmount(sale.tax);
        it->ePayment += signedAmount(sale.ePayment);

        if (refund) {
            returnsTotal += sale.total;
            ++returnsCount;
            continue;
        }
        total += sale.total;
        tax += sale.tax;
        cash += sale.cash;
        ePayment += sale.ePayment;
        paid += sale.paid.value_or(0);
        if (sale.type == QLatin1String("Delayed")) delayed += sale.total;
    }
}

}  // namespace korval

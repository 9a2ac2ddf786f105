#include "korval_shared/utils/session_utils.h"

#include "korval_shared/utils/trade_figures.h"

#include <algorithm>

namespace korval {

bool SessionUtils::isRefund(const QString& type) { return lowersFigures(type); }

void SessionUtils::generateData(const std::vector<Sell>& sales)
{
    *this = SessionUtils();
    for (const Sell& sale : sales) {
        // A return is stored with negative amounts and a credit note with positive ones;
        // either way the refunded amount comes off the user's takings and the shift's.
        const auto signedAmount = [&sale](double v) { return signedFigure(sale.type, v); };

        auto it = std::find_if(userRows.begin(), userRows.end(), [&](const SessionData& r) { return r.user == sale.user; });
        if (it == userRows.end()) {
            userRows.push_back({sale.user, sale.userName, 0, 0, 0});
            it = userRows.end() - 1;
        }
        it->cash += signedAmount(sale.cash);
        it->tax += signedAmount(sale.tax);
        it->ePayment += signedAmount(sale.ePayment);

        total += signedAmount(sale.total);
        tax += signedAmount(sale.tax);
        cash += signedAmount(sale.cash);
        ePayment += signedAmount(sale.ePayment);
        paid += signedAmount(sale.paid.value_or(0));
        if (sale.type == QLatin1String("Delayed")) delayed += sale.total;
        if (isRefund(sale.type)) {
            returnsTotal += sale.total;
            ++returnsCount;
        }
    }
}

}  // namespace korval

#include "korval_shared/utils/session_utils.h"

#include "korval_shared/utils/extensions.h"
#include "korval_shared/utils/trade_figures.h"

#include <algorithm>

namespace korval {

bool SessionUtils::isRefund(const QString& type) { return lowersFigures(type); }

SessionUtils::MoneyRows SessionUtils::moneyRows(const Sell& document, const std::optional<QString>& sourceType)
{
    const QString& type = document.type;
    const double total = signedFigure(type, document.total);
    if (type == QLatin1String("DebitNote")) return {0, 0, total};
    if (lowersFigures(type) && sourceType) {
        if (*sourceType == QLatin1String("Cash") || *sourceType == QLatin1String("E-Payment") ||
            *sourceType == QLatin1String("Dual"))
            return {total, 0, 0};
        if (*sourceType == QLatin1String("Delayed")) return {0, 0, total};
    }
    const double cash = signedFigure(type, document.cash);
    const double ePayment = signedFigure(type, document.ePayment);
    return {cash, ePayment, roundMoney(total - cash - ePayment)};
}

void SessionUtils::generateData(const std::vector<Sell>& sales, const QHash<QString, QString>& sourceTypes)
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
        std::optional<QString> sourceType;
        if (sale.invoiceId && sourceTypes.contains(*sale.invoiceId)) sourceType = sourceTypes.value(*sale.invoiceId);
        const MoneyRows rows = moneyRows(sale, sourceType);
        it->cash = roundMoney(it->cash + rows.cash);
        it->tax = roundMoney(it->tax + signedAmount(sale.tax));
        it->ePayment = roundMoney(it->ePayment + rows.ePayment);

        cash = roundMoney(cash + rows.cash);
        ePayment = roundMoney(ePayment + rows.ePayment);
        delayed = roundMoney(delayed + rows.onAccount);
        tax = roundMoney(tax + signedAmount(sale.tax));
        total = roundMoney(cash + ePayment + delayed);
        paid += signedAmount(sale.paid.value_or(0));
        if (isRefund(sale.type)) {
            returnsTotal += sale.total;
            ++returnsCount;
        }
    }
}

}  // namespace korval

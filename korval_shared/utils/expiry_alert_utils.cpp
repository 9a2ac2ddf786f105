/*
 * Decides whether a purchase deserves an expiry warning: the days left and the amount added feed
 * three tests, and one is enough.
 */
#include "korval_shared/utils/expiry_alert_utils.h"

namespace korval {

int ExpiryAlertUtils::daysUntil(const DateTime& expiryDate, const QDate& today)
{
    return static_cast<int>(today.daysTo(expiryDate.date()));
}

bool ExpiryAlertUtils::shouldShowExpiryInventoryAlert(const Item& item, const ItemUnit& unit, const DateTime& expiryDate,
                                                      double quantity, const QDate& today)
{
    if (!item.expiryReminderEnabled) return false;
    // A past expiry date gives negative days, which meet all three day limits.
    const int days = daysUntil(expiryDate, today);
    // For example, 3 boxes of 2 add 6.
    const double added = quantity * unit.qty;
    const double stock = item.qty;
    // A comparison with NaN is false, as it should be.
    return (days <= 30 && added > 0.5 * stock) || (days <= 7 && added > 1) || (days <= 60 && added > stock);
}

}  // namespace korval

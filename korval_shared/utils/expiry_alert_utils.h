#pragma once
// When a purchase line adds a lot of stock of an item that will soon expire. Days are
// calendar days from today to the expiry day. The warning itself is drawn by the
// application (widgets/buy/expiry_inventory_alert).
#include "korval_shared/models/item.h"
#include "korval_shared/models/item_unit.h"
#include "korval_shared/utils/date_time.h"

#include <QDate>

namespace korval {

class ExpiryAlertUtils {
public:
    // Whole calendar days from `today` to the expiry day; 0 or less once it is here.
    static int daysUntil(const DateTime& expiryDate, const QDate& today = QDate::currentDate());

    // Fires, for an item with expiry reminders, when the primary units added (quantity
    // × the unit's factor) exceed half the stock with 30 days or fewer left, exceed 1
    // with 7 or fewer, or exceed the stock with 60 or fewer.
    static bool shouldShowExpiryInventoryAlert(const Item& item, const ItemUnit& unit, const DateTime& expiryDate,
                                               double quantity, const QDate& today = QDate::currentDate());
};

}  // namespace korval

#pragma once
// The warning a purchase line gets when it adds a lot of stock of an item that will
// soon expire. Days are calendar days from today to the expiry day.
#include "korval_shared/models/buy_item.h"
#include "korval_shared/models/item.h"
#include "korval_shared/models/item_unit.h"
#include "korval_shared/utils/date_time.h"

#include <QDate>
#include <QString>

#include <functional>

class QDialog;
class QWidget;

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

    // The warning dialog; true for "Continue", false for "Cancel" or any other close.
    static bool showExpiryInventoryAlert(QWidget* parent, const DateTime& expiryDate, const QString& unitDisplayName,
                                         const QString& itemName, const QString& unitName, double currentStock,
                                         double inventoryImpact, double purchaseQuantity);
    // The dialog itself, not yet shown (the caller runs it).
    static QDialog* buildExpiryInventoryAlert(QWidget* parent, const DateTime& expiryDate, const QString& unitDisplayName,
                                              const QString& itemName, const QString& unitName, double currentStock,
                                              double inventoryImpact, double purchaseQuantity,
                                              const QDate& today = QDate::currentDate());

    // True at once when the rule does not fire; otherwise the dialog's answer.
    static bool validateBuyItemExpiry(QWidget* parent, const BuyItem& line, const DateTime& expiryDate, const Item& item,
                                      const ItemUnit& unit);
};

}  // namespace korval

#pragma once
// The warning a purchase line gets when the expiry rule fires (ExpiryAlertUtils): the
// figures of the purchase and the days left, "Continue" or "Cancel". The answer comes
// back once the dialog closes; nothing waits for it.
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

class ExpiryInventoryAlert {
public:
    // true for "Continue", false for "Cancel" or any other close.
    using Answer = std::function<void(bool)>;

    // The dialog itself, not yet shown (the caller runs it).
    static QDialog* build(QWidget* parent, const DateTime& expiryDate, const QString& unitDisplayName,
                          const QString& itemName, const QString& unitName, double currentStock,
                          double inventoryImpact, double purchaseQuantity, const QDate& today = QDate::currentDate());

    // Opens the dialog; it deletes itself once answered.
    static void show(QWidget* parent, const DateTime& expiryDate, const QString& unitDisplayName,
                     const QString& itemName, const QString& unitName, double currentStock, double inventoryImpact,
                     double purchaseQuantity, Answer answer);

    // Answers true at once when the rule does not fire; otherwise the dialog answers.
    static void validateBuyItemExpiry(QWidget* parent, const BuyItem& line, const DateTime& expiryDate,
                                      const Item& item, const ItemUnit& unit, Answer answer);
};

}  // namespace korval

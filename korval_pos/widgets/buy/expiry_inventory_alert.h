#pragma once
// The warning a purchase line gets when the expiry rule fires (ExpiryAlertUtils): the
// figures of the purchase and the days left, "Continue" or "Cancel". It is one of the
// window's dialogs (ModalHost); the answer comes back once it closes, nothing waits for
// it.
//
// The purchase quantity is in the purchase unit; the impact, the stock and the new
// total are in the unit the stock is counted in, the item's primary unit, and are
// labelled with that unit's name.
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_shared/models/buy_item.h"
#include "korval_shared/models/item.h"
#include "korval_shared/models/item_unit.h"
#include "korval_shared/utils/date_time.h"

#include <QDate>
#include <QString>

#include <functional>

class QPushButton;

namespace korval {

class ExpiryInventoryAlert : public DialogCard {
    Q_OBJECT
public:
    // true for "Continue", false for "Cancel" or any other close.
    using Answer = std::function<void(bool)>;

    ExpiryInventoryAlert(const DateTime& expiryDate, const QString& stockUnitName, const QString& itemName,
                         const QString& unitName, double currentStock, double inventoryImpact,
                         double purchaseQuantity, const QDate& today = QDate::currentDate(), QWidget* parent = nullptr);

    // Opens the warning over the window.
    static ExpiryInventoryAlert* show(ModalHost& modals, const DateTime& expiryDate, const QString& stockUnitName,
                                      const QString& itemName, const QString& unitName, double currentStock,
                                      double inventoryImpact, double purchaseQuantity, Answer answer);

    // Answers true at once when the rule does not fire; otherwise the warning answers.
    // item: as stored now (its stock), with its units.
    static void validateBuyItemExpiry(ModalHost& modals, const BuyItem& line, const DateTime& expiryDate,
                                      const Item& item, const ItemUnit& unit, Answer answer);

    // The display name of the unit the item's stock is counted in: its primary unit, or
    // failing that a unit of factor 1; empty when neither is among its units.
    static QString stockUnitName(const Item& item);

    QPushButton* continueButton() const { return m_continue; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    QPushButton* m_continue;
    QPushButton* m_cancel;
};

}  // namespace korval

#pragma once
// The purchase being collected on the buy screen, in memory only: its lines (newest
// first), the catalogue item behind each line, the supplier and the discount as typed.
// Every total is worked out afresh from them, so the figures shown, the order stored
// and the purchase posted can never disagree.
#include "korval_shared/models/account.h"
#include "korval_shared/models/buy.h"
#include "korval_shared/models/buy_item.h"
#include "korval_shared/models/item.h"
#include "korval_shared/models/payment_kind.h"
#include "korval_shared/utils/date_time.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace korval {

struct PurchaseOrder;

struct BuyCart {
    std::vector<BuyItem> items;
    // The catalogue item of a line under its line key; a line whose item is unknown
    // has none (its price edits then carry no tax and it takes no expiry date).
    std::map<QString, Item> itemsByKey;
    std::optional<Account> supplier;
    QString discountText = QStringLiteral("0.00");

    // "<item>_<unit>".
    static QString lineKey(const QString& item, const QString& unit);
    static QString lineKey(const BuyItem& line);
    const Item* itemOf(const BuyItem& line) const;

    // One more of the unit: a line of the same item and unit grows by one and keeps its
    // place, price and date; otherwise a new line at the top, priced from the unit's
    // tax-inclusive purchase price. Gives the line's index.
    int addUnit(const Item& item, const ItemUnit& unit, const DateTime& now = DateTime::now());
    // A new unit price before tax; the tax follows the item's rate (none for a line
    // without a known item). Negative prices are not taken.
    bool setPrice(int index, double price);
    // Quantities of 0 or less are not taken.
    bool setQuantity(int index, double qty);
    bool removeLine(int index);
    // Lines of a stored order go on top one by one (its last line ends up first), with
    // their items where the catalogue still has them; lines whose item is gone are
    // left out. Gives how many were left out.
    int addOrderLines(const PurchaseOrder& order, const std::map<QString, Item>& itemsById,
                      const DateTime& now = DateTime::now());
    // Lines, items, supplier and discount cleared.
    void reset();

    // The discount as typed, read once for the totals and the stored purchase: the text
    // without "," and blanks, in cents; empty, unreadable or negative text is no discount.
    double discountAmount() const;
    // Every figure in cents as the purchase is stored (purchaseMoney): the lines' price
    // × qty and their tax before the discount; the tax after the discount, spread over
    // the lines by their nets; the total.
    double netPrice() const;
    double lineTax() const;
    double taxAmount() const;
    double totalPrice() const;

    // The purchase a save of this payment kind stores: cash and e-payment parts by kind
    // ("Dual" splits the total in halves, "Delayed" pays nothing now), the supplier, the
    // lines in cart order and the totals above. The number is left to the data layer.
    Buy toPurchase(PaymentKind kind, const QString& userId, const QString& userName,
                   const DateTime& now = DateTime::now()) const;
};

}  // namespace korval

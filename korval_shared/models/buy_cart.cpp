/*
 * Builds a purchase in memory and turns it into a Buy. Lines enter through addUnit or
 * addOrderLines, which also file the catalogue item under the line's key, so that setPrice can
 * later find the tax rate. The money methods store nothing: each call runs purchaseMoney over the
 * current lines, with a discount of 0 for the gross figures and discountAmount() for the final tax
 * and total. toPurchase reads those same methods and leaves the cart as it was; emptying it is a
 * separate call to reset.
 */
#include "korval_shared/models/buy_cart.h"

#include "korval_shared/models/purchase_order.h"
#include "korval_shared/utils/line_money.h"

#include <QRegularExpression>

#include <cmath>

namespace korval {

QString BuyCart::lineKey(const QString& item, const QString& unit)
{
    return item + QLatin1Char('_') + unit;
}

QString BuyCart::lineKey(const BuyItem& line)
{
    return lineKey(line.item, line.unit);
}

const Item* BuyCart::itemOf(const BuyItem& line) const
{
    // The pointer leads into itemsByKey. Adding other items does not move it, as std::map keeps
    // its nodes in place, but reset invalidates it, and adding the same key again overwrites the
    // item it shows.
    const auto found = itemsByKey.find(lineKey(line));
    return found == itemsByKey.end() ? nullptr : &found->second;
}

int BuyCart::addUnit(const Item& item, const ItemUnit& unit, const DateTime& now)
{
    const QString itemId = item.id.value_or(QString());
    const QString unitId = unit.id.value_or(QString());
    // addOrderLines does not merge, so several lines may share an item and unit; the search runs
    // from the top and the newest of them grows.
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        BuyItem& line = items[static_cast<std::size_t>(i)];
        if (line.item == itemId && line.unit == unitId) {
            line.qty += 1;
            line.lastModified = now;
            return i;
        }
    }
    BuyItem line;
    line.item = itemId;
    line.name = item.name;
    line.nameEn = item.nameEn;
    line.unit = unitId;
    line.unitName = unit.name;
    line.unitNameEn = unit.nameEn;
    line.qty = 1;
    const BuyItem::PriceSplit split = BuyItem::splitTaxInclusive(unit.purchasePrice, item.taxPerc);
    line.price = split.price;
    line.tax = split.tax;
    line.lastModified = now;
    // The key has to be built before the line is moved into the list, since the move may empty its
    // texts.
    itemsByKey[lineKey(line)] = item;
    // Inserting at the top shifts every other line down by one, so indexes held from before this
    // call are out of date.
    items.insert(items.begin(), std::move(line));
    return 0;
}

bool BuyCart::setPrice(int index, double price)
{
    // Written as !(price >= 0) so that NaN is refused too; price < 0 would let it through.
    if (index < 0 || index >= static_cast<int>(items.size()) || !(price >= 0)) return false;
    BuyItem& line = items[static_cast<std::size_t>(index)];
    const Item* item = itemOf(line);
    const double rate = item ? item->taxPerc : 0;
    // The tax is for one unit and is not rounded here: a price of 200 at a rate of 15 gives 30,
    // whatever the quantity.
    line.tax = rate > 0 ? price * (rate / 100) : 0;
    line.price = price;
    return true;
}

bool BuyCart::setQuantity(int index, double qty)
{
    // The negated test refuses NaN along with 0 and negatives. A refused quantity leaves the line
    // as it was; taking a line out is the work of removeLine.
    if (index < 0 || index >= static_cast<int>(items.size()) || !(qty > 0)) return false;
    items[static_cast<std::size_t>(index)].qty = qty;
    return true;
}

bool BuyCart::removeLine(int index)
{
    if (index < 0 || index >= static_cast<int>(items.size())) return false;
    // The catalogue item stays in itemsByKey, because another line may still use the same key. The
    // totals are worked out from items alone, so a leftover entry does not count.
    items.erase(items.begin() + index);
    return true;
}

int BuyCart::addOrderLines(const PurchaseOrder& order, const std::map<QString, Item>& itemsById, const DateTime& now)
{
    int leftOut = 0;
    for (const PurchaseOrderItem& ordered : order.items) {
        const auto found = itemsById.find(ordered.item);
        if (found == itemsById.end()) {
            ++leftOut;
            continue;
        }
        const Item& item = found->second;
        BuyItem line;
        line.item = ordered.item;
        line.name = ordered.name;
        line.nameEn = item.nameEn;
        line.unit = ordered.unit;
        line.unitName = ordered.unitName;
        for (const ItemUnit& unit : item.units) {
            // unit.id is optional, and an absent one never equals the ordered unit. If the item no
            // longer has that unit, the line keeps its ordered unitName and gets no English name.
            if (unit.id == ordered.unit) line.unitNameEn = unit.nameEn;
        }
        line.qty = ordered.qty;
        // Price and tax are taken as ordered, even if the catalogue has changed since; only a
        // later setPrice applies the item's current rate.
        line.price = ordered.price;
        line.tax = ordered.tax;
        line.lastModified = now;
        itemsByKey[lineKey(line)] = item;
        items.insert(items.begin(), std::move(line));
    }
    return leftOut;
}

void BuyCart::reset()
{
    items.clear();
    itemsByKey.clear();
    supplier.reset();
    discountText = QStringLiteral("0.00");
}

double BuyCart::discountAmount() const
{
    QString text = discountText;
    // Commas are dropped as thousands separators, not read as decimal points: "1,250.50" becomes
    // 1250.50, and "12,5" becomes 125.
    text.remove(QLatin1Char(','));
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && value > 0 && std::isfinite(value) ? roundMoney(value) : 0;
}

double BuyCart::netPrice() const { return purchaseMoney(items, 0).grossNet; }

double BuyCart::lineTax() const { return purchaseMoney(items, 0).grossTax; }

double BuyCart::taxAmount() const { return purchaseMoney(items, discountAmount()).tax; }

double BuyCart::totalPrice() const { return purchaseMoney(items, discountAmount()).total(); }

Buy BuyCart::toPurchase(PaymentKind kind, const QString& userId, const QString& userName, const DateTime& now) const
{
    const double total = totalPrice();
    Buy buy;
    // Without a supplier the purchase is still built, with empty supplier texts and no tax number.
    if (supplier) {
        buy.supplier = supplier->id.value_or(QString());
        buy.supplierName = supplier->name;
        buy.supplierTaxNo = supplier->taxNo;
    }
    buy.user = userId;
    buy.userName = userName;
    buy.type = kind.stored();
    // A split pays half in cash, in cents, and the rest electronically.
    const double half = roundMoney(total / 2);
    buy.cash = kind == PaymentKind::Cash ? total : kind == PaymentKind::Dual ? half : 0;
    // The electronic part is what remains after the cash half, not a second rounded half, so an
    // odd cent is neither lost nor doubled: of 10.01, a cash part of 5.01 leaves 5.00. For a
    // delayed payment both parts stay 0 while total keeps the full amount.
    buy.ePayment = kind == PaymentKind::EPayment ? total : kind == PaymentKind::Dual ? roundMoney(total - half) : 0;
    buy.tax = taxAmount();
    buy.discount = discountAmount();
    buy.total = total;
    // The lines are copied in their present order. The purchase's id and invoiceNo stay empty, and
    // syncStatus keeps its default of 0.
    buy.items = items;
    buy.createdAt = now;
    buy.lastModified = now;
    return buy;
}

}  // namespace korval

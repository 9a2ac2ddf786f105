/*
 * Converts a sale line to and from its stored row and its cloud document, and does the money
 * arithmetic of one line. Price, tax and discount are held per unit, and the tax rate comes from
 * taxPerc(), which the unit amounts, the tax-inclusive edits and the add-on methods all go
 * through. Totals follow from unitAmounts(), with the quantity multiplied in last. Figures that
 * arrive with tax included are brought back to the before-tax basis at that rate before they reach
 * price or discount.
 */
#include "korval_shared/models/sell_item.h"

#include "korval_shared/l10n/active_language.h"
#include "korval_shared/models/buy_item.h"
#include "korval_shared/utils/bson_id.h"
#include "korval_shared/utils/extensions.h"
#include "korval_shared/utils/value_readers.h"

#include <cmath>

namespace korval {

namespace {

// Splits one comma-separated text into add-on ids. Null gives an empty list and blank pieces are
// dropped, so "a,,b" gives a and b; a piece that is kept is not trimmed.
QStringList readExtras(const Json& row)
{
    const Json& v = Read::at(row, "extras");
    if (v.is_null()) return {};
    QStringList out;
    for (const QString& piece : Read::textForm(v).split(QLatin1Char(',')))
        if (!piece.trimmed().isEmpty()) out.append(piece);
    return out;
}

}  // namespace

// The row holds neither itemUnit nor itemTaxPerc, so both stay unset here and taxPerc() works from
// the price and tax just read.
SellItem SellItem::fromMap(const Json& row)
{
    SellItem s;
    s.id = Read::optionalText(row, "id");
    s.item = Read::lenientText(row, "item");
    s.category = Read::lenientText(row, "category");
    s.name = Read::lenientText(row, "name");
    s.nameEn = Read::optionalText(row, "nameEn");
    s.unit = Read::lenientText(row, "unit");
    s.unitName = Read::lenientText(row, "unitName");
    s.unitNameEn = Read::optionalText(row, "unitNameEn");
    s.qty = Read::lenientReal(row, "qty");
    s.price = Read::lenientReal(row, "price");
    s.tax = Read::lenientReal(row, "tax");
    s.discount = Read::lenientReal(row, "discount");
    s.invoiceId = Read::lenientText(row, "invoiceId");
    s.extras = readExtras(row);
    s.sourceLineId = Read::optionalText(row, "sourceLineId");
    s.syncStatus = Read::integer(row, "syncStatus", 0);
    s.lastModified = Read::lenientDateTime(row, "lastModified");
    return s;
}

Json SellItem::toMap(const QString& saleId) const
{
    Json m = Json::object();
    // The generated id goes into the row only. This method is const, so a line without an id still
    // has none afterwards, and another call generates again.
    m["id"] = jText(id ? *id : BsonId::generate());
    m["item"] = jText(item);
    m["category"] = jText(category);
    m["name"] = jText(name);
    m["nameEn"] = jText(nameEn);
    m["unit"] = jText(unit);
    m["unitName"] = jText(unitName);
    m["unitNameEn"] = jText(unitNameEn);
    m["qty"] = qty;
    m["price"] = price;
    m["tax"] = tax;
    m["discount"] = discount;
    m["invoiceId"] = jText(saleId);
    m["extras"] = jJoined(extras);
    if (sourceLineId) m["sourceLineId"] = jText(sourceLineId);
    m["syncStatus"] = syncStatus;
    m["lastModified"] = jText(lastModified.toIso());
    return m;
}

SellItem SellItem::fromServer(const Json& doc) { return fromMap(serverCopy(doc)); }

// Differs from toMap() in three ways: the id is passed on as it is, the line's own invoiceId is
// used, and syncStatus is left out.
Json SellItem::toServerUpdate() const
{
    Json m = Json::object();
    m["_id"] = jText(id);
    m["item"] = jText(item);
    // Sent so that a sale restored from the cloud keeps its lines' categories.
    m["category"] = jText(category);
    m["name"] = jText(name);
    m["nameEn"] = jText(nameEn);
    m["unit"] = jText(unit);
    m["unitName"] = jText(unitName);
    m["unitNameEn"] = jText(unitNameEn);
    m["qty"] = qty;
    m["price"] = price;
    m["tax"] = tax;
    m["discount"] = discount;
    m["invoiceId"] = jText(invoiceId);
    m["extras"] = jJoined(extras);
    if (sourceLineId) m["sourceLineId"] = jText(sourceLineId);
    m["lastModified"] = jText(lastModified.toIso());
    return m;
}

// The tests are on the optionals, not on their numbers, so a given 0 is written and an omitted
// argument keeps the old value. Each field is set by itself: a new price does not recompute the
// tax, and a kept itemTaxPerc goes along unchanged.
SellItem SellItem::copyWith(std::optional<double> newQty, std::optional<double> newPrice, std::optional<double> newTax,
                            std::optional<double> newDiscount) const
{
    SellItem copy = *this;
    if (newQty) copy.qty = *newQty;
    if (newPrice) copy.price = *newPrice;
    if (newTax) copy.tax = *newTax;
    if (newDiscount) copy.discount = *newDiscount;
    return copy;
}

double SellItem::taxPerc() const
{
    if (itemTaxPerc) return *itemTaxPerc;
    // The negated comparison also catches a NaN price, and it keeps a zero price out of the
    // division below. A price of 200 with tax 30 gives 30 / 200 * 100 = 15 percent.
    if (!(price > 0)) return 0;
    return roundMoney(tax / price * 100);
}

// The tax is worked out afresh from the discounted price, not taken from the tax field, which is
// on the undiscounted one. Price 100, discount 10 and rate 15 give net 90, tax 13.5, a discount
// with tax of 11.5 and a total of 103.5.
SellItem::UnitAmounts SellItem::unitAmounts() const
{
    const double rate = taxPerc();
    UnitAmounts unit;
    unit.net = price - discount;
    unit.tax = rate > 0 ? unit.net * (rate / 100) : 0.0;
    unit.discountWithTax = discount + (rate > 0 ? rate / 100 * discount : 0.0);
    return unit;
}

double SellItem::taxAfterDisc() const { return unitAmounts().tax; }

double SellItem::totalPrice() const { return unitAmounts().total() * qty; }

double SellItem::priceWithTax() const { return price * (1 + taxPerc() / 100); }

void SellItem::setPriceWithTax(double inclusive)
{
    // The split must be finished before price and tax are overwritten, because without a kept rate
    // taxPerc() reads those same two fields.
    const BuyItem::PriceSplit split = BuyItem::splitTaxInclusive(inclusive, taxPerc());
    price = split.price;
    tax = split.tax;
}

void SellItem::setDiscountWithTax(double inclusive)
{
    const double rate = taxPerc();
    // At 15 percent a discount of 11.5 with tax is stored as 11.5 / 1.15 = 10.
    discount = rate > 0 ? inclusive / (rate / 100 + 1) : inclusive;
}

double SellItem::maxDiscountWithTax(double minSellPrice) const
{
    if (!(minSellPrice > 0)) return 0;
    // Cents down, but a room that is a whole number of cents short of float noise
    // (100 x 1.15 is 114.99999999999999) keeps its last cent.
    const double room = std::floor((priceWithTax() - minSellPrice) * 100 + 1e-6) / 100;
    // A price with tax of 115 against a minimum of 100.004 leaves 14.996, cut to 14.99. A price
    // already below the minimum gives a negative room, returned as 0.
    return room > 0 ? room : 0.0;
}

// The same id may be added repeatedly; each call adds another entry and raises the price again.
void SellItem::addExtra(const QString& addOnId, double addOnPrice)
{
    const BuyItem::PriceSplit split = BuyItem::splitTaxInclusive(roundMoney(addOnPrice), taxPerc());
    extras.prepend(addOnId);
    price += split.price;
    tax += split.tax;
}

bool SellItem::removeExtra(const QString& addOnId, double addOnPrice)
{
    // The split is taken at the rate before the change, as it was when added.
    const BuyItem::PriceSplit split = BuyItem::splitTaxInclusive(roundMoney(addOnPrice), taxPerc());
    // Must run before the subtractions, so that an id the line lacks takes nothing off the price.
    // With the id present twice, one entry and one price come off.
    if (!extras.removeOne(addOnId)) return false;
    price -= split.price;
    tax -= split.tax;
    return true;
}

QString SellItem::displayName() const { return displayNameOf(name, nameEn); }
QString SellItem::unitDisplayName() const { return displayNameOf(unitName, unitNameEn); }

}  // namespace korval

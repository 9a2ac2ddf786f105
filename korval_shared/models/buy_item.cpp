/*
 * Converts a purchase line between its struct, the local table row and the nested cloud document,
 * and splits a tax-inclusive price. Both readers share one function and differ just in the key of
 * the id and in where the sync status comes from. The two writers each hold their own key list, so
 * a new field has to be added to the shared reader and to both writers.
 */
#include "korval_shared/models/buy_item.h"

#include "korval_shared/l10n/active_language.h"
#include "korval_shared/utils/bson_id.h"
#include "korval_shared/utils/value_readers.h"

namespace korval {

namespace {

// Leaves syncStatus at its default of 0; each caller sets it afterwards.
BuyItem readLine(const Json& m, const char* idKey)
{
    BuyItem b;
    b.id = Read::optionalText(m, idKey);
    b.item = Read::lenientText(m, "item");
    b.name = Read::lenientText(m, "name");
    b.nameEn = Read::optionalText(m, "nameEn");
    b.unit = Read::lenientText(m, "unit");
    b.unitName = Read::lenientText(m, "unitName");
    b.unitNameEn = Read::optionalText(m, "unitNameEn");
    b.qty = Read::lenientReal(m, "qty");
    b.price = Read::lenientReal(m, "price");
    b.tax = Read::lenientReal(m, "tax");
    b.invoiceId = Read::lenientText(m, "invoiceId");
    b.lastModified = Read::lenientDateTime(m, "lastModified");
    b.expiryDate = Read::optionalDateTime(m, "expiryDate");
    return b;
}

}  // namespace

BuyItem BuyItem::fromMap(const Json& row)
{
    BuyItem b = readLine(row, "id");
    b.syncStatus = Read::integer(row, "syncStatus");
    return b;
}

Json BuyItem::toMap(const QString& purchaseId) const
{
    Json m = Json::object();
    // The generated id goes into the row only. The object is const and keeps its empty id, so a
    // second call generates again.
    m["id"] = ss(id ? *id : BsonId::generate());
    m["item"] = jText(item);
    m["name"] = jText(name);
    m["nameEn"] = jText(nameEn);
    m["unit"] = jText(unit);
    m["unitName"] = jText(unitName);
    m["unitNameEn"] = jText(unitNameEn);
    m["qty"] = qty;
    m["price"] = price;
    m["tax"] = tax;
    m["invoiceId"] = jText(purchaseId);
    m["syncStatus"] = syncStatus;
    m["lastModified"] = jText(lastModified.toIso());
    m["expiryDate"] = expiryDate ? jText(expiryDate->toIso()) : Json(nullptr);
    return m;
}

BuyItem BuyItem::fromServer(const Json& doc)
{
    BuyItem b = readLine(doc, "_id");
    // Set here and not read, so a "syncStatus" in the document has no effect.
    b.syncStatus = 1;
    return b;
}

Json BuyItem::toServerCreate() const
{
    Json d = Json::object();
    d["item"] = jText(item);
    d["name"] = jText(name);
    d["nameEn"] = jText(nameEn);
    d["unit"] = jText(unit);
    d["unitName"] = jText(unitName);
    d["unitNameEn"] = jText(unitNameEn);
    d["qty"] = qty;
    d["price"] = price;
    d["tax"] = tax;
    d["invoiceId"] = jText(invoiceId);
    d["lastModified"] = jText(lastModified.toIso());
    d["expiryDate"] = expiryDate ? jText(expiryDate->toIso()) : Json(nullptr);
    return d;
}

QString BuyItem::displayName() const { return displayNameOf(name, nameEn); }
QString BuyItem::unitDisplayName() const { return displayNameOf(unitName, unitNameEn); }

BuyItem::PriceSplit BuyItem::splitTaxInclusive(double inclusivePrice, double taxPerc)
{
    // 115 at 15 percent gives a price of 115 * 100 / 115 = 100 and a tax of 115 - 115 / 1.15 = 15,
    // so the two parts add up to the inclusive price.
    if (taxPerc > 0)
        return {inclusivePrice * 100 / (taxPerc + 100), inclusivePrice - inclusivePrice / (1 + taxPerc / 100)};
    return {inclusivePrice, 0};
}

}  // namespace korval

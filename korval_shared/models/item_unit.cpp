/*
 * Converts one sale unit between its local row and the document nested in its item's cloud
 * document. A cloud document is copied, brought to row form and handed to fromMap, so both sources
 * share one set of reading rules. Writing has two separate builders, which differ in the id key,
 * the form of the flag and the sync status.
 */
#include "korval_shared/models/item_unit.h"

#include "korval_shared/l10n/active_language.h"
#include "korval_shared/utils/bson_id.h"
#include "korval_shared/utils/value_readers.h"

namespace korval {

ItemUnit ItemUnit::fromMap(const Json& row)
{
    // A present "lastModified" must be text; unreadable text still gives now.
    const Json& modified = Read::at(row, "lastModified");
    if (!modified.is_null() && !modified.is_string())
        throw ConversionError("field \"lastModified\": expected text");

    // Each field is set from the row, so the struct's defaults, such as a qty of 1, play no part
    // here; a missing value gives whatever the reader falls back to.
    return ItemUnit{
        .id = Read::optionalText(row, "id"),
        .item = Read::lenientText(row, "item"),
        .unitId = Read::lenientText(row, "unitId"),
        .name = Read::lenientText(row, "name"),
        .nameEn = Read::optionalText(row, "nameEn"),
        .serialNo = Read::lenientText(row, "serialNo"),
        .qty = Read::lenientReal(row, "qty"),
        .price = Read::lenientReal(row, "price"),
        .minSellPrice = Read::lenientReal(row, "minSellPrice"),
        .purchasePrice = Read::lenientReal(row, "purchasePrice"),
        .isScaleItem = Read::strictFlag(row, "isScaleItem"),
        .pluCode = Read::optionalText(row, "pluCode"),
        .scaleUnit = Read::optionalText(row, "scaleUnit"),
        .syncStatus = Read::integer(row, "syncStatus"),
        .lastModified = Read::lenientDateTime(row, "lastModified"),
    };
}

Json ItemUnit::toMap() const
{
    Json m = Json::object();
    // A generated id is not kept in the unit, so each call on a unit without one generates again.
    m["id"] = ss(id ? *id : BsonId::generate());
    m["unitId"] = jText(unitId);
    m["item"] = jText(item);
    m["name"] = jText(name);
    m["nameEn"] = jText(nameEn);
    m["serialNo"] = jText(serialNo);
    m["qty"] = qty;
    m["price"] = price;
    m["purchasePrice"] = purchasePrice;
    m["minSellPrice"] = minSellPrice;
    // Rows hold the flag in row form, while the cloud document below holds a plain boolean;
    // fromServer bridges the two.
    m["isScaleItem"] = jRowFlag(isScaleItem);
    m["pluCode"] = jText(pluCode);
    m["scaleUnit"] = jText(scaleUnit);
    m["syncStatus"] = syncStatus;
    m["lastModified"] = jText(lastModified.toIso());
    return m;
}

ItemUnit ItemUnit::fromServer(const Json& doc)
{
    Json copy = serverCopy(doc);
    // Must come before fromMap, whose strict flag reader expects the row form.
    boolToRowFlag(copy, "isScaleItem");
    return fromMap(copy);
}

Json ItemUnit::toServerUpdate() const
{
    // The id is sent as held, even when there is none, and syncStatus is left out because it
    // belongs to the local row.
    Json d = Json::object();
    d["_id"] = jText(id);
    d["unitId"] = jText(unitId);
    d["item"] = jText(item);
    d["name"] = jText(name);
    d["nameEn"] = jText(nameEn);
    d["serialNo"] = jText(serialNo);
    d["qty"] = qty;
    d["price"] = price;
    d["purchasePrice"] = purchasePrice;
    d["minSellPrice"] = minSellPrice;
    d["isScaleItem"] = isScaleItem;
    d["pluCode"] = jText(pluCode);
    d["scaleUnit"] = jText(scaleUnit);
    d["lastModified"] = jText(lastModified.toIso());
    return d;
}

QString ItemUnit::displayName() const { return unitDisplayNameOf(name, nameEn); }

}  // namespace korval

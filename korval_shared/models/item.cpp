/*
 * Converts an item and its nested sale units between the local row, the cloud document and the
 * catalogue-file form. Reading meets in fromMap: a cloud document is first copied and reshaped to
 * row form, then read like a row, and the primary unit is settled once the units are parsed.
 * Writing splits up: toMap gives the flat row without units, both cloud writers share one builder
 * that nests them, and toExport takes the row from toMap and slips the unit rows in.
 */
#include "korval_shared/models/item.h"

#include "korval_shared/l10n/active_language.h"
#include "korval_shared/utils/bson_id.h"
#include "korval_shared/utils/value_readers.h"

namespace korval {

namespace {

// A null list gives no units. Anything else that is not a list of maps throws, as does a unit its
// own reader rejects, so one bad unit stops the whole item from being read.
std::vector<ItemUnit> readUnits(const Json& map)
{
    std::vector<ItemUnit> units;
    const Json& list = Read::at(map, "units");
    if (list.is_null()) return units;
    if (!list.is_array()) throw ConversionError("field \"units\": expected a list");
    for (const Json& element : list) {
        if (!element.is_object()) throw ConversionError("field \"units\": expected a list of maps");
        const bool hasId = !Read::at(element, "id").is_null();
        const bool hasServerId = !Read::at(element, "_id").is_null();
        // Only an element with "_id" and no "id" takes the cloud route. {"id": "a", "_id": "b"} is
        // read as a row, and so is an element with neither key, which ends up as a unit without an
        // id.
        units.push_back(hasId || !hasServerId ? ItemUnit::fromMap(element) : ItemUnit::fromServer(element));
    }
    return units;
}

// The stored "unit" may name one of the item's own units or, from the cloud, a unit
// of measure; settle it on an item-unit id whenever there are units to choose from.
QString choosePrimaryUnit(QString candidate, const std::vector<ItemUnit>& units)
{
    // A match on a unit's own id wins over any match on unitId, so a value already settled comes
    // back unchanged.
    if (!candidate.isEmpty()) {
        for (const ItemUnit& u : units)
            if (u.id == candidate) return candidate;
    }
    const ItemUnit* picked = nullptr;
    for (const ItemUnit& u : units) {
        if (u.unitId == candidate) {
            picked = &u;
            break;
        }
    }
    // With units (id "u1", unitId "kg") and (id "u2", unitId "box"), "box" settles on "u2", while
    // an unmatched "bag" falls back to the first unit and gives "u1".
    if (!picked && !units.empty()) picked = &units.front();

    if (picked && picked->id && !picked->id->isEmpty()) return *picked->id;
    // Reached when the picked unit has no usable id. With no units at all the candidate is
    // returned as it came.
    if (!units.empty() && units.front().id) return *units.front().id;
    return candidate;
}

// No units give an empty list, not null.
Json unitDocuments(const std::vector<ItemUnit>& units)
{
    Json list = Json::array();
    for (const ItemUnit& u : units) list.push_back(u.toServerUpdate());
    return list;
}

}  // namespace

Item Item::fromMap(const Json& map)
{
    // Designated initializers must follow the order of the fields in the struct, so a new field
    // has to take the same place in both. The unit stays empty here because choosing it needs the
    // finished units list.
    Item item{
        .id = Read::optionalText(map, "id"),
        .name = Read::lenientText(map, "name"),
        .nameEn = Read::optionalText(map, "nameEn"),
        .image = Read::optionalText(map, "image"),
        .type = Read::lenientText(map, "type", QStringLiteral("item")),
        .unit = {},
        .taxPerc = Read::lenientReal(map, "taxPerc"),
        .qty = Read::lenientReal(map, "qty"),
        .price = Read::optionalReal(map, "price"),
        .category = Read::optionalText(map, "category"),
        .categoryName = Read::optionalText(map, "categoryName"),
        .lowStockThreshold = Read::integer(map, "lowStockThreshold"),
        .qtyReminderEnabled = Read::strictFlag(map, "qtyReminderEnabled"),
        .expiryReminderEnabled = Read::strictFlag(map, "expiryReminderEnabled"),
        .isProductionItem = Read::lenientFlag(map, "isProductionItem", Read::TextOne | Read::BoolTrue),
        .reorderIndex = Read::lenientInteger(map, "reorderIndex", 9999),
        .units = readUnits(map),
        .syncStatus = Read::integer(map, "syncStatus"),
        .lastModified = Read::lenientDateTime(map, "lastModified"),
    };
    item.unit = choosePrimaryUnit(Read::lenientText(map, "unit"), item.units);
    return item;
}

Json Item::toMap() const
{
    // The units are not part of the row. Reading this row back alone gives an item with no units,
    // and its "unit" text is then kept as stored.
    Json m = Json::object();
    // An id made here goes only into the row, not into the item, so a second call on an item
    // without an id generates again. Take the id from the returned row.
    m["id"] = ss(id ? *id : BsonId::generate());
    m["name"] = jText(name);
    m["nameEn"] = jText(nameEn);
    m["image"] = jText(image);
    m["type"] = jText(type);
    m["unit"] = jText(unit);
    m["taxPerc"] = taxPerc;
    m["qty"] = qty;
    m["price"] = jReal(price);
    m["category"] = jText(category);
    m["categoryName"] = jText(categoryName);
    m["lowStockThreshold"] = lowStockThreshold;
    m["qtyReminderEnabled"] = jRowFlag(qtyReminderEnabled);
    m["expiryReminderEnabled"] = jRowFlag(expiryReminderEnabled);
    m["isProductionItem"] = jRowFlag(isProductionItem);
    m["reorderIndex"] = reorderIndex;
    m["syncStatus"] = syncStatus;
    m["lastModified"] = jText(lastModified.toIso());
    return m;
}

Item Item::fromServer(const Json& doc)
{
    // The document is const, so the changes go into a copy. These two flags are turned to row form
    // because fromMap reads them with the strict reader; nested units are left to readUnits, which
    // converts each by its own shape.
    Json copy = serverCopy(doc);
    boolToRowFlag(copy, "qtyReminderEnabled");
    boolToRowFlag(copy, "expiryReminderEnabled");
    return fromMap(copy);
}

namespace {

// The two item documents differ only in where "units" stands.
Json serverDocument(const Item& it, bool unitsBeforeCategory)
{
    // The stock quantity, isProductionItem and syncStatus are left out of the cloud document.
    // Unlike toMap, the id is passed on as held, with none generated, and the flags go as plain
    // booleans.
    Json d = Json::object();
    d["_id"] = jText(it.id);
    d["name"] = jText(it.name);
    d["nameEn"] = jText(it.nameEn);
    d["image"] = jText(it.image);
    d["type"] = jText(it.type);
    d["unit"] = jText(it.unit);
    d["taxPerc"] = it.taxPerc;
    d["price"] = jReal(it.price);
    if (unitsBeforeCategory) d["units"] = unitDocuments(it.units);
    d["category"] = jText(it.category);
    if (!unitsBeforeCategory) d["units"] = unitDocuments(it.units);
    d["categoryName"] = jText(it.categoryName);
    d["lowStockThreshold"] = it.lowStockThreshold;
    d["qtyReminderEnabled"] = it.qtyReminderEnabled;
    d["expiryReminderEnabled"] = it.expiryReminderEnabled;
    d["reorderIndex"] = it.reorderIndex;
    d["lastModified"] = jText(it.lastModified.toIso());
    return d;
}

}  // namespace

Json Item::toServerCreate() const { return serverDocument(*this, false); }

Json Item::toServerUpdate() const { return serverDocument(*this, true); }

Json Item::toExport() const
{
    // One call to toMap serves the whole export, so an item without an id gets a single generated
    // one.
    const Json row = toMap();
    Json unitRows = Json::array();
    for (const ItemUnit& u : units) unitRows.push_back(u.toMap());

    Json out = Json::object();
    for (const auto& [key, value] : row.items()) {
        // toMap writes "syncStatus" exactly once, so the move happens once and "units" lands just
        // before it. Dropping or renaming that key in toMap would silently lose the units from the
        // export.
        if (key == "syncStatus") out["units"] = std::move(unitRows);
        out[key] = value;
    }
    return out;
}

QString Item::displayName() const { return displayNameOf(name, nameEn); }

}  // namespace korval

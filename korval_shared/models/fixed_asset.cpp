/*
 * Carries a fixed asset between two JSON shapes. fromServer builds the struct from a cloud
 * document, putting defaults or empty optionals where values are absent, and toMap turns the
 * struct into a flat row with text dates. The id crosses over under two names: "_id" in the
 * document, "id" in the row.
 */
#include "korval_shared/models/fixed_asset.h"

#include "korval_shared/utils/bson_id.h"
#include "korval_shared/utils/value_readers.h"

namespace korval {

namespace {

// Takes an id of another JSON kind in its text form instead of refusing it. A null id stays empty,
// which leaves toMap to generate one.
std::optional<QString> lenientId(const Json& doc)
{
    const Json& v = Read::at(doc, "_id");
    if (v.is_null()) return std::nullopt;
    return Read::textForm(v);
}

}  // namespace

Json FixedAsset::toMap() const
{
    Json m = Json::object();
    // The generated id goes only into this row, not back into the asset, so two calls on an asset
    // without an id give two different ids.
    m["id"] = ss(id ? *id : BsonId::generate());
    m["name"] = jText(name);
    m["nameEn"] = jText(nameEn);
    m["category"] = jText(category);
    m["acquisitionDate"] = ss(acquisitionDate.toIso());
    m["acquisitionCost"] = acquisitionCost;
    m["salvageValue"] = salvageValue;
    m["usefulLifeMonths"] = usefulLifeMonths;
    m["assetAccountId"] = jText(assetAccountId);
    m["accumDeprAccountId"] = jText(accumDeprAccountId);
    m["deprExpenseAccountId"] = jText(deprExpenseAccountId);
    m["status"] = jText(status);
    m["disposalDate"] = disposalDate ? Json(ss(disposalDate->toIso())) : Json(nullptr);
    m["disposalProceeds"] = jReal(disposalProceeds);
    m["disposalJournalEntryId"] = jText(disposalJournalEntryId);
    m["disposalNotes"] = jText(disposalNotes);
    m["accumulatedDepreciation"] = accumulatedDepreciation;
    m["notes"] = jText(notes);
    m["syncStatus"] = syncStatus;
    m["lastModified"] = ss(lastModified.toIso());
    return m;
}

// syncStatus is set to 1 whatever the document says, unlike the 0 of a default-built asset.
// Designated initializers must keep the order in which the header declares the fields.
FixedAsset FixedAsset::fromServer(const Json& doc)
{
    return FixedAsset{
        .id = lenientId(doc),
        .name = Read::lenientText(doc, "name"),
        .nameEn = Read::optionalText(doc, "nameEn"),
        .category = Read::lenientText(doc, "category"),
        .acquisitionDate = Read::lenientDateTime(doc, "acquisitionDate"),
        .acquisitionCost = Read::lenientReal(doc, "acquisitionCost"),
        .salvageValue = Read::lenientReal(doc, "salvageValue"),
        .usefulLifeMonths = Read::lenientInteger(doc, "usefulLifeMonths", 1),
        .assetAccountId = Read::lenientText(doc, "assetAccountId"),
        .accumDeprAccountId = Read::lenientText(doc, "accumDeprAccountId"),
        .deprExpenseAccountId = Read::lenientText(doc, "deprExpenseAccountId"),
        .status = Read::lenientText(doc, "status", QStringLiteral("active")),
        .disposalDate = Read::optionalDateTime(doc, "disposalDate"),
        .disposalProceeds = Read::optionalReal(doc, "disposalProceeds"),
        .disposalJournalEntryId = Read::optionalText(doc, "disposalJournalEntryId"),
        .disposalNotes = Read::optionalText(doc, "disposalNotes"),
        .accumulatedDepreciation = Read::lenientReal(doc, "accumulatedDepreciation"),
        .notes = Read::optionalText(doc, "notes"),
        .syncStatus = 1,
        .lastModified = Read::lenientDateTime(doc, "lastModified"),
    };
}

}  // namespace korval

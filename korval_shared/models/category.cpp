/*
 * Maps a category between the local row, the struct and the cloud document. The cloud reader has
 * no field list of its own: it reshapes a copy of the document into row form and hands it to the
 * row reader, so both paths share the same fallbacks. The cloud writer differs from the row writer
 * in using "_id", a plain boolean and no sync status.
 */
#include "korval_shared/models/category.h"

#include "korval_shared/l10n/active_language.h"
#include "korval_shared/utils/bson_id.h"
#include "korval_shared/utils/value_readers.h"

namespace korval {

Category Category::fromMap(const Json& row)
{
    return Category{
        .id = Read::optionalText(row, "id"),
        .name = Read::lenientText(row, "name"),
        .nameEn = Read::optionalText(row, "nameEn"),
        .type = Read::lenientText(row, "type", QStringLiteral("sellAndPurchase")),
        .image = Read::optionalText(row, "image"),
        .globalDiscountEnabled = Read::strictFlag(row, "globalDiscountEnabled"),
        .reorderIndex = Read::lenientInteger(row, "reorderIndex", 9999),
        .syncStatus = Read::integer(row, "syncStatus"),
        .lastModified = Read::lenientDateTime(row, "lastModified"),
    };
}

Json Category::toMap() const
{
    Json m = Json::object();
    m["id"] = ss(id ? *id : BsonId::generate());
    m["name"] = jText(name);
    m["nameEn"] = jText(nameEn);
    m["type"] = jText(type);
    m["image"] = jText(image);
    m["globalDiscountEnabled"] = jRowFlag(globalDiscountEnabled);
    m["reorderIndex"] = reorderIndex;
    m["syncStatus"] = syncStatus;
    m["lastModified"] = jText(lastModified.toIso());
    return m;
}

Category Category::fromServer(const Json& doc)
{
    Json copy = serverCopy(doc);
    // Has to run before fromMap, which reads this flag with the strict row reader, while
    // toServerUpdate writes it as a boolean.
    boolToRowFlag(copy, "globalDiscountEnabled");
    return fromMap(copy);
}

Json Category::toServerUpdate() const
{
    Json d = Json::object();
    // No id is generated here, unlike in toMap.
    d["_id"] = jText(id);
    d["name"] = jText(name);
    d["nameEn"] = jText(nameEn);
    d["type"] = jText(type);
    d["image"] = jText(image);
    d["globalDiscountEnabled"] = globalDiscountEnabled;
    d["reorderIndex"] = reorderIndex;
    d["lastModified"] = jText(lastModified.toIso());
    return d;
}

QString Category::displayName() const { return displayNameOf(name, nameEn); }

}  // namespace korval

/*
 * Converts restaurant tables between structs, local rows and cloud documents, and picks the name
 * to display. Both readers share one helper for the fields that have the same form in either
 * source; the id, the active flag and the sync status differ and are read separately.
 */
#include "korval_shared/models/restaurant_table.h"

#include "korval_shared/l10n/active_language.h"
#include "korval_shared/utils/bson_id.h"
#include "korval_shared/utils/value_readers.h"

namespace korval {

namespace {

void readBody(RestaurantTable& t, const Json& m)
{
    t.name = Read::lenientText(m, "name");
    t.nameEn = Read::optionalText(m, "nameEn");
    // A table without a readable position gets 9999, the same as the field's default, which puts
    // it behind lower-numbered tables in ascending order.
    t.reorderIndex = Read::lenientInteger(m, "reorderIndex", 9999);
    t.lastModified = Read::lenientDateTime(m, "lastModified");
    t.createdAt = Read::lenientDateTime(m, "createdAt");
}

}  // namespace

RestaurantTable RestaurantTable::fromMap(const Json& row)
{
    RestaurantTable t;
    t.id = Read::optionalText(row, "id");
    readBody(t, row);
    t.active = Read::lenientFlag(row, "active", Read::TextOne | Read::BoolTrue | Read::TextTrue);
    t.syncStatus = Read::lenientInteger(row, "syncStatus", 0);
    return t;
}

Json RestaurantTable::toMap() const
{
    Json m = Json::object();
    // A drawn id is not kept in the object, so a later call draws another.
    m["id"] = jText(id ? *id : BsonId::generate());
    m["name"] = jText(name);
    m["nameEn"] = jText(nameEn);
    m["reorderIndex"] = reorderIndex;
    m["active"] = jRowFlag(active);
    m["syncStatus"] = syncStatus;
    m["lastModified"] = jText(lastModified.toIso());
    m["createdAt"] = jText(createdAt.toIso());
    return m;
}

RestaurantTable RestaurantTable::fromServer(const Json& doc)
{
    RestaurantTable t;
    const Json& rawId = Read::at(doc, "_id");
    if (!rawId.is_null()) t.id = Read::textForm(rawId);
    readBody(t, doc);
    // The cloud sends the flag as a boolean; a number there is not taken as true.
    const Json& active = Read::at(doc, "active");
    // Only true or the exact text "true" counts. A missing flag gives an inactive table, although
    // the field's own default is true.
    t.active = (active.is_boolean() && active.get<bool>()) || (active.is_string() && active.get<std::string>() == "true");
    // Set by hand and not read from the document: a table from the cloud starts at 1, a locally
    // made one at 0.
    t.syncStatus = 1;
    return t;
}

QString RestaurantTable::displayName() const { return displayNameOf(name, nameEn); }

}  // namespace korval

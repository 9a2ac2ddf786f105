/*
 * Turns a unit of measure into a stored row or a cloud document and back. Cloud documents pass
 * through serverCopy and then fromMap, so both sources meet the same field checks.
 */
#include "korval_shared/models/unit.h"

#include "korval_shared/utils/bson_id.h"
#include "korval_shared/utils/value_readers.h"

namespace korval {

Unit Unit::fromMap(const Json& row)
{
    return Unit{
        .id = Read::optionalText(row, "id"),
        .name = Read::requiredText(row, "name"),
        .nameEn = Read::optionalText(row, "nameEn"),
        .syncStatus = Read::integer(row, "syncStatus"),
        .lastModified = Read::strictDateTime(row, "lastModified", /*nullGivesNow=*/true),
    };
}

Json Unit::toMap() const
{
    Json m = Json::object();
    // A unit without an id gets a new one in the row only; the object stays unchanged, so a second
    // call writes a different id.
    m["id"] = ss(id ? *id : BsonId::generate());
    m["name"] = jText(name);
    m["nameEn"] = jText(nameEn);
    m["syncStatus"] = syncStatus;
    m["lastModified"] = jText(lastModified.toIso());
    return m;
}

Unit Unit::fromServer(const Json& doc) { return fromMap(serverCopy(doc)); }

Json Unit::toServerUpdate() const
{
    // Unlike toMap, this leaves syncStatus out and makes no id for a unit that lacks one.
    Json d = Json::object();
    d["_id"] = jText(id);
    d["name"] = jText(name);
    d["nameEn"] = jText(nameEn);
    d["lastModified"] = jText(lastModified.toIso());
    return d;
}

}  // namespace korval

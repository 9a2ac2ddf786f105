/*
 * Reads a work shift from its row and writes it as a row or as a cloud document. The two writers
 * treat gaps differently: toMap() generates a missing id and omits an unset end, while
 * toServerUpdate() generates no id, sends an unset end as null and leaves out syncStatus.
 */
#include "korval_shared/models/session.h"

#include "korval_shared/utils/bson_id.h"
#include "korval_shared/utils/value_readers.h"

namespace korval {

Session Session::fromMap(const Json& row)
{
    return Session{
        .id = Read::optionalText(row, "id"),
        .user = Read::lenientText(row, "user"),
        .userName = Read::lenientText(row, "userName"),
        .started = Read::lenientDateTime(row, "started"),
        .finished = Read::optionalDateTime(row, "finished"),
        .syncStatus = Read::integer(row, "syncStatus"),
        .lastModified = Read::lenientDateTime(row, "lastModified"),
    };
}

Json Session::toMap() const
{
    Json row = Json::object();
    // The new id is not stored back into the session, which stays without one.
    row["id"] = ss(id ? *id : BsonId::generate());
    row["user"] = ss(user);
    row["userName"] = ss(userName);
    row["started"] = ss(started.toIso());
    row["syncStatus"] = syncStatus;
    row["lastModified"] = ss(lastModified.toIso());
    if (finished) row["finished"] = ss(finished->toIso());
    return row;
}

Json Session::toServerUpdate() const
{
    Json doc = Json::object();
    doc["_id"] = jText(id);
    doc["user"] = ss(user);
    doc["userName"] = ss(userName);
    doc["started"] = ss(started.toIso());
    // Both branches are made Json because the conditional operator needs a common type.
    doc["finished"] = finished ? Json(ss(finished->toIso())) : Json(nullptr);
    doc["lastModified"] = ss(lastModified.toIso());
    return doc;
}

}  // namespace korval

/*
 * Converts a linked terminal to and from its local row, with strict reading of its dates.
 */
#include "korval_shared/models/pos_terminal.h"

#include "korval_shared/utils/bson_id.h"
#include "korval_shared/utils/value_readers.h"

namespace korval {

PosTerminal PosTerminal::fromMap(const Json& row)
{
    // A null registeredAt or lastModified is read as now, while a null lastSeenAt or revokedAt
    // stays unset, so a terminal never revoked does not gain a revocation date.
    return PosTerminal{
        .id = Read::optionalText(row, "id"),
        .nickname = Read::requiredText(row, "nickname"),
        .token = Read::requiredText(row, "token"),
        .registeredAt = Read::strictDateTime(row, "registeredAt", /*nullGivesNow=*/true),
        .lastSeenAt = Read::optionalDateTime(row, "lastSeenAt", /*strict=*/true),
        .revokedAt = Read::optionalDateTime(row, "revokedAt", /*strict=*/true),
        .syncStatus = Read::integer(row, "syncStatus"),
        .lastModified = Read::strictDateTime(row, "lastModified", /*nullGivesNow=*/true),
    };
}

Json PosTerminal::toMap() const
{
    Json row = Json::object();
    row["id"] = ss(id ? *id : BsonId::generate());
    row["nickname"] = ss(nickname);
    row["token"] = ss(token);
    row["registeredAt"] = ss(registeredAt.toIso());
    // An unset date is written as null, which reads back as unset. Both branches are wrapped in
    // Json because the conditional needs one common type.
    row["lastSeenAt"] = lastSeenAt ? Json(ss(lastSeenAt->toIso())) : Json(nullptr);
    row["revokedAt"] = revokedAt ? Json(ss(revokedAt->toIso())) : Json(nullptr);
    row["syncStatus"] = syncStatus;
    row["lastModified"] = ss(lastModified.toIso());
    return row;
}

}  // namespace korval

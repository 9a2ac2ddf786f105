#include "korval_shared/models/user.h"

#include "korval_shared/utils/bson_id.h"
#include "korval_shared/utils/password_hash.h"
#include "korval_shared/utils/value_readers.h"

namespace korval {

User User::fromMap(const Json& row)
{
    return User{
        .id = Read::optionalText(row, "id"),
        .name = Read::requiredText(row, "name"),
        .username = Read::requiredText(row, "username"),
        // An empty text holds no roles; otherwise every piece is kept ("a,,b" is three keys).
        .roles = splitJoined(Read::requiredText(row, "roles")),
        // A row restored from an older store, or a cloud copy, may still hold the
        // typed text.
        .password = storedPasswordForm(Read::requiredText(row, "password")),
        .syncStatus = Read::integer(row, "syncStatus"),
        .lastModified = Read::strictDateTime(row, "lastModified", /*nullGivesNow=*/true),
    };
}

Json User::toMap() const
{
    Json row = Json::object();
    row["id"] = ss(id ? *id : BsonId::generate());
    row["name"] = ss(name);
    row["username"] = ss(username);
    row["roles"] = jJoined(roles);
    row["password"] = ss(storedPasswordForm(password));
    row["syncStatus"] = syncStatus;
    row["lastModified"] = ss(lastModified.toIso());
    return row;
}

User User::fromServer(const Json& document)
{
    const Json& roles = Read::at(document, "roles");
    if (!roles.is_array()) throw ConversionError("field \"roles\": expected an array");
    QStringList keys;
    for (const Json& key : roles) keys << Read::textForm(key);

    Json copy = serverCopy(document);
    copy["roles"] = jJoined(keys);
    return fromMap(copy);
}

Json User::toServerUpdate() const
{
    Json doc = Json::object();
    doc["_id"] = jText(id);
    doc["name"] = ss(name);
    doc["username"] = ss(username);
    doc["roles"] = jJoined(roles);
    doc["password"] = ss(storedPasswordForm(password));
    doc["lastModified"] = ss(lastModified.toIso());
    return doc;
}

}  // namespace korval

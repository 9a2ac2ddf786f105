/*
 * Converts a voucher between the struct, its local row and its cloud document. Reading has a
 * single path: a cloud document is first reshaped like a row and then goes through fromMap, so
 * both sources obey the same field rules. Writing has two separate field lists, toMap and
 * toServerUpdate, and a new field has to be added to both.
 */
#include "korval_shared/models/bond.h"

#include "korval_shared/utils/bson_id.h"
#include "korval_shared/utils/value_readers.h"

namespace korval {

Bond Bond::fromMap(const Json& row)
{
    // The initialisers must keep the order of Bond's declaration. The last argument for
    // lastModified lets a null give the current time; createdAt is read without it.
    return Bond{
        .id = Read::optionalText(row, "id"),
        .serialNo = Read::requiredText(row, "serialNo"),
        .fromAccount = Read::requiredText(row, "fromAccount"),
        .fromName = Read::requiredText(row, "fromName"),
        .toAccount = Read::requiredText(row, "toAccount"),
        .toName = Read::requiredText(row, "toName"),
        .user = Read::requiredText(row, "user"),
        .userName = Read::requiredText(row, "userName"),
        .type = Read::requiredText(row, "type"),
        .note = Read::optionalText(row, "note"),
        .price = Read::strictReal(row, "price"),
        .createdAt = Read::strictDateTime(row, "createdAt"),
        .syncStatus = Read::integer(row, "syncStatus"),
        .lastModified = Read::strictDateTime(row, "lastModified", true),
    };
}

Json Bond::toMap() const
{
    Json m = Json::object();
    // The fallback id goes into the row alone, so calling this twice on a voucher without an id
    // gives two different rows.
    m["id"] = ss(id ? *id : BsonId::generate());
    m["serialNo"] = jText(serialNo);
    m["fromAccount"] = jText(fromAccount);
    m["fromName"] = jText(fromName);
    m["toAccount"] = jText(toAccount);
    m["toName"] = jText(toName);
    m["user"] = jText(user);
    m["userName"] = jText(userName);
    m["type"] = jText(type);
    m["note"] = jText(note);
    m["price"] = price;
    m["createdAt"] = ss(createdAt.toIso());
    m["syncStatus"] = syncStatus;
    m["lastModified"] = ss(lastModified.toIso());
    return m;
}

Bond Bond::fromServer(const Json& doc)
{
    // serverCopy puts "_id" under "id" and syncStatus 1 before the row readers run.
    return fromMap(serverCopy(doc));
}

Json Bond::toServerUpdate() const
{
    // syncStatus is local bookkeeping and stays out of the document; the id is passed as it
    // stands, with none generated.
    Json d = Json::object();
    d["_id"] = jText(id);
    d["serialNo"] = jText(serialNo);
    d["fromAccount"] = jText(fromAccount);
    d["fromName"] = jText(fromName);
    d["toAccount"] = jText(toAccount);
    d["toName"] = jText(toName);
    d["user"] = jText(user);
    d["userName"] = jText(userName);
    d["type"] = jText(type);
    d["note"] = jText(note);
    d["price"] = price;
    d["createdAt"] = ss(createdAt.toIso());
    d["lastModified"] = ss(lastModified.toIso());
    return d;
}

}  // namespace korval

/*
 * Converts an account between the struct, its local row and its cloud document. A row holds its
 * flags as jRowFlag writes them and carries syncStatus; a cloud document uses "_id", real booleans
 * and no syncStatus, so fromServer sets it to 1. Both cloud writers go through one builder and
 * differ in the balance alone, so a new cloud field is added once for writing and once in
 * fromServer.
 */
#include "korval_shared/models/account.h"

#include "korval_shared/utils/bson_id.h"
#include "korval_shared/utils/value_readers.h"

namespace korval {

namespace {

// Cloud flags must be JSON booleans: a 1, a "true" in text or a null throws a ConversionError
// naming the field. Rows are read by nonZeroFlag instead, because their flags are not stored as
// booleans.
bool requiredBool(const Json& doc, const char* key)
{
    const Json& v = Read::at(doc, key);
    if (!v.is_boolean()) throw ConversionError(std::string("field \"") + key + "\": expected true or false");
    return v.get<bool>();
}

Json serverDocument(const Account& a, bool withBalance)
{
    Json d = Json::object();
    // No id is made here, unlike in toMap; the account should have its id before it is sent.
    d["_id"] = jText(a.id);
    d["name"] = jText(a.name);
    d["accountNo"] = jText(a.accountNo);
    d["isGeneral"] = a.isGeneral;
    d["isPrimary"] = a.isPrimary;
    d["type"] = jText(a.type);
    d["subType"] = jText(a.subType);
    d["phone"] = jText(a.phone);
    if (withBalance) d["balance"] = 0.0;
    d["creditLimit"] = a.creditLimit;
    d["taxNo"] = jText(a.taxNo);
    d["parentNo"] = jText(a.parentNo);
    d["relatedTo"] = jText(a.relatedTo);
    d["address"] = jText(a.address);
    d["archived"] = a.archived;
    d["lastModified"] = ss(a.lastModified.toIso());
    return d;
}

}  // namespace

Account Account::fromMap(const Json& row)
{
    // Designated initialisers must follow the order in which Account declares its fields, so
    // moving a field there means moving its line here and in fromServer too.
    return Account{
        .id = Read::optionalText(row, "id"),
        .name = Read::requiredText(row, "name"),
        .accountNo = Read::requiredText(row, "accountNo"),
        .isGeneral = Read::nonZeroFlag(row, "isGeneral"),
        .isPrimary = Read::nonZeroFlag(row, "isPrimary"),
        .type = Read::requiredText(row, "type"),
        .subType = Read::requiredText(row, "subType"),
        .phone = Read::optionalText(row, "phone"),
        .balance = Read::strictReal(row, "balance"),
        .creditLimit = Read::strictReal(row, "creditLimit"),
        .taxNo = Read::optionalText(row, "taxNo"),
        .parentNo = Read::optionalText(row, "parentNo"),
        .relatedTo = Read::optionalText(row, "relatedTo"),
        .address = Read::optionalText(row, "address"),
        .archived = Read::lenientFlag(row, "archived", Read::TextOne | Read::BoolTrue),
        .syncStatus = Read::integer(row, "syncStatus"),
        .lastModified = Read::strictDateTime(row, "lastModified", true),
    };
}

Json Account::toMap() const
{
    Json m = Json::object();
    // An account without an id gets one in the row only: the method is const, the struct keeps its
    // empty id, and a second call generates another. A caller that needs the stored id has to take
    // it from the returned map.
    m["id"] = ss(id ? *id : BsonId::generate());
    m["name"] = jText(name);
    m["accountNo"] = jText(accountNo);
    m["isGeneral"] = jRowFlag(isGeneral);
    m["isPrimary"] = jRowFlag(isPrimary);
    m["type"] = jText(type);
    m["subType"] = jText(subType);
    m["phone"] = jText(phone);
    m["balance"] = balance;
    m["creditLimit"] = creditLimit;
    m["taxNo"] = jText(taxNo);
    m["parentNo"] = jText(parentNo);
    m["relatedTo"] = jText(relatedTo);
    m["address"] = jText(address);
    m["archived"] = jRowFlag(archived);
    m["syncStatus"] = syncStatus;
    m["lastModified"] = ss(lastModified.toIso());
    return m;
}

Account Account::fromServer(const Json& doc)
{
    // The one tolerant flag of the cloud document: only a boolean true archives the account, and a
    // null or a number reads as not archived, where isGeneral and isPrimary would throw.
    const Json& archivedValue = Read::at(doc, "archived");
    return Account{
        .id = Read::optionalText(doc, "_id"),
        .name = Read::requiredText(doc, "name"),
        .accountNo = Read::requiredText(doc, "accountNo"),
        .isGeneral = requiredBool(doc, "isGeneral"),
        .isPrimary = requiredBool(doc, "isPrimary"),
        .type = Read::requiredText(doc, "type"),
        .subType = Read::requiredText(doc, "subType"),
        .phone = Read::optionalText(doc, "phone"),
        .balance = Read::strictReal(doc, "balance"),
        .creditLimit = Read::strictReal(doc, "creditLimit"),
        .taxNo = Read::optionalText(doc, "taxNo"),
        .parentNo = Read::optionalText(doc, "parentNo"),
        .relatedTo = Read::optionalText(doc, "relatedTo"),
        .address = Read::optionalText(doc, "address"),
        .archived = archivedValue.is_boolean() && archivedValue.get<bool>(),
        .syncStatus = 1,
        .lastModified = Read::strictDateTime(doc, "lastModified", true),
    };
}

Json Account::toServerCreate() const { return serverDocument(*this, true); }

Json Account::toServerUpdate() const { return serverDocument(*this, false); }

}  // namespace korval

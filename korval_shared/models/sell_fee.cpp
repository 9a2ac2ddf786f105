/*
 * Computes the fees applied to a sale and converts them between structs, local rows and cloud
 * subdocuments. A fee is made once from its definition, with names, account and flags copied, so
 * later changes to the definition don't alter it. Rows carry the sale's id and sync fields,
 * whereas subdocuments carry neither because they travel inside their sale.
 */
#include "korval_shared/models/sell_fee.h"

#include "korval_shared/models/fee_definition.h"
#include "korval_shared/utils/bson_id.h"
#include "korval_shared/utils/extensions.h"
#include "korval_shared/utils/value_readers.h"

namespace korval {

namespace {

// A missing or null flag takes the caller's fallback. Anything else must be a real boolean: 1 or
// "true" throws, which fails the reading of the whole sale.
bool cloudFlag(const Json& doc, const char* key, bool fallback)
{
    const Json& v = Read::at(doc, key);
    if (v.is_null()) return fallback;
    if (!v.is_boolean()) throw ConversionError(std::string("field \"") + key + "\": expected a boolean");
    return v.get<bool>();
}

}  // namespace

SellFee SellFee::fromCatalog(const FeeDefinition& d, double net, double lineTax, double taxRate)
{
    // The fixed amount is the starting value, so any mode other than the two percentages keeps it.
    // With net 200, line tax 30 and 10 percent, percentOfNet gives 20 and percentOfGross gives 23.
    double raw = d.fixedAmount;
    if (d.calcMode == QLatin1String("percentOfNet")) raw = net * (d.percent / 100);
    else if (d.calcMode == QLatin1String("percentOfGross")) raw = (net + lineTax) * (d.percent / 100);
    // Rounded before the tax is taken, so the tax matches the amount that is stored. An amount of
    // 20 at a rate of 0.15 gives a tax of 3; the rate is a fraction, while the definition's
    // percent is divided by 100.
    const double amount = roundMoney(raw);

    // The sync status and modification time keep their defaults, 0 and the current time. The id is
    // left unset and is drawn when toMap writes the row.
    return SellFee{
        .id = std::nullopt,
        .feeDefinitionId = d.id.value_or(QString()),
        .name = d.name,
        .nameEn = d.nameEn,
        .amount = amount,
        .tax = d.taxable ? roundMoney(taxRate * amount) : 0.0,
        .accountId = d.accountId,
        .accountNo = d.accountNo,
        .accountName = d.accountName,
        .taxable = d.taxable,
        .refundable = d.refundable,
        .isDiscount = d.isDiscount,
    };
}

// The sale's id is passed in because the struct has no field for it. fromMap doesn't read it back,
// so a caller loading fees must know which sale it asked for.
Json SellFee::toMap(const QString& saleId) const
{
    Json m = Json::object();
    m["id"] = jText(id ? *id : BsonId::generate());
    m["saleId"] = jText(saleId);
    m["feeDefinitionId"] = jText(feeDefinitionId);
    m["name"] = jText(name);
    m["nameEn"] = jText(nameEn);
    m["amount"] = amount;
    m["tax"] = tax;
    m["accountId"] = jText(accountId);
    m["accountNo"] = jText(accountNo);
    m["accountName"] = jText(accountName);
    m["taxable"] = jRowFlag(taxable);
    m["refundable"] = jRowFlag(refundable);
    m["isDiscount"] = jRowFlag(isDiscount);
    m["syncStatus"] = syncStatus;
    m["lastModified"] = jText(lastModified.toIso());
    return m;
}

Json SellFee::toServerSubdoc() const
{
    Json m = Json::object();
    // The id is sent as it stands and none is drawn, in contrast to toMap.
    m["_id"] = jText(id);
    m["feeDefinitionId"] = jText(feeDefinitionId);
    m["name"] = jText(name);
    m["nameEn"] = jText(nameEn);
    m["amount"] = amount;
    m["tax"] = tax;
    m["accountId"] = jText(accountId);
    m["accountNo"] = jText(accountNo);
    m["accountName"] = jText(accountName);
    // Plain booleans here, not the row form of toMap, because fromServerSubdoc rejects any other
    // kind of flag.
    m["taxable"] = taxable;
    m["refundable"] = refundable;
    m["isDiscount"] = isDiscount;
    return m;
}

SellFee SellFee::fromMap(const Json& row)
{
    return SellFee{
        .id = Read::optionalText(row, "id"),
        .feeDefinitionId = Read::lenientText(row, "feeDefinitionId"),
        .name = Read::lenientText(row, "name"),
        .nameEn = Read::optionalText(row, "nameEn"),
        .amount = Read::lenientReal(row, "amount"),
        .tax = Read::lenientReal(row, "tax"),
        .accountId = Read::lenientText(row, "accountId"),
        .accountNo = Read::lenientText(row, "accountNo"),
        .accountName = Read::lenientText(row, "accountName"),
        .taxable = Read::lenientFlag(row, "taxable"),
        .refundable = Read::lenientFlag(row, "refundable"),
        .isDiscount = Read::lenientFlag(row, "isDiscount"),
        .syncStatus = Read::lenientInteger(row, "syncStatus"),
        .lastModified = Read::lenientDateTime(row, "lastModified"),
    };
}

SellFee SellFee::fromServerSubdoc(const Json& doc)
{
    SellFee f;
    f.id = Read::optionalText(doc, "_id");
    f.feeDefinitionId = Read::lenientText(doc, "feeDefinitionId");
    f.name = Read::lenientText(doc, "name");
    f.nameEn = Read::optionalText(doc, "nameEn");
    f.amount = Read::lenientReal(doc, "amount");
    f.tax = Read::lenientReal(doc, "tax");
    f.accountId = Read::lenientText(doc, "accountId");
    f.accountNo = Read::lenientText(doc, "accountNo");
    f.accountName = Read::lenientText(doc, "accountName");
    f.taxable = cloudFlag(doc, "taxable", false);
    // A document without this flag gives a refundable fee, in line with the field's default; the
    // other two flags fall back to false.
    f.refundable = cloudFlag(doc, "refundable", true);
    f.isDiscount = cloudFlag(doc, "isDiscount", false);
    // The subdocument has no sync fields: the fee is marked 1, unlike the 0 of a new one, and its
    // modification time becomes the moment of reading.
    f.syncStatus = 1;
    f.lastModified = DateTime::now();
    return f;
}

}  // namespace korval

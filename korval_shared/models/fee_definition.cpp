/*
 * Builds fee definitions from local rows and cloud documents and writes them back as rows. One
 * shared function fills the fields that both sources hold alike, and each reader adds the id and
 * the sync status in its own way. A new field therefore goes into the shared function and into
 * toMap.
 */
#include "korval_shared/models/fee_definition.h"

#include "korval_shared/l10n/active_language.h"
#include "korval_shared/utils/bson_id.h"
#include "korval_shared/utils/value_readers.h"

namespace korval {

namespace {

// Everything but the id and the sync status, which the two readers take differently.
void readBody(FeeDefinition& f, const Json& m)
{
    f.name = Read::lenientText(m, "name");
    f.nameEn = Read::optionalText(m, "nameEn");
    // This fallback and the ones below repeat the member defaults in the struct, so a changed
    // default has to be changed in both places.
    f.calcMode = Read::lenientText(m, "calcMode", QStringLiteral("fixed"));
    f.percent = Read::lenientReal(m, "percent");
    f.fixedAmount = Read::lenientReal(m, "fixedAmount");
    f.taxable = Read::widestFlag(m, "taxable", false);
    // Here and for isActive the fallback is true, while the other flags fall back to false.
    f.refundable = Read::widestFlag(m, "refundable", true);
    f.isDiscount = Read::widestFlag(m, "isDiscount", false);
    f.autoApply = Read::widestFlag(m, "autoApply", false);
    f.accountId = Read::lenientText(m, "accountId");
    f.accountNo = Read::lenientText(m, "accountNo");
    f.accountName = Read::lenientText(m, "accountName");
    f.sortOrder = Read::lenientInteger(m, "sortOrder", 9999);
    f.isActive = Read::widestFlag(m, "isActive", true);
    f.lastModified = Read::lenientDateTime(m, "lastModified");
}

}  // namespace

FeeDefinition FeeDefinition::fromMap(const Json& row)
{
    FeeDefinition f;
    f.id = Read::optionalText(row, "id");
    readBody(f, row);
    f.syncStatus = Read::lenientInteger(row, "syncStatus", 0);
    return f;
}

Json FeeDefinition::toMap() const
{
    Json m = Json::object();
    // Generated for the row alone; the definition itself keeps its empty id.
    m["id"] = jText(id ? *id : BsonId::generate());
    m["name"] = jText(name);
    m["nameEn"] = jText(nameEn);
    m["calcMode"] = jText(calcMode);
    m["percent"] = percent;
    m["fixedAmount"] = fixedAmount;
    m["taxable"] = jRowFlag(taxable);
    m["refundable"] = jRowFlag(refundable);
    m["isDiscount"] = jRowFlag(isDiscount);
    m["autoApply"] = jRowFlag(autoApply);
    m["accountId"] = jText(accountId);
    m["accountNo"] = jText(accountNo);
    m["accountName"] = jText(accountName);
    m["sortOrder"] = sortOrder;
    m["isActive"] = jRowFlag(isActive);
    m["syncStatus"] = syncStatus;
    m["lastModified"] = jText(lastModified.toIso());
    return m;
}

FeeDefinition FeeDefinition::fromServer(const Json& doc)
{
    FeeDefinition f;
    const Json& rawId = Read::at(doc, "_id");
    // Without "_id" the id stays empty, and toMap generates one when the definition is turned into
    // a row.
    if (!rawId.is_null()) f.id = Read::textForm(rawId);
    readBody(f, doc);
    // Replaces the struct's default of 0, since readBody leaves the sync status alone.
    f.syncStatus = 1;
    return f;
}

QString FeeDefinition::displayName() const { return feeDisplayNameOf(name, nameEn); }

}  // namespace korval

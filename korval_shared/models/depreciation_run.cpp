/*
 * Carries a depreciation run one way, from the cloud into the local table: fromServer builds the
 * struct with sync status 1, and toMap turns it into a row.
 */
#include "korval_shared/models/depreciation_run.h"

#include "korval_shared/utils/bson_id.h"
#include "korval_shared/utils/value_readers.h"

namespace korval {

Json DepreciationRun::toMap() const
{
    Json m = Json::object();
    // A run that came without an id gets one here, in the row only; the struct stays unchanged.
    m["id"] = ss(id ? *id : BsonId::generate());
    m["year"] = year;
    m["month"] = month;
    m["runAt"] = ss(runAt.toIso());
    m["runByUser"] = jText(runByUser);
    m["journalEntryId"] = jText(journalEntryId);
    m["assetCount"] = assetCount;
    m["totalAmount"] = totalAmount;
    m["syncStatus"] = syncStatus;
    m["lastModified"] = ss(lastModified.toIso());
    return m;
}

DepreciationRun DepreciationRun::fromServer(const Json& doc)
{
    // A null "_id" has to be caught before textForm, so that the id stays empty and toMap can
    // generate one. Any other value is taken in its text form.
    const Json& idValue = Read::at(doc, "_id");
    return DepreciationRun{
        .id = idValue.is_null() ? std::nullopt : std::optional<QString>(Read::textForm(idValue)),
        .year = Read::lenientInteger(doc, "year"),
        .month = Read::lenientInteger(doc, "month"),
        .runAt = Read::lenientDateTime(doc, "runAt"),
        .runByUser = Read::lenientText(doc, "runByUser"),
        .journalEntryId = Read::lenientText(doc, "journalEntryId"),
        .assetCount = Read::lenientInteger(doc, "assetCount"),
        .totalAmount = Read::lenientReal(doc, "totalAmount"),
        .syncStatus = 1,
        .lastModified = Read::lenientDateTime(doc, "lastModified"),
    };
}

}  // namespace korval

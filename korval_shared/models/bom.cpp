/*
 * Converts a bill of materials to and from its table row, leaving its items to be loaded and
 * stored separately. The hour and overhead figures go through ProductionRead::number, which keeps
 * an absent figure apart from a zero.
 */
#include "korval_shared/models/bom.h"

#include "korval_shared/utils/bson_id.h"
#include "korval_shared/utils/value_readers.h"

namespace korval {

BOM BOM::fromMap(const Json& row)
{
    BOM b;
    b.id = Read::optionalText(row, "id");
    b.itemId = Read::requiredText(row, "itemId");
    b.revision = Read::integer(row, "revision", 1);
    // Only the value 1 means active; a 0 or a 2 gives an inactive bill.
    b.isActive = Read::integer(row, "isActive", 1) == 1;
    b.notes = Read::optionalText(row, "notes");
    b.estimatedLaborHours = ProductionRead::number(row, "estimatedLaborHours");
    b.estimatedMachineHours = ProductionRead::number(row, "estimatedMachineHours");
    b.overheadPerUnit = ProductionRead::number(row, "overheadPerUnit");
    // A bill whose row has no mode is taken as "auto", so productionMode needs no null case
    // elsewhere.
    b.productionMode = Read::optionalText(row, "productionMode").value_or(QStringLiteral("auto"));
    b.syncStatus = Read::integer(row, "syncStatus");
    b.lastModified = Read::strictDateTime(row, "lastModified", /*nullGivesNow=*/true);
    return b;
}

Json BOM::toMap() const
{
    Json m = Json::object();
    // The generated id exists in the row alone; the struct's id stays empty.
    m["id"] = ss(id ? *id : BsonId::generate());
    m["itemId"] = jText(itemId);
    m["revision"] = revision;
    m["isActive"] = jRowFlag(isActive);
    m["notes"] = jText(notes);
    m["estimatedLaborHours"] = jReal(estimatedLaborHours);
    m["estimatedMachineHours"] = jReal(estimatedMachineHours);
    m["overheadPerUnit"] = jReal(overheadPerUnit);
    m["productionMode"] = jText(productionMode);
    m["syncStatus"] = syncStatus;
    m["lastModified"] = jText(lastModified.toIso());
    return m;
}

}  // namespace korval

/*
 * Builds a production order from one table row in a single pass: the kept columns are assigned
 * first, with defaults for empty ones, then the others are read just for their checks.
 */
#include "korval_shared/models/work_order.h"

#include "korval_shared/models/bom_item.h"
#include "korval_shared/utils/value_readers.h"

namespace korval {

WorkOrder WorkOrder::fromMap(const Json& row)
{
    WorkOrder w;
    w.id = Read::optionalText(row, "id");
    w.serialNo = Read::optionalText(row, "serialNo");
    w.itemId = Read::requiredText(row, "itemId");
    // A missing quantity becomes 0 and can no longer be told from a stored 0.
    w.qtyOrdered = ProductionRead::number(row, "qtyOrdered").value_or(0.0);
    w.qtyCompleted = ProductionRead::number(row, "qtyCompleted").value_or(0.0);
    // Only a missing status becomes "open"; an unknown word is kept as it stands.
    w.status = Read::optionalText(row, "status").value_or(QStringLiteral("open"));

    // Not kept, but a value of the wrong kind still refuses the row.
    ProductionRead::number(row, "qtyScrap");
    for (const char* key : {"costCenterId", "bomId", "productionUnitId", "notes"}) Read::optionalText(row, key);
    for (const char* key : {"startDate", "endDate", "lastModified"}) Read::optionalDateTime(row, key, /*strict=*/true);
    Read::integer(row, "syncStatus");
    return w;
}

}  // namespace korval

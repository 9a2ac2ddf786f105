/*
 * Reads a stock movement from its row and writes it as a row or as a cloud document. Both writers
 * carry the same business values, but the document has its own key names for the id and the item
 * and leaves out syncStatus. It therefore does not fit fromMap() as it stands, which looks for
 * "id" and "itemUnit".
 */
#include "korval_shared/models/stock_movement.h"

#include "korval_shared/utils/bson_id.h"
#include "korval_shared/utils/value_readers.h"

namespace korval {

StockMovement StockMovement::fromMap(const Json& row)
{
    // Designated initialisers must follow the order in which the struct declares its fields, so
    // moving a field there means moving it here.
    return StockMovement{
        .id = Read::optionalText(row, "id"),
        .itemUnit = Read::lenientText(row, "itemUnit"),
        .type = Read::lenientText(row, "type"),
        .quantity = Read::lenientReal(row, "quantity"),
        .priceAtTransaction = Read::optionalReal(row, "priceAtTransaction"),
        .reference = Read::optionalText(row, "reference"),
        .notes = Read::optionalText(row, "notes"),
        .user = Read::lenientText(row, "user"),
        .workOrderId = Read::optionalText(row, "workOrderId"),
        .costCenterId = Read::optionalText(row, "costCenterId"),
        .productionRunId = Read::optionalText(row, "productionRunId"),
        .createdAt = Read::lenientDateTime(row, "createdAt"),
        .syncStatus = Read::integer(row, "syncStatus"),
        .lastModified = Read::lenientDateTime(row, "lastModified"),
    };
}

Json StockMovement::toMap() const
{
    Json m = Json::object();
    // A missing id is generated for the row alone; the movement itself is not changed.
    m["id"] = ss(id ? *id : BsonId::generate());
    m["itemUnit"] = jText(itemUnit);
    m["type"] = jText(type);
    m["quantity"] = quantity;
    // Unset optionals are written as well, here and below, so a row has the same keys whatever the
    // movement holds.
    m["priceAtTransaction"] = jReal(priceAtTransaction);
    m["reference"] = jText(reference);
    m["notes"] = jText(notes);
    m["user"] = jText(user);
    m["workOrderId"] = jText(workOrderId);
    m["costCenterId"] = jText(costCenterId);
    m["productionRunId"] = jText(productionRunId);
    m["createdAt"] = jText(createdAt.toIso());
    m["syncStatus"] = syncStatus;
    m["lastModified"] = jText(lastModified.toIso());
    return m;
}

Json StockMovement::toServerUpdate() const
{
    Json d = Json::object();
    // No id is generated here, so one that the row and the document should share has to be set on
    // the movement before either is written.
    d["_id"] = jText(id);
    d["item"] = jText(itemUnit);
    d["type"] = jText(type);
    d["quantity"] = quantity;
    d["priceAtTransaction"] = jReal(priceAtTransaction);
    d["reference"] = jText(reference);
    d["notes"] = jText(notes);
    d["user"] = jText(user);
    d["workOrderId"] = jText(workOrderId);
    d["costCenterId"] = jText(costCenterId);
    d["productionRunId"] = jText(productionRunId);
    d["createdAt"] = jText(createdAt.toIso());
    d["lastModified"] = jText(lastModified.toIso());
    return d;
}

}  // namespace korval

/*
 * Converts one material line to and from its row, and defines the strict number reader that the
 * bill's own row uses as well.
 */
#include "korval_shared/models/bom_item.h"

#include "korval_shared/utils/bson_id.h"
#include "korval_shared/utils/value_readers.h"

namespace korval {

std::optional<double> ProductionRead::number(const Json& row, const char* key)
{
    const Json& v = Read::at(row, key);
    if (v.is_null()) return std::nullopt;
    // Integers and reals both pass, so a stored 2 reads as 2.0, while the text "2" throws.
    if (!v.is_number()) throw ConversionError(std::string("field \"") + key + "\": expected a number");
    return v.get<double>();
}

BOMItem BOMItem::fromMap(const Json& row)
{
    BOMItem b;
    b.id = Read::optionalText(row, "id");
    b.bomId = Read::requiredText(row, "bomId");
    b.itemId = Read::requiredText(row, "itemId");
    // A NULL quantity becomes 0, whereas scrapPerc below keeps NULL distinct from 0.
    b.qty = ProductionRead::number(row, "qty").value_or(0.0);
    b.unitId = Read::optionalText(row, "unitId");
    b.scrapPerc = ProductionRead::number(row, "scrapPerc");
    b.notes = Read::optionalText(row, "notes");
    b.lastModified = Read::strictDateTime(row, "lastModified", /*nullGivesNow=*/true);
    return b;
}

Json BOMItem::toMap() const
{
    Json m = Json::object();
    // Without an id, every call generates one for the row and leaves the struct unchanged.
    m["id"] = ss(id ? *id : BsonId::generate());
    m["bomId"] = jText(bomId);
    m["itemId"] = jText(itemId);
    m["qty"] = qty;
    m["unitId"] = jText(unitId);
    m["scrapPerc"] = jReal(scrapPerc);
    m["notes"] = jText(notes);
    m["lastModified"] = jText(lastModified.toIso());
    return m;
}

}  // namespace korval

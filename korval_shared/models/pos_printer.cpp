/*
 * Converts a printer to and from its local row, where the category ids are held as one joined text
 * and split again on reading.
 */
#include "korval_shared/models/pos_printer.h"

#include "korval_shared/utils/bson_id.h"
#include "korval_shared/utils/value_readers.h"

namespace korval {

PosPrinter PosPrinter::fromMap(const Json& row)
{
    return PosPrinter{
        .id = Read::optionalText(row, "id"),
        .name = Read::requiredText(row, "name"),
        .address = Read::requiredText(row, "address"),
        .type = Read::requiredText(row, "type"),
        .isPrimary = Read::lenientFlag(row, "isPrimary"),
        // Every piece is kept: the empty text is one empty id.
        .categories = Read::requiredText(row, "categories").split(QLatin1Char(',')),
        .kind = Read::optionalText(row, "kind"),
    };
}

Json PosPrinter::toMap() const
{
    Json row = Json::object();
    // The generated id is not kept in the printer.
    row["id"] = ss(id ? *id : BsonId::generate());
    row["name"] = ss(name);
    row["address"] = ss(address);
    row["type"] = ss(type);
    row["isPrimary"] = jRowFlag(isPrimary);
    // An id containing a comma would come back as two, since fromMap splits at every comma.
    row["categories"] = jJoined(categories);
    row["kind"] = jText(kind);
    return row;
}

// For a printer without an id, the text shows an id generated for this call alone.
QString PosPrinter::toString() const { return dumpJsonQ(toMap()); }

}  // namespace korval

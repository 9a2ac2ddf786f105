#pragma once
// The catalogue file's "items" list written straight from the item and sale-unit rows:
// each item in name order with its sale units nested in row order. The text is the one
// the item records would write (Item::toExport): every value read as the record's
// reader reads it (lenient texts, numbers and flags, an unreadable date as now, a
// missing id made), then written in the file's own form. A value the record refuses
// (a flag that is no integer) throws ConversionError as the record does.
#include "korval_pos/services/sqlite_database.h"

#include <string>

namespace korval {

class CatalogueItemsText {
public:
    explicit CatalogueItemsText(SqliteDatabase& database);

    struct Counts {
        int items = 0;
        int itemUnits = 0;  // the sale units written, those of an item only
    };
    // Appends the list ("[...]") to `out`. `nowIso` stands for every unreadable date.
    Counts append(std::string& out, const std::string& nowIso) const;

private:
    SqliteDatabase& m_database;
};

}  // namespace korval

#pragma once
// Catalogue rows of a test's shop stored as given, as a cloud document or an import
// leaves them: for what no form writes (ids chosen by the test, services and add-ons
// with units, scale units, discount switches, stock figures). They pass no name or
// barcode check, announce nothing and queue nothing; a test of the catalogue's own
// writes goes through those (service_fixture.h's `stocker` holds the right).
#include "korval_shared/models/category.h"
#include "korval_shared/models/item.h"
#include "korval_shared/models/item_unit.h"
#include "korval_shared/models/unit.h"

namespace korval {
class SqliteDatabase;
}

namespace korval::test {

// Each comes back as stored, with a new id when it had none.
Category seedCategory(SqliteDatabase& db, Category category);
Unit seedUnit(SqliteDatabase& db, Unit unit);
// The item's own row; the units it carries are stored too, under it.
Item seedItem(SqliteDatabase& db, Item item);
ItemUnit seedItemUnit(SqliteDatabase& db, ItemUnit unit);
// The stored row rewritten as given (the item's own row, not its units); false when no
// row has the id.
bool reseedCategory(SqliteDatabase& db, const Category& category);
bool reseedItem(SqliteDatabase& db, const Item& item);
bool reseedItemUnit(SqliteDatabase& db, const ItemUnit& unit);

}  // namespace korval::test

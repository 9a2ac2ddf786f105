/*
 * Puts catalogue rows straight into the test database through two shared helpers. A seed call
 * inserts the record's map and builds its result from the row read back, so the caller sees what
 * the table holds. A reseed call updates by id and reports whether exactly one row changed. Items
 * differ because their units live in a table of their own.
 */
#include "catalogue_seed.h"

#include "korval_pos/services/sqlite_database.h"
#include "korval_shared/utils/bson_id.h"

#include <stdexcept>

namespace korval::test {

namespace {

template <class R>
R storedSeedRow(SqliteDatabase& db, const QString& table, R record)
{
    // An empty id counts as missing. It is filled in before toMap() so that the row carries it and
    // the read below can find it.
    if (!record.id || record.id->isEmpty()) record.id = BsonId::generate();
    db.insert(table, record.toMap());
    const auto row = db.queryOne(QStringLiteral("SELECT * FROM %1 WHERE id = ?").arg(table), {jText(*record.id)});
    if (!row) throw std::runtime_error("a seeded row was not stored");
    return R::fromMap(*row);
}

bool rewroteSeedRow(SqliteDatabase& db, const QString& table, const std::optional<QString>& id, const Json& row)
{
    if (!id || id->isEmpty()) throw std::invalid_argument("a row to rewrite needs its id");
    return db.update(table, row, QStringLiteral("id = ?"), {jText(*id)}) == 1;
}

}  // namespace

Category seedCategory(SqliteDatabase& db, Category category)
{
    return storedSeedRow(db, QStringLiteral("categories"), std::move(category));
}

Unit seedUnit(SqliteDatabase& db, Unit unit) { return storedSeedRow(db, QStringLiteral("units"), std::move(unit)); }

Item seedItem(SqliteDatabase& db, Item item)
{
    std::vector<ItemUnit> units = std::move(item.units);
    item.units.clear();
    SqliteDatabase::Transaction tx(db);
    Item stored = storedSeedRow(db, QStringLiteral("items"), std::move(item));
    for (ItemUnit& unit : units) {
        // Replaces whatever parent the caller set, since the item's id may have been generated
        // just above.
        unit.item = *stored.id;
        stored.units.push_back(seedItemUnit(db, std::move(unit)));
    }
    tx.commit();
    return stored;
}

ItemUnit seedItemUnit(SqliteDatabase& db, ItemUnit unit)
{
    return storedSeedRow(db, QStringLiteral("item_units"), std::move(unit));
}

bool reseedCategory(SqliteDatabase& db, const Category& category)
{
    return rewroteSeedRow(db, QStringLiteral("categories"), category.id, category.toMap());
}

bool reseedItem(SqliteDatabase& db, const Item& item)
{
    Json row = item.toMap();
    // Units are rows of item_units, so this key must not reach the UPDATE as a column.
    row.erase("units");
    return rewroteSeedRow(db, QStringLiteral("items"), item.id, row);
}

bool reseedItemUnit(SqliteDatabase& db, const ItemUnit& unit)
{
    return rewroteSeedRow(db, QStringLiteral("item_units"), unit.id, unit.toMap());
}

}  // namespace korval::test

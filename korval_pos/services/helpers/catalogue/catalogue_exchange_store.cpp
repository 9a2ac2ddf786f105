/*
 * Reads and writes the units, categories, items and sale units for a catalogue import or export.
 * Two indexes in memory, items by name and type and sale units by barcode, are filled from the
 * database at the first question that needs them. After that insertRow and updateRow keep them in
 * step, so writes to those two tables have to go through the same store while it is in use.
 * beginBulkInsert and endBulkInsert go around a run of inserts, within one transaction of the
 * caller.
 */
#include "korval_pos/services/helpers/catalogue/catalogue_exchange_store.h"

#include "korval_pos/services/table_definitions.h"

#include <sqlite3.h>

#include <algorithm>
#include <functional>

namespace korval {

namespace {

std::vector<CatalogueColumn> catalogueStoreColumnsOf(SqliteDatabase& db, const SqlText& pragma)
{
    std::vector<CatalogueColumn> out;
    for (const Json& row : db.query(pragma.text())) {
        const QString type = QString::fromStdString(row.value("type", std::string())).toUpper();
        CatalogueColumn column{QString::fromStdString(row.value("name", std::string()))};
        // The order of the tests matters, since a declared type can contain several of these
        // words: INT wins over all others, as in SQLite's own affinity rules. "VARCHAR(20)" gives
        // Text and "bigint" gives Integer after the upper-casing; a type with none of the words
        // keeps the column's default kind.
        if (type.contains(QLatin1String("INT"))) column.kind = CatalogueColumn::Kind::Integer;
        else if (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB")) ||
                 type.contains(QLatin1String("TEXT")))
            column.kind = CatalogueColumn::Kind::Text;
        else if (type.contains(QLatin1String("REAL")) || type.contains(QLatin1String("FLOA")) ||
                 type.contains(QLatin1String("DOUB")))
            column.kind = CatalogueColumn::Kind::Real;
        const Json notNull = row.value("notnull", Json(0));
        column.notNull = notNull.is_number_integer() && notNull.get<int>() != 0;
        out.push_back(column);
    }
    return out;
}

// The statement has to name its result "count". No row, or a value that is not an integer, counts
// as 0.
int catalogueStoreCount(SqliteDatabase& db, const SqlText& sql)
{
    const auto row = db.queryOne(sql.text());
    if (!row) return 0;
    const Json count = row->value("count", Json(0));
    return count.is_number_integer() ? count.get<int>() : 0;
}

// The key firstMatch binds: a name or type that is no text matches no row.
std::optional<std::pair<std::string, std::string>> catalogueStoreNameAndType(const Json& row)
{
    const auto name = row.find("name");
    const auto type = row.find("type");
    if (name == row.end() || type == row.end() || !name->is_string() || !type->is_string()) return std::nullopt;
    return std::pair{name->get<std::string>(), type->get<std::string>()};
}

}  // namespace

CatalogueExchangeStore::CatalogueExchangeStore(SqliteDatabase& database, DatabaseListener* listener)
    : DataAccessHelper(database, listener)
{
}

QString CatalogueExchangeStore::tableName(CatalogueTable table)
{
    switch (table) {
    case CatalogueTable::Units: return QStringLiteral("units");
    case CatalogueTable::Categories: return QStringLiteral("categories");
    case CatalogueTable::Items: return QStringLiteral("items");
    case CatalogueTable::ItemUnits: return QStringLiteral("item_units");
    }
    return {};
}

CatalogueColumns CatalogueExchangeStore::columns() const
{
    SqliteDatabase& db = database();
    return CatalogueColumns{
        .units = catalogueStoreColumnsOf(db, "PRAGMA table_info(\"units\")"),
        .categories = catalogueStoreColumnsOf(db, "PRAGMA table_info(\"categories\")"),
        .items = catalogueStoreColumnsOf(db, "PRAGMA table_info(\"items\")"),
        .itemUnits = catalogueStoreColumnsOf(db, "PRAGMA table_info(\"item_units\")"),
    };
}

CatalogueExchangeStore::RowCounts CatalogueExchangeStore::counts() const
{
    SqliteDatabase& db = database();
    return RowCounts{
        .categories = catalogueStoreCount(db, "SELECT COUNT(*) as count FROM categories"),
        .items = catalogueStoreCount(db, "SELECT COUNT(*) as count FROM items"),
        .itemUnits = catalogueStoreCount(db, "SELECT COUNT(*) as count FROM item_units"),
        .units = catalogueStoreCount(db, "SELECT COUNT(*) as count FROM units"),
    };
}

std::vector<Json> CatalogueExchangeStore::rowsByName(CatalogueTable table) const
{
    return selectRows(tableName(table), Filter::all(), Page{.orderBy = SqlText("name ASC")});
}

std::optional<Json> CatalogueExchangeStore::firstMatch(CatalogueTable table, const Json& row) const
{
    // A member the row lacks is bound as null, and SQL's = is never true for NULL. A unit without
    // "nameEn" can therefore match by "name" only, and a sale unit without "serialNo" matches
    // nothing.
    const auto value = [&](const char* key) { return row.value(key, Json()); };
    std::vector<Json> rows;
    switch (table) {
    case CatalogueTable::Units:
        rows = selectRows(tableName(table), Filter{"name = ? OR nameEn = ?", {value("name"), value("nameEn")}},
                          Page{.limit = 1});
        break;
    case CatalogueTable::Categories:
        // A category stored without a type is the same as one the file gives none, or "".
        rows = selectRows(tableName(table),
                          Filter{"name = ? AND COALESCE(type, '') = COALESCE(?, '')", {value("name"), value("type")}},
                          Page{.limit = 1});
        break;
    case CatalogueTable::Items:
        rows = selectRows(tableName(table), Filter{"name = ? AND type = ?", {value("name"), value("type")}},
                          Page{.limit = 1});
        break;
    case CatalogueTable::ItemUnits:
        rows = selectRows(tableName(table), Filter{"serialNo = ?", {value("serialNo")}}, Page{.limit = 1});
        break;
    }
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

// Multiplying the first hash makes the order of the two texts count, so a name and type swapped
// round normally hash apart. Collisions do no harm, as the map still compares the whole pair.
std::size_t CatalogueExchangeStore::NameAndTypeHash::operator()(const std::pair<std::string, std::string>& key) const
{
    const std::hash<std::string> hash;
    return hash(key.first) * 31 + hash(key.second);
}

std::optional<QString> CatalogueExchangeStore::firstItemMatch(const Json& row)
{
    const auto key = catalogueStoreNameAndType(row);
    if (!key) return std::nullopt;
    // The map has to exist before the loop, because noteItem writes into it. Later calls answer
    // from memory, and updateRow empties the optional when the keys have to be read again.
    if (!m_itemsByNameAndType) {
        // In row order, as the name index returns them: the first row of a name and type wins.
        m_itemsByNameAndType.emplace();
        for (const Json& stored : database().query(QStringLiteral("SELECT id, name, type FROM items ORDER BY rowid")))
            noteItem(stored);
    }
    const auto it = m_itemsByNameAndType->find(*key);
    if (it == m_itemsByNameAndType->end()) return std::nullopt;
    return qs(it->second);
}

// Needs m_itemsByNameAndType to be filled already, as it is dereferenced without a test.
// try_emplace keeps an id that is there: if rows 3 and 8 share a name and type, row 3's id stays.
// A row without a text id, name or type is left out.
void CatalogueExchangeStore::noteItem(const Json& row)
{
    const auto key = catalogueStoreNameAndType(row);
    const auto id = row.find("id");
    if (key && id != row.end() && id->is_string()) m_itemsByNameAndType->try_emplace(*key, id->get<std::string>());
}

bool CatalogueExchangeStore::nameTaken(CatalogueTable table, const QString& name, bool english) const
{
    return existsValue(tableName(table), english ? QStringLiteral("nameEn") : QStringLiteral("name"), jText(name));
}

std::optional<QString> CatalogueExchangeStore::pluCodeHolder(int number, const QString& exceptId) const
{
    // Stripping the leading zeros from the stored code lets "00042" and "42" both equal the number
    // 42. The left join keeps a sale unit whose item is gone, and COALESCE then gives the sale
    // unit's own name.
    const auto holder = database().queryOne(
        QStringLiteral("SELECT COALESCE(items.name, item_units.name) AS name FROM item_units "
                       "LEFT JOIN items ON items.id = item_units.item WHERE item_units.id != ? "
                       "AND item_units.pluCode IS NOT NULL AND ltrim(item_units.pluCode, '0') = ? "
                       "ORDER BY item_units.rowid LIMIT 1"),
        {jText(exceptId), jText(QString::number(number))});
    if (!holder) return std::nullopt;
    const Json& name = (*holder)["name"];
    // A holder without a name still comes back as a present, empty text, so the caller can tell it
    // from a free number.
    return name.is_string() ? qs(name.get<std::string>()) : QString();
}

bool CatalogueExchangeStore::barcodeTaken(const QString& serialNo, const QString& exceptId)
{
    // The index leaves out empty barcodes, so this question has to go to the table.
    if (serialNo.isEmpty())
        return existsValue(tableName(CatalogueTable::ItemUnits), QStringLiteral("serialNo"), jText(serialNo), exceptId);
    if (!m_barcodes) {
        m_barcodes.emplace();
        for (const Json& row : database().query(
                 QStringLiteral("SELECT id, serialNo FROM item_units WHERE serialNo IS NOT NULL AND serialNo <> ''")))
            if (row["id"].is_string()) m_barcodes->note(row["id"].get<std::string>(), row["serialNo"]);
    }
    const auto it = m_barcodes->unitsOf.find(ss(serialNo));
    if (it == m_barcodes->unitsOf.end()) return false;
    const std::string except = ss(exceptId);
    // Several sale units may share a barcode. With holders u1 and u2 and `exceptId` u1 it is
    // taken, because of u2; with u1 as the only holder it is not.
    return std::any_of(it->second.begin(), it->second.end(), [&](const std::string& id) { return id != except; });
}

// Fills both directions but does not remove a barcode noted earlier for the same unit, so a change
// has to call forget first. A missing, empty or non-text barcode leaves the unit without an entry.
void CatalogueExchangeStore::SaleUnitBarcodes::note(const std::string& unitId, const Json& serialNo)
{
    if (!serialNo.is_string() || serialNo.get_ref<const std::string&>().empty()) return;
    unitsOf[serialNo.get<std::string>()].push_back(unitId);
    barcodeOf[unitId] = serialNo.get<std::string>();
}

// Uses the unit's entry in barcodeOf to find its list in unitsOf, which is why that entry is
// erased last. A unit that was never noted is ignored.
void CatalogueExchangeStore::SaleUnitBarcodes::forget(const std::string& unitId)
{
    const auto it = barcodeOf.find(unitId);
    if (it == barcodeOf.end()) return;
    std::vector<std::string>& ids = unitsOf[it->second];
    std::erase(ids, unitId);
    if (ids.empty()) unitsOf.erase(it->second);
    barcodeOf.erase(it);
}

bool CatalogueExchangeStore::exists(CatalogueTable table, const QString& id) const
{
    return selectById(tableName(table), id).has_value();
}

std::vector<Json> CatalogueExchangeStore::saleUnitsOf(const QString& itemId) const
{
    return selectRows(tableName(CatalogueTable::ItemUnits), Filter{"item = ?", {jText(itemId)}},
                      Page{.orderBy = SqlText("rowid")});
}

void CatalogueExchangeStore::insertRow(CatalogueTable table, Json& row)
{
    if (!row.is_object() || row.empty()) throw SqliteError(SQLITE_MISUSE, "a catalogue row to insert has no members");
    // Both indexes take their keys here, before the loop below moves the values out of `row`.
    // Noting the row any later would find only nulls.
    if (table == CatalogueTable::Items && m_itemsByNameAndType) noteItem(row);
    if (table == CatalogueTable::ItemUnits && m_barcodes && row.contains("id") && row["id"].is_string())
        m_barcodes->note(row["id"].get<std::string>(), row.value("serialNo", Json()));
    Json::object_t& members = row.get_ref<Json::object_t&>();
    std::vector<Json> values;
    values.reserve(members.size());
    // Values and column names are both taken by walking the same members, so the nth value belongs
    // to the nth name. The row keeps its names but loses its values.
    for (auto& member : members) values.push_back(std::move(member.second));
    // Rows of a table nearly always have the shape of the one before.
    const auto sameShape = [&members](const std::vector<std::string>& names) {
        return names.size() == members.size() &&
               std::equal(names.begin(), names.end(), members.begin(),
                          [](const std::string& name, const auto& member) { return name == member.first; });
    };
    auto last = m_lastInsert.find(table);
    // With the same table and the same names in the same order, the statement used last fits
    // again, and neither a name list nor a map lookup is needed. The stored iterators stay valid
    // because std::map does not move its entries on insertion and nothing here erases from
    // m_insertSql.
    if (last != m_lastInsert.end() && sameShape(last->second->first.second)) {
        database().execute(last->second->second, values);
        return;
    }
    std::vector<std::string> names;
    names.reserve(members.size());
    for (const auto& member : members) names.push_back(member.first);
    auto [sql, added] = m_insertSql.try_emplace({table, std::move(names)});
    if (added) {
        QStringList columns;
        // The names were moved into the map's key, so they are read from there and no longer from
        // `names`.
        for (const std::string& name : sql->first.second) {
            const QString column = qs(name);
            // A column name becomes part of the SQL text and can't be bound like a value, so
            // anything but a plain identifier is refused.
            if (!SqliteDatabase::isPlainIdentifier(column))
                throw SqliteError(SQLITE_MISUSE, "not a plain column name: \"" + name + "\"");
            columns << QLatin1Char('"') + column + QLatin1Char('"');
        }
        // For a unit with the members "id" and "name" this gives INSERT INTO "units" ("id",
        // "name") VALUES (?, ?).
        sql->second = QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                          .arg(tableName(table), columns.join(QStringLiteral(", ")),
                               QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    }
    m_lastInsert[table] = sql;
    database().execute(sql->second, values);
}

void CatalogueExchangeStore::updateRow(CatalogueTable table, const QString& id, const Json& values)
{
    // An item whose name or type changes leaves its key: the keys are read again.
    if (table == CatalogueTable::Items && m_itemsByNameAndType && (values.contains("name") || values.contains("type"))) {
        // The index can stay only if the new values hold both name and type and that key already
        // leads to this very item. A partial key, an unknown key or one held by another item drops
        // the index, and the next firstItemMatch reads it again after the update below.
        const auto key = catalogueStoreNameAndType(values);
        const auto kept = key ? m_itemsByNameAndType->find(*key) : m_itemsByNameAndType->end();
        if (kept == m_itemsByNameAndType->end() || kept->second != ss(id)) m_itemsByNameAndType.reset();
    }
    if (table == CatalogueTable::ItemUnits && m_barcodes && values.contains("serialNo")) {
        // The old barcode has to go first, or it would still count as taken by this unit. A new
        // value that is null or empty then adds nothing.
        m_barcodes->forget(ss(id));
        m_barcodes->note(ss(id), values["serialNo"]);
    }
    database().update(tableName(table), values, QStringLiteral("id = ?"), {jText(id)});
}

void CatalogueExchangeStore::announceRow(CatalogueTable table, const QString& id, RecordOp operation) const
{
    announce(tableName(table), id, operation);
}

void CatalogueExchangeStore::beginBulkInsert()
{
    SqliteDatabase& db = database();
    // MAX over an empty table gives one row holding NULL, which becomes 0, so that every row
    // inserted later lies above the mark.
    const auto last = [&db](const char* sql) {
        const auto row = db.queryOne(QString::fromLatin1(sql));
        return row && row->at("n").is_number_integer() ? row->at("n").get<long long>() : 0LL;
    };
    // The marks have to be taken before the first insert, since they alone tell new rows from old
    // ones. If the highest item rowid is 120, SQLite normally gives the next item 121, and
    // endBulkInsert works on rowids above 120.
    m_bulk = BulkMarks{last("SELECT MAX(rowid) AS n FROM items"), last("SELECT MAX(rowid) AS n FROM item_units")};
    // From here on new rows don't reach the search index by themselves. endBulkInsert has to run
    // before the caller commits, or the triggers stay dropped.
    for (const QString& trigger : TableDefinitions::itemSearchInsertTriggers())
        db.executeScript(QStringLiteral("DROP TRIGGER IF EXISTS ") + trigger + QLatin1Char(';'));
}

void CatalogueExchangeStore::endBulkInsert()
{
    // Without a matching begin there are no marks, and nothing happens; a second call in a row is
    // ignored in the same way.
    if (!m_bulk) return;
    const BulkMarks marks = *m_bulk;
    m_bulk.reset();
    SqliteDatabase& db = database();
    // A row left at a new item's rowid is replaced, as the insert trigger does.
    db.execute(QStringLiteral("DELETE FROM item_search_text WHERE itemRow > ?"), {Json(marks.items)});
    db.execute(TableDefinitions::itemSearchFillAfterSql(), {Json(marks.items)});
    db.execute(TableDefinitions::itemSearchBarcodesAfterSql(), {Json(marks.items), Json(marks.units)});
    // The triggers return only once the rows added without them have been indexed; inserts after
    // this are kept up row by row again.
    for (const QString& sql : TableDefinitions::itemSearchInsertTriggerSql()) db.executeScript(sql + QLatin1Char(';'));
}

void CatalogueExchangeStore::refreshScreensAfterCommit()
{
    // Sale units are not in this list, so a change to them shows through the refresh of the items
    // table.
    for (const CatalogueTable table : {CatalogueTable::Units, CatalogueTable::Categories, CatalogueTable::Items})
        refreshAfterCommit(tableName(table));
}

}  // namespace korval

#include "korval_pos/services/helpers/catalogue/catalogue_exchange_store.h"

namespace korval {

namespace {

std::vector<CatalogueColumn> catalogueStoreColumnsOf(SqliteDatabase& db, const SqlText& pragma)
{
    std::vector<CatalogueColumn> out;
    for (const Json& row : db.query(pragma.text())) {
        const QString type = QString::fromStdString(row.value("type", std::string())).toUpper();
        CatalogueColumn column{QString::fromStdString(row.value("name", std::string()))};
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

int catalogueStoreCount(SqliteDatabase& db, const SqlText& sql)
{
    const auto row = db.queryOne(sql.text());
    if (!row) return 0;
    const Json count = row->value("count", Json(0));
    return count.is_number_integer() ? count.get<int>() : 0;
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
    const auto value = [&](const char* key) { return row.value(key, Json()); };
    std::vector<Json> rows;
    switch (table) {
    case CatalogueTable::Units:
        rows = selectRows(tableName(table), Filter{"name = ? OR nameEn = ?", {value("name"), value("nameEn")}},
                          Page{.limit = 1});
        break;
    case CatalogueTable::Categories:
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

bool CatalogueExchangeStore::nameTaken(CatalogueTable table, const QString& name, bool english) const
{
    return existsValue(tableName(table), english ? QStringLiteral("nameEn") : QStringLiteral("name"), jText(name));
}

bool CatalogueExchangeStore::barcodeTaken(const QString& serialNo, const QString& exceptId) const
{
    return existsValue(tableName(CatalogueTable::ItemUnits), QStringLiteral("serialNo"), jText(serialNo), exceptId);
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

void CatalogueExchangeStore::insertRow(CatalogueTable table, const Json& row) { database().insert(tableName(table), row); }

void CatalogueExchangeStore::updateRow(CatalogueTable table, const QString& id, const Json& values)
{
    database().update(tableName(table), values, QStringLiteral("id = ?"), {jText(id)});
}

void CatalogueExchangeStore::announceRow(CatalogueTable table, const QString& id, RecordOp operation) const
{
    announce(tableName(table), id, operation);
}

void CatalogueExchangeStore::refreshScreensAfterCommit()
{
    for (const CatalogueTable table : {CatalogueTable::Units, CatalogueTable::Categories, CatalogueTable::Items})
        refreshAfterCommit(tableName(table));
}

}  // namespace korval

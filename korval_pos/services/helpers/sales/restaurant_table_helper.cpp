#include "korval_pos/services/helpers/sales/restaurant_table_helper.h"

#include "korval_pos/services/helpers/server_apply.h"

namespace korval {

namespace {
const QString kTable = QStringLiteral("restaurant_tables");
}

RestaurantTableHelper::RestaurantTableHelper(SqliteDatabase& database, DatabaseListener* listener)
    : DataAccessHelper(database, listener)
{
}

std::optional<RestaurantTable> RestaurantTableHelper::createRestaurantTable(const RestaurantTable& table)
{
    Json row = table.toMap();
    stampWrite(row);
    const QString id = rowId(row);
    SqliteDatabase::Transaction tx(database());
    database().insert(kTable, row);
    std::optional<RestaurantTable> stored = findRestaurantTable(id);
    if (stored) {
        if (DatabaseListener* l = listener()) DatabaseListener::fire(l->onRestaurantTableCreated, *stored);
    }
    tx.commit();
    if (DatabaseListener* l = listener(); stored && l) l->notifyUIUpdate(kTable);
    return stored;
}

std::optional<RestaurantTable> RestaurantTableHelper::updateRestaurantTable(const RestaurantTable& table)
{
    Json row = table.toMap();
    stampWrite(row);
    const QString id = rowId(row);
    SqliteDatabase::Transaction tx(database());
    database().update(kTable, row, QStringLiteral("id=?"), {jText(id)});
    std::optional<RestaurantTable> stored = findRestaurantTable(id);
    if (stored) {
        if (DatabaseListener* l = listener()) DatabaseListener::fire(l->onRestaurantTableUpdated, *stored);
    }
    tx.commit();
    if (DatabaseListener* l = listener(); stored && l) l->notifyUIUpdate(kTable);
    return stored;
}

int RestaurantTableHelper::deleteRestaurantTable(const QString& id)
{
    SqliteDatabase::Transaction tx(database());
    Json mark = Json::object();
    stampWrite(mark, -1);
    database().update(kTable, mark, QStringLiteral("id=?"), {jText(id)});
    if (DatabaseListener* l = listener()) DatabaseListener::fire(l->onRestaurantTableDeleted, id);
    const int removed = database().remove(kTable, QStringLiteral("id=?"), {jText(id)});
    tx.commit();
    if (DatabaseListener* l = listener()) l->notifyUIUpdate(kTable);
    return removed;
}

std::optional<RestaurantTable> RestaurantTableHelper::findRestaurantTable(const QString& id) const
{
    const auto row = selectById(kTable, id);
    if (!row) return std::nullopt;
    return RestaurantTable::fromMap(*row);
}

std::vector<RestaurantTable> RestaurantTableHelper::findRestaurantTables() const
{
    return toRecords<RestaurantTable>(
        selectRows(kTable, Filter("active = 1"), Page{.orderBy = SqlText("active DESC, reorderIndex ASC, name ASC")}));
}

void RestaurantTableHelper::applyServerUpsert(const Json& document)
{
    const RestaurantTable table = RestaurantTable::fromServer(document);
    if (!table.id || table.id->isEmpty()) return;
    database().writeFromCloud([&] {
        Json row = table.toMap();
        row["syncStatus"] = 1;
        SqliteDatabase::Transaction tx(database());
        upsertServerRow(database(), kTable, row, {"name", "nameEn", "reorderIndex", "active", "lastModified"});
        if (DatabaseListener* l = listener()) l->notifyUIUpdate(kTable);
        tx.commit();
    });
}

void RestaurantTableHelper::applyServerDelete(const QString& id)
{
    removeServerRow(kTable, id, [this] {
        if (DatabaseListener* l = listener()) l->notifyUIUpdate(kTable);
    });
}

}  // namespace korval

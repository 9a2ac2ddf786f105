/*
 * Keeps the restaurant tables and answers which of them hold an open order. A user's write needs
 * the "posManage" role, is stamped, stored and reported to the upload queue inside its
 * transaction, and the screens are told after that transaction's commit. Cloud changes are written
 * through writeFromCloud or removeServerRow and are not announced to the queue. Occupancy is not
 * stored on the table: it is worked out from the open sales that carry its id.
 */
#include "korval_pos/services/helpers/sales/restaurant_table_helper.h"

#include "korval_pos/services/helpers/access/role_check.h"
#include "korval_pos/services/helpers/server_apply.h"
#include "korval_shared/utils/value_readers.h"

namespace korval {

namespace {
// Serves as the SQL table name, the record type given to announce and the UI topic, so changing it
// affects all three.
const QString kTable = QStringLiteral("restaurant_tables");
const QString kManageRole = QStringLiteral("posManage");
}

RestaurantTableHelper::RestaurantTableHelper(SqliteDatabase& database, DatabaseListener* listener)
    : DataAccessHelper(database, listener)
{
}

Outcome<RestaurantTable> RestaurantTableHelper::createRestaurantTable(const User& actor, const RestaurantTable& table)
{
    if (auto refused = missingRole(actor, {kManageRole})) return *refused;
    if (auto stored = insertTable(table)) return *stored;
    return Refusal{RefusalCode::SaveFailed, {QStringLiteral("the table did not read back")}};
}

// Shared by createRestaurantTable and saveTableDetails, which check the role before calling; there
// is no check in here.
std::optional<RestaurantTable> RestaurantTableHelper::insertTable(const RestaurantTable& table)
{
    Json row = table.toMap();
    stampWrite(row);
    // Taken from the row and not from the table, because saveTableDetails passes a new table that
    // has no id set.
    const QString id = rowId(row);
    SqliteDatabase::Transaction tx(database());
    database().insert(kTable, row);
    std::optional<RestaurantTable> stored = findRestaurantTable(id);
    // Queued before the commit, so the row and its upload entry belong to one transaction; a row
    // that does not read back is not queued.
    if (stored) announce(kTable, id, RecordOp::Create);
    tx.commit();
    // After the commit, so a screen that reloads at once finds the new row. There may be no
    // listener at all.
    if (DatabaseListener* l = listener(); stored && l) l->notifyUIUpdate(kTable);
    return stored;
}

Outcome<RestaurantTable> RestaurantTableHelper::updateRestaurantTable(const User& actor, const RestaurantTable& table)
{
    if (auto refused = missingRole(actor, {kManageRole})) return *refused;
    if (auto stored = updateRestaurantTable(table)) return *stored;
    return Refusal{RefusalCode::RecordMissing};
}

// Does the write without a role check; both callers have made it already.
std::optional<RestaurantTable> RestaurantTableHelper::updateRestaurantTable(const RestaurantTable& table)
{
    Json row = table.toMap();
    stampWrite(row);
    const QString id = rowId(row);
    SqliteDatabase::Transaction tx(database());
    // An UPDATE that matches no row is no error in SQL, so the re-read below is what shows that
    // the id is unknown.
    database().update(kTable, row, QStringLiteral("id=?"), {jText(id)});
    std::optional<RestaurantTable> stored = findRestaurantTable(id);
    if (stored) announce(kTable, id, RecordOp::Update);
    tx.commit();
    if (DatabaseListener* l = listener(); stored && l) l->notifyUIUpdate(kTable);
    return stored;
}

Outcome<int> RestaurantTableHelper::deleteRestaurantTable(const User& actor, const QString& id)
{
    if (auto refused = missingRole(actor, {kManageRole})) return *refused;
    // The open-order check and the deletion share this transaction, so the answer of the check
    // still holds when the row goes.
    SqliteDatabase::Transaction tx(database());
    // The order would be left at a table nobody can pick.
    if (database()
            .queryOne(QStringLiteral("SELECT 1 FROM sales WHERE status = 'open' AND tableId = ? LIMIT 1"), {jText(id)})
            .has_value())
        return Refusal{RefusalCode::TableHasOpenOrder};
    // The mark holds just the stamp with status -1, so the other columns of the row stay as they
    // are until it is removed.
    Json mark = Json::object();
    stampWrite(mark, -1);
    database().update(kTable, mark, QStringLiteral("id=?"), {jText(id)});
    // Announced between mark and removal, while a stored row can still be read; after the removal
    // there would be nothing left under this id.
    announce(kTable, id, RecordOp::Delete);
    const int removed = database().remove(kTable, QStringLiteral("id=?"), {jText(id)});
    tx.commit();
    if (DatabaseListener* l = listener()) l->notifyUIUpdate(kTable);
    return removed;
}

// The form gives only a few fields, so an edit starts from the stored row and lays the names over
// it. Passing the given table straight to the update would overwrite the rest with whatever the
// form left unset.
Outcome<RestaurantTable> RestaurantTableHelper::saveTableDetails(const User& actor, const RestaurantTable& given)
{
    if (auto refused = missingRole(actor, {kManageRole})) return *refused;
    if (!given.id || given.id->isEmpty()) {
        // Only names and order are taken over; every other field, the active flag included, gets
        // the model's default.
        RestaurantTable fresh{.name = given.name, .nameEn = given.nameEn, .reorderIndex = given.reorderIndex};
        if (auto stored = insertTable(fresh)) return *stored;
        return Refusal{RefusalCode::RecordMissing};
    }
    SqliteDatabase::Transaction tx(database());
    std::optional<RestaurantTable> current = findRestaurantTable(*given.id);
    if (!current) return Refusal{RefusalCode::RecordMissing};
    // The given reorder index is ignored on an edit: a table stored at 3 stays at 3 even if the
    // form sends 0.
    current->name = given.name;
    current->nameEn = given.nameEn;
    // Saving a table that had been switched off brings it back into the lists, which show active
    // tables only.
    current->active = true;
    std::optional<RestaurantTable> stored = updateRestaurantTable(*current);
    if (!stored) return Refusal{RefusalCode::RecordMissing};
    tx.commit();
    return *stored;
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

// The LEFT JOIN keeps tables without an order, and the inner SELECT with LIMIT 1 joins at most one
// sale, so each active table gives one row: with two open orders it appears once, with the one
// modified last. The ordering must stay the same as in findRestaurantTables, or the two lists
// would show the tables differently.
std::vector<TableOccupancy> RestaurantTableHelper::findTableOccupancy() const
{
    // The table's open order is picked as findOpenSaleForTable picks it: the newest.
    const std::vector<Json> rows = database().query(QStringLiteral(
        "SELECT t.*, o.id AS openSaleId, o.total AS openTotal,"
        " (SELECT COUNT(*) FROM sales_items l WHERE l.invoiceId = o.id) AS openLines"
        " FROM restaurant_tables t"
        " LEFT JOIN sales o ON o.id = (SELECT s.id FROM sales s WHERE s.status = 'open' AND s.tableId = t.id"
        "                             ORDER BY s.lastModified DESC LIMIT 1)"
        " WHERE t.active = 1 ORDER BY t.active DESC, t.reorderIndex ASC, t.name ASC"));
    std::vector<TableOccupancy> out;
    out.reserve(rows.size());
    // For a free table the joined sale id and total are NULL and the line count is 0; occupied()
    // looks at the sale id alone, so an open order with no lines yet still counts as occupied.
    for (const Json& row : rows)
        out.push_back(TableOccupancy{.table = RestaurantTable::fromMap(row),
                                     .openSaleId = Read::optionalText(row, "openSaleId"),
                                     .total = Read::lenientReal(row, "openTotal"),
                                     .lineCount = static_cast<int>(Read::lenientInteger(row, "openLines"))});
    return out;
}

void RestaurantTableHelper::applyServerUpsert(const Json& document)
{
    const RestaurantTable table = RestaurantTable::fromServer(document);
    // Without an id there is no row to insert or match, so the document is dropped.
    if (!table.id || table.id->isEmpty()) return;
    database().writeFromCloud([&] {
        Json row = table.toMap();
        // The row comes from the cloud and is marked as in step with it; stampWrite is left out
        // because it would mark the row as a local change.
        row["syncStatus"] = 1;
        SqliteDatabase::Transaction tx(database());
        // A stored table takes over these columns only.
        upsertServerRow(database(), kTable, row, {"name", "nameEn", "reorderIndex", "active", "lastModified"});
        if (DatabaseListener* l = listener()) l->notifyUIUpdate(kTable);
        tx.commit();
    });
}

void RestaurantTableHelper::applyServerDelete(const QString& id)
{
    // Only the screens are told; nothing is announced to the upload queue, since the deletion came
    // from the cloud.
    removeServerRow(kTable, id, [this] {
        if (DatabaseListener* l = listener()) l->notifyUIUpdate(kTable);
    });
}

}  // namespace korval

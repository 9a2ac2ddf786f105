#include "korval_pos/services/helpers/catalogue/stock_movement_helper.h"

#include "korval_pos/services/helpers/list_query_sql.h"
#include "korval_pos/services/helpers/record_values.h"
#include "korval_shared/utils/value_readers.h"

#include <cmath>

namespace korval {

namespace {
const QString kTable = QStringLiteral("stock_movements");
}

StockMovementHelper::StockMovementHelper(SqliteDatabase& database, DatabaseListener* listener)
    : DataAccessHelper(database, listener)
{
}

QStringList StockMovementHelper::validateStockMovement(const StockMovement& movement, std::optional<bool> itemFound) const
{
    QStringList errors;
    if (movement.itemUnit.isEmpty()) errors.append(QStringLiteral("Item unit is required"));
    // A quantity that is not a number passes here; the value rules refuse it before
    // anything is written.
    if (movement.quantity <= 0) errors.append(QStringLiteral("Quantity must be greater than zero"));
    if (movement.type != QLatin1String("IN") && movement.type != QLatin1String("OUT"))
        errors.append(QStringLiteral("Movement type must be IN or OUT"));
    if (movement.user.isEmpty()) errors.append(QStringLiteral("User is required"));
    // Asked even for an empty id, so that an empty item gets both messages.
    if (!itemFound) itemFound = existsValue(QStringLiteral("items"), QStringLiteral("id"), jText(movement.itemUnit));
    if (!*itemFound) errors.append(QStringLiteral("Item unit not found"));
    return errors;
}

void StockMovementHelper::reportRefusal(const StockMovement& movement, const QStringList& problems) const
{
    reportValidationError(kTable, idText(movement.id), problems.join(QStringLiteral(", ")));
}

std::optional<StockMovement> StockMovementHelper::createStockMovement(const StockMovement& movement)
{
    const QStringList errors = validateStockMovement(movement);
    if (!errors.isEmpty()) {
        reportRefusal(movement, errors);
        return std::nullopt;
    }
    if (refusedValues(kTable, idText(movement.id), RecordValues::movement(movement, 1))) return std::nullopt;
    Json row = movement.toMap();
    stampWrite(row);
    return insertAndReread<StockMovement>(kTable, row);
}

StockMovement StockMovementHelper::recordStockMovement(const StockMovement& movement)
{
    Json row = movement.toMap();
    stampWrite(row);
    database().insert(kTable, row);
    StockMovement stored = StockMovement::fromMap(row);
    announce(kTable, idText(stored.id), RecordOp::Create);
    return stored;
}

std::optional<StockMovement> StockMovementHelper::findStockMovement(const QString& id) const
{
    const auto row = selectById(kTable, id);
    if (!row) return std::nullopt;
    return StockMovement::fromMap(*row);
}

std::vector<StockMovement> StockMovementHelper::findStockMovements(const Filter& filter, int offset) const
{
    // A document's movements share its time: the later written comes first among them,
    // so that a page boundary never splits them differently from one read to the next.
    return toRecords<StockMovement>(selectRows(
        kTable, filter, Page{.limit = kPageSize, .offset = offset, .orderBy = SqlText("createdAt DESC, rowid DESC")}));
}

long long StockMovementHelper::countStockMovements(const Filter& filter) const
{
    return countRows(kTable, filter);
}

// --- the stock ledger and audit screens ---------------------------------------------

bool StockAuditRow::drifts() const
{
    // 10.01 − 10 is 0.00999…: a hair below the threshold still counts as reaching it.
    return std::abs(difference()) >= kDriftThreshold - 1e-9;
}

ListPage<StockMovement> StockMovementHelper::ledgerPage(const StockLedgerQuery& query) const
{
    static const ListShape shape{.searched = {likeOn("reference"), likeOn("notes")}, .dateColumn = SqlText("createdAt")};
    Filter direction;
    if (query.direction == StockLedgerQuery::Direction::In) direction = Filter("type = ?", {jText(QStringLiteral("IN"))});
    if (query.direction == StockLedgerQuery::Direction::Out) direction = Filter("type = ?", {jText(QStringLiteral("OUT"))});
    ListSql sql = listSql(shape, query.list, direction);
    // The ledger reads by the date it shows (idx_stock_movements_type_createdAt serves a
    // direction with a range); a document's movements share their time, and the id, which
    // grows as they are written, keeps them in one order from page to page.
    sql.page.orderBy = SqlText("createdAt DESC, id DESC");
    return {toRecords<StockMovement>(selectRows(kTable, sql.filter, sql.page)), countRows(kTable, sql.filter)};
}

QHash<QString, StockMovementHelper::ItemLabel> StockMovementHelper::itemLabels(const QStringList& itemUnits) const
{
    QHash<QString, ItemLabel> labels;
    QStringList wanted = itemUnits;
    wanted.removeDuplicates();
    wanted.removeAll(QString());
    if (wanted.isEmpty()) return labels;
    const auto argsOf = [](const QStringList& ids) {
        std::vector<Json> args;
        for (const QString& id : ids) args.push_back(jText(id));
        return args;
    };
    const SqlText items = SqlText("SELECT id, name, nameEn FROM items WHERE id IN (") +
                          SqlText::placeholders(static_cast<int>(wanted.size())) + SqlText(")");
    for (const Json& row : database().query(items.text(), argsOf(wanted))) {
        const QString id = Read::lenientText(row, "id");
        labels.insert(id, ItemLabel{.name = Read::lenientText(row, "name"), .nameEn = Read::optionalText(row, "nameEn")});
        wanted.removeAll(id);
    }
    if (wanted.isEmpty()) return labels;
    const SqlText units = SqlText("SELECT u.id AS id, i.name AS name, i.nameEn AS nameEn, u.name AS unitName,"
                                  " u.nameEn AS unitNameEn FROM item_units u JOIN items i ON i.id = u.item"
                                  " WHERE u.id IN (") +
                          SqlText::placeholders(static_cast<int>(wanted.size())) + SqlText(")");
    for (const Json& row : database().query(units.text(), argsOf(wanted)))
        labels.insert(Read::lenientText(row, "id"), ItemLabel{.name = Read::lenientText(row, "name"),
                                                              .nameEn = Read::optionalText(row, "nameEn"),
                                                              .unitName = Read::lenientText(row, "unitName"),
                                                              .unitNameEn = Read::optionalText(row, "unitNameEn")});
    return labels;
}

std::vector<StockAuditRow> StockMovementHelper::auditStock() const
{
    // Summed per itemUnit value first (the itemUnit index gives the groups in order), then
    // each value is matched once: an item id as it is, else an item-unit id through its
    // item and factor. Every item stands once with no sum, so that one without movements
    // has its row. The sums lead the join (CROSS JOIN keeps that order) and find their
    // item by its key; led by the items, each would scan the sums. No movement is left
    // out, whatever its type, date or sync state.
    static const SqlText sql(
        "WITH per_value AS ("
        "  SELECT itemUnit AS value, SUM(CASE WHEN type = 'IN' THEN quantity ELSE -quantity END) AS net"
        "  FROM stock_movements GROUP BY itemUnit)"
        " SELECT i.id AS id, i.name AS name, i.nameEn AS nameEn, i.qty AS expected,"
        "  COALESCE(SUM(x.net), 0) AS computed"
        " FROM ("
        "  SELECT id AS itemId, NULL AS net FROM items"
        "  UNION ALL"
        "  SELECT it.id, v.net FROM per_value v JOIN items it ON it.id = v.value"
        "  UNION ALL"
        "  SELECT u.item, CASE WHEN u.qty > 0 THEN v.net * u.qty ELSE v.net END"
        "  FROM per_value v JOIN item_units u ON u.id = v.value"
        "  WHERE NOT EXISTS (SELECT 1 FROM items WHERE id = v.value)"
        " ) x CROSS JOIN items i ON i.id = x.itemId"
        " GROUP BY i.id"
        " ORDER BY i.name, i.id");
    std::vector<StockAuditRow> rows;
    for (const Json& row : database().query(sql.text())) {
        rows.push_back(StockAuditRow{.itemId = Read::lenientText(row, "id"),
                                     .name = Read::lenientText(row, "name"),
                                     .nameEn = Read::optionalText(row, "nameEn"),
                                     .expected = Read::lenientReal(row, "expected"),
                                     .computed = Read::lenientReal(row, "computed")});
    }
    return rows;
}

}  // namespace korval

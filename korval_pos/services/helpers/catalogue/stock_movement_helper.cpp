#include "korval_pos/services/helpers/catalogue/stock_movement_helper.h"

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
    // A quantity that is not a number is not refused here; SQLite stores it as NULL,
    // which the column's NOT NULL turns into an error for the caller.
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
    Json row = movement.toMap();
    stampWrite(row);
    return insertAndReread<StockMovement>(kTable, row, &DatabaseListener::onStockMovementCreated);
}

StockMovement StockMovementHelper::recordStockMovement(const StockMovement& movement)
{
    Json row = movement.toMap();
    stampWrite(row);
    database().insert(kTable, row);
    StockMovement stored = StockMovement::fromMap(row);
    if (DatabaseListener* l = listener()) DatabaseListener::fire(l->onStockMovementCreated, stored);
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

}  // namespace korval

#include "korval_pos/services/helpers/catalogue/stock_movement_helper.h"

#include "korval_shared/models/item.h"

namespace korval {

namespace {
const QString kTable = QStringLiteral("stock_movements");
}

StockMovementHelper::StockMovementHelper(SqliteDatabase& database, DatabaseService& service)
    : DataAccessHelper(database, &service)
{
}

QStringList StockMovementHelper::validateStockMovement(const StockMovement& movement) const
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
    if (!existsValue(QStringLiteral("items"), QStringLiteral("id"), jText(movement.itemUnit)))
        errors.append(QStringLiteral("Item unit not found"));
    return errors;
}

std::optional<StockMovement> StockMovementHelper::createStockMovement(const StockMovement& movement)
{
    const QStringList errors = validateStockMovement(movement);
    if (!errors.isEmpty()) {
        reportValidationError(kTable, idText(movement.id), errors.join(QStringLiteral(", ")));
        return std::nullopt;
    }
    Json row = movement.toMap();
    stampWrite(row);
    return insertAndReread<StockMovement>(kTable, row, &DatabaseListener::onStockMovementCreated);
}

std::optional<StockMovement> StockMovementHelper::moveStock(const StockMovement& movement, double unitFactor)
{
    StockMovement primary = movement;
    primary.quantity = movement.quantity * unitFactor;

    SqliteDatabase::Transaction tx(database());
    std::optional<StockMovement> stored = createStockMovement(primary);
    if (!stored) return std::nullopt;
    const double change = primary.type == QLatin1String("IN") ? primary.quantity : -primary.quantity;
    // A stock never counted (NULL) starts from zero instead of staying unknown.
    database().execute(QStringLiteral("UPDATE items SET qty = COALESCE(qty, 0) + ? WHERE id = ?"),
                       {change, jText(primary.itemUnit)});
    if (const auto row = selectById(QStringLiteral("items"), primary.itemUnit)) {
        if (DatabaseListener* l = listener()) l->notifyStockChanged(Item::fromMap(*row), change);
    }
    tx.commit();
    return stored;
}

void StockMovementHelper::undoMovement(const Json& movementId, const QString& itemId, double change)
{
    database().execute(QStringLiteral("UPDATE items SET qty = COALESCE(qty, 0) + ? WHERE id = ?"),
                       {change, jText(itemId)});
    database().remove(kTable, QStringLiteral("id = ?"), {movementId});
    if (const auto item = selectById(QStringLiteral("items"), itemId)) {
        if (DatabaseListener* l = listener()) l->notifyStockChanged(Item::fromMap(*item), change);
    }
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

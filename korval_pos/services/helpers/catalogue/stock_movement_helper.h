#pragma once
// Table "stock_movements": the journal of every stock change. Movements are created and
// read, never updated; only a document the cloud deletes takes its movements with it.
#include "korval_pos/services/helpers/data_access_helper.h"
#include "korval_shared/models/stock_movement.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace korval {

class StockMovementHelper : public DataAccessHelper {
public:
    static constexpr int kPageSize = 25;

    StockMovementHelper(SqliteDatabase& database, DatabaseService& service);

    // Records the movement only; the caller has changed the stock. A refused movement is
    // reported as a validation error and gives none; nothing is written then. The stored
    // movement is announced (queued for upload) and returned as re-read.
    std::optional<StockMovement> createStockMovement(const StockMovement& movement);

    // The stock change and its movement together, in one transaction: `movement.quantity`
    // is counted in a sale unit whose conversion factor is `unitFactor`; the item's stock
    // goes up ("IN") or down ("OUT") by quantity × factor, in primary units, and the
    // movement records that amount. The stock change is announced after the movement
    // (onStockChanged, so the low-stock check runs once this commits). A refused movement
    // changes nothing and gives none.
    std::optional<StockMovement> moveStock(const StockMovement& movement, double unitFactor = 1);
    // Undoes a movement of a document the cloud deleted, inside the caller's
    // transaction: the item's stock changes by `change`, the movement row goes, and the
    // change is announced as moveStock announces it.
    void undoMovement(const Json& movementId, const QString& itemId, double change);

    std::optional<StockMovement> findStockMovement(const QString& id) const;
    // At most 25 movements from the offset, newest first ("createdAt DESC").
    std::vector<StockMovement> findStockMovements(const Filter& filter, int offset) const;
    long long countStockMovements(const Filter& filter) const;

    // Every problem of the movement, in a fixed order; empty when it may be stored.
    QStringList validateStockMovement(const StockMovement& movement) const;
};

}  // namespace korval

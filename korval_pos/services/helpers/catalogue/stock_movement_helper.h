#pragma once
// Table "stock_movements": the journal of every stock change. Movements are created and
// read, never updated; only a document the cloud deletes takes its movements with it.
// The stock itself moves through the StockLedger, which records its movements here.
#include "korval_pos/services/helpers/data_access_helper.h"
#include "korval_shared/models/stock_movement.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace korval {

class StockMovementHelper : public DataAccessHelper {
public:
    static constexpr int kPageSize = 25;

    StockMovementHelper(SqliteDatabase& database, DatabaseListener* listener);

    // Records the movement only; the caller has changed the stock. A refused movement is
    // reported as a validation error and gives none; nothing is written then. The stored
    // movement is announced (queued for upload) and returned as re-read.
    std::optional<StockMovement> createStockMovement(const StockMovement& movement);
    // Records a movement that passed validateStockMovement on the caller's transaction
    // and announces it; returns it as written.
    StockMovement recordStockMovement(const StockMovement& movement);
    // Reports a refused movement's problems as one validation error.
    void reportRefusal(const StockMovement& movement, const QStringList& problems) const;

    std::optional<StockMovement> findStockMovement(const QString& id) const;
    // At most 25 movements from the offset, newest first ("createdAt DESC").
    std::vector<StockMovement> findStockMovements(const Filter& filter, int offset) const;
    long long countStockMovements(const Filter& filter) const;

    // Every problem of the movement, in a fixed order; empty when it may be stored. Whether
    // its item exists is read unless the caller knows (`itemFound`).
    QStringList validateStockMovement(const StockMovement& movement, std::optional<bool> itemFound = std::nullopt) const;
};

}  // namespace korval

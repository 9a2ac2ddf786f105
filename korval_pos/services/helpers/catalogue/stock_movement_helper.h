#pragma once
// Table "stock_movements": the journal of every stock change. Movements are created and
// read, never updated; only a document the cloud deletes takes its movements with it.
// The stock itself moves through the StockLedger, which records its movements here.
#include "korval_pos/services/helpers/data_access_helper.h"
#include "korval_shared/models/stock_movement.h"
#include "korval_shared/utils/list_query.h"

#include <QHash>
#include <QStringList>

#include <optional>
#include <vector>

namespace korval {

// What the ledger screen asks: the search (reference or notes, literal), the range of
// days (its whole last day included) and the page of its ListQuery, and a direction.
struct StockLedgerQuery {
    enum class Direction { All, In, Out };
    ListQuery list;
    Direction direction = Direction::All;
};

// One item of the stock audit: its stored stock against the stock its movements add up to.
struct StockAuditRow {
    static constexpr double kDriftThreshold = 0.01;

    QString itemId;
    QString name;
    std::optional<QString> nameEn;
    double expected = 0;  // items.qty, in primary units
    double computed = 0;  // "IN" added, every other type taken off, in primary units

    double difference() const { return expected - computed; }
    // |difference| of at least 0.01; the threshold itself drifts, whatever the binary
    // representation of the two figures.
    bool drifts() const;
};

class StockMovementHelper : public DataAccessHelper {
public:
    static constexpr int kPageSize = 25;

    StockMovementHelper(SqliteDatabase& database, DatabaseListener* listener);

    // Reports a refused movement's problems as one validation error.
    void reportRefusal(const StockMovement& movement, const QStringList& problems) const;

    std::optional<StockMovement> findStockMovement(const QString& id) const;
    // At most 25 movements from the offset, newest first ("createdAt DESC").
    std::vector<StockMovement> findStockMovements(const Filter& filter, int offset) const;
    long long countStockMovements(const Filter& filter) const;

    // --- the stock ledger and audit screens -----------------------------------------
    // One page of the ledger, newest first (by date, then id), with the number of all
    // movements that match.
    ListPage<StockMovement> ledgerPage(const StockLedgerQuery& query) const;
    // What the ledger shows for the given itemUnit values: an item's name for an item id;
    // for an item-unit id (as production records), its item's name followed by the
    // unit's. Values that are neither are absent.
    struct ItemLabel {
        QString name;
        std::optional<QString> nameEn;
        QString unitName;  // empty for an item id
        std::optional<QString> unitNameEn;
    };
    QHash<QString, ItemLabel> itemLabels(const QStringList& itemUnits) const;
    // Every item (goods, services, add-ons) by name, with the sum of its movements, in one
    // grouped query. A movement whose itemUnit is an item-unit id counts for that unit's
    // item, times the unit's factor (a factor that is not above 0 counts 1).
    std::vector<StockAuditRow> auditStock() const;

    // Every problem of the movement, in a fixed order; empty when it may be stored. Whether
    // its item exists is read unless the caller knows (`itemFound`).
    QStringList validateStockMovement(const StockMovement& movement, std::optional<bool> itemFound = std::nullopt) const;

private:
    // A movement only records a change of stock: it is written by the flows that change
    // it, on their transaction and under the right they checked (a stock move by hand,
    // a document), never on its own.
    friend class StockLedger;
    friend class PurchaseHelper;
    friend struct StockMovementRawWrites;  // its own tests

    // Records the movement only; the caller has changed the stock. A refused movement is
    // reported as a validation error and gives none; nothing is written then. The stored
    // movement is announced (queued for upload) and returned as re-read.
    std::optional<StockMovement> createStockMovement(const StockMovement& movement);
    // Records a movement that passed validateStockMovement on the caller's transaction
    // and announces it; returns it as written.
    StockMovement recordStockMovement(const StockMovement& movement);
};

}  // namespace korval

#pragma once
// Stock in primary units. An item counts its stock ("items.qty") in its primary unit;
// each of its sale units holds a number of primary units, its factor ("item_units.qty").
// Sales, purchases, returns (and production and the item form after them) convert and
// move stock here, so that one rule decides what a unit is worth: the primary unit and a
// unit that is not stored count 1, and a factor that is not a positive number is refused
// before anything is written.
#include "korval_pos/services/helpers/data_access_helper.h"
#include "korval_pos/services/outcome.h"
#include "korval_shared/models/item.h"
#include "korval_shared/models/stock_movement.h"

#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace korval {

class StockMovementHelper;
struct User;

class StockLedger : public DataAccessHelper {
public:
    // A unit factor or a stock that is not a usable number: the document that needs it
    // cannot be stored.
    class Refused : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    StockLedger(SqliteDatabase& database, DatabaseListener* listener, StockMovementHelper& movements);

    // The item's primary unit; none for a missing item or an empty unit.
    std::optional<QString> primaryUnitId(const QString& itemId) const;
    // Primary units in one `unitId` of the item: 1 for the primary unit and for a unit
    // that is not stored. Throws Refused for a factor that is not a positive number.
    double unitFactor(const QString& itemId, const QString& unitId) const;

    // A document line's item and unit as the stock sees them.
    struct Holding {
        bool itemFound = false;
        std::optional<QString> primaryUnit;  // none: missing item or an empty unit
        Json stock;                          // the stored "qty", as stored
        double factor = 1;                   // primary units in the line's unit
    };
    // For each (item id, unit id), in order; two reads however many lines. A line
    // whose item has no primary unit gets factor 1. Throws Refused for a factor that is
    // not a positive number.
    std::vector<Holding> holdings(const std::vector<std::pair<QString, QString>>& itemUnits) const;
    // The stored stock as a number; throws Refused for one that is not (NULL, words).
    static double stockOf(const Holding& holding);

    // A movement counted in a unit of `unitFactor` primary units.
    struct Move {
        StockMovement movement;
        double unitFactor = 1;
    };
    // The stock change and its movement together: the item's stock goes up ("IN") or
    // down ("OUT") by quantity × factor (a stock never counted starts from 0) and the
    // movement records that amount. The movement is announced (queued for upload), then
    // the stock change (onStockChanged, so the low-stock check runs once this commits).
    // A refused movement is reported as a validation error and changes nothing:
    // MissingRole unless the acting user holds "inventoryManage" (stock moved by hand);
    // an item-unit id where the item's id belongs gives ItemUnitGivenForItem, any other
    // problem StockMovementInvalid.
    Outcome<StockMovement> moveStock(const User& actor, const StockMovement& movement, double unitFactor = 1);

    // The item's stock changed by `change` primary units, without a movement; the item's
    // id and stock as stored after it (what its announcement carries), or none for a
    // missing item. Announce it with announceStockChange once whatever goes with it is
    // written.
    std::optional<Item> changeStock(const QString& itemId, double change);
    void announceStockChange(const Item& item, double change) const;

    // Undoes a movement of a document the cloud deleted, inside the caller's
    // transaction: the item's stock changes by `change`, the movement row goes, and the
    // change is announced as moveStock announces it.
    void undoMovement(const Json& movementId, const QString& itemId, double change);

private:
    // The documents that move stock as a step of their own checked write.
    friend class ItemCatalogueWriter;
    friend class ProductionHelper;
    friend class SalesHelper;

    Outcome<StockMovement> move(const StockMovement& movement, double unitFactor = 1);
    // Several moves of one document in one transaction (a savepoint in the caller's),
    // each as moveStock, results in order.
    std::vector<Outcome<StockMovement>> moveStocks(const std::vector<Move>& moves);
    // The same inside the caller's transaction, without a savepoint of its own: for a
    // document that is rolled back whole when any of its writes fails.
    std::vector<Outcome<StockMovement>> moveStocksInTxn(const std::vector<Move>& moves,
                                                        SqliteDatabase::Transaction& transaction);

    StockMovementHelper& m_movements;
};

}  // namespace korval

#pragma once
// Production runs: a batch of a production item made from its current bill. The
// materials leave stock, the product enters at a new average purchase price and one
// balanced journal entry carries the cost; all of it, with the counters, balances and
// upload-queue rows, in one transaction or nothing.
#include "korval_pos/services/helpers/data_access_helper.h"
#include "korval_pos/services/helpers/production/bom_helper.h"
#include "korval_pos/services/outcome.h"
#include "korval_shared/models/bom.h"
#include "korval_shared/models/device.h"
#include "korval_shared/models/item.h"

#include <QHash>

#include <vector>

namespace korval {

class DeviceHelper;
class DocumentCounters;
class ItemHelper;
class JournalEntryHelper;
class Ledger;
class StockLedger;
struct User;

// What one unit of a product costs: its materials by their purchase prices, and the
// labour, machine time and overhead of its bill at the device's rates.
struct ProductionCost {
    double materials = 0;
    double labour = 0;
    double machine = 0;
    double overhead = 0;
    double unitCost() const { return materials + labour + machine + overhead; }
};

// One bill line as costed: a missing material is named by its item id and costs 0,
// as does a material without units ("?" as its unit).
struct ProductionCostLine {
    QString name;
    double qty = 0;
    QString unitName;
    double unitPrice = 0;
    double lineCost = 0;
    bool materialFound = false;
};

// What a run wrote.
struct ProductionRun {
    QString runId;             // "PROD-" + item id + "-" + milliseconds since 1970
    double producedQty = 0;    // in the product's primary units
    double unitCost = 0;       // per unit of the product's main unit
    double newPurchasePrice = 0;
    QString journalEntryId;
    QString journalSerialNo;
};

// A material a run would take more of than is in stock, in its primary units.
struct MaterialShortage {
    QString itemId;
    QString name;
    std::optional<QString> nameEn;
    double inStock = 0;
    double needed = 0;
    double belowZero() const { return needed - inStock; }
};

class ProductionHelper : public DataAccessHelper {
public:
    ProductionHelper(SqliteDatabase& database, DatabaseListener* listener, Ledger& ledger, DocumentCounters& counters,
                     StockLedger& stock, JournalEntryHelper& journal, ItemHelper& items, BomHelper& boms,
                     DeviceHelper& devices);

    // Material cost of one unit by the item's current bill; 0 without one.
    double calculateProductionCost(const QString& itemId) const;
    // The whole cost of one unit, as a run posts it (no bill: all 0).
    ProductionCost unitCost(const QString& itemId) const;
    // The same for a bill as given (the editor's unsaved one).
    ProductionCost unitCostOf(const BOM& bom) const;
    // For the lines list: each line's cost, in order, in a fixed number of queries.
    std::vector<ProductionCost> unitCosts(const std::vector<ProductionLine>& lines) const;
    std::vector<ProductionCostLine> costBreakdown(const BOM& bom) const;

    // One batch of `qty` main units of `product`, by `actor` (needs "inventoryManage";
    // with "sellIntoMinus" the stock check is skipped). Refusals write nothing: the
    // production codes, MissingRole, DateInClosedPeriod while today lies in a closed
    // financial period, or DocumentNotPosted with the detail when the store could not
    // post it whole.
    Outcome<ProductionRun> postProduceN(const User& actor, const Item& product, double qty);
    // The materials a batch of qty would take below zero, in the bill's order (a material
    // on several lines counted once, all its lines together); none for an item without a
    // bill. Lines whose material or unit is missing are left to the run's own refusals.
    std::vector<MaterialShortage> shortagesFor(const Item& product, double qty) const;

private:
    // `base`, or when a run in the same millisecond took it, base + "-2", "-3", ...
    QString uniqueRunId(const QString& base) const;
    // The bills' materials with their units, by id; reads a fixed number of queries.
    QHash<QString, Item> materialsOf(const std::vector<const BOM*>& bills) const;
    ProductionCost costWith(const BOM& bom, const QHash<QString, Item>& materials,
                            const std::optional<Device>& device) const;

    Ledger& m_ledger;
    DocumentCounters& m_counters;
    StockLedger& m_stock;
    JournalEntryHelper& m_journal;
    ItemHelper& m_items;
    BomHelper& m_boms;
    DeviceHelper& m_devices;
};

}  // namespace korval

#pragma once
// The item form's save: the item, its sale units, the units taken off it and the stock
// movement that brings its stock to the figure typed, in one transaction. Checked
// first, before anything is written: the acting user manages the inventory, no other
// item has the name, and no barcode is used twice on the form or by another item.
//
// The stock is never written directly: a new item starts at 0 and gets one "IN"
// movement ("Opening stock") of the figure typed; an edit records the typed figure
// minus the one the form opened with ("Stock adjustment"), so sales made meanwhile stay
// counted.
#include "korval_pos/services/outcome.h"
#include "korval_shared/models/category.h"
#include "korval_shared/models/item.h"
#include "korval_shared/models/unit.h"
#include "korval_shared/models/user.h"

#include <QStringList>

#include <vector>

namespace korval {

class CategoryHelper;
class DeviceHelper;
class ItemHelper;
class SqliteDatabase;
class StockLedger;
class UnitHelper;

struct ItemSave {
    // The item's own fields; `id` set when editing. Its `unit` and `qty` are not read.
    Item item;
    // The sale units in the form's order, each with its id (new ones with a new id).
    std::vector<ItemUnit> units;
    // The id of the primary one among `units`.
    QString primaryUnitId;
    // Units of this item removed on the form.
    QStringList removedUnitIds;
    // The stock figure typed, and the one the form opened with (0 when adding).
    double stock = 0;
    double openedStock = 0;
};

// What the item form offers and, when editing, the item as stored now.
struct ItemFormData {
    std::vector<Category> categories;  // every category but the services' and add-ons'
    std::vector<Unit> units;           // every unit of measure
    std::optional<Item> item;          // with its units in stored order
    double shopTaxPerc = 0;            // the stored device record's, 0 without one
    bool shopStored = false;           // a device record is stored
};

class ItemCatalogueWriter {
public:
    static constexpr const char* kOpeningStock = "Opening stock";
    static constexpr const char* kStockAdjustment = "Stock adjustment";

    ItemCatalogueWriter(SqliteDatabase& database, ItemHelper& items, CategoryHelper& categories, UnitHelper& units,
                        StockLedger& stock, DeviceHelper& devices);

    // The stored item with its units. Refusals: MissingRole, the value rules' reasons
    // (names, tax, unit factors and prices, stock figures), RecordMissing (the edited
    // item is gone), ItemNameTaken, SerialNumberTaken {code}; on the way, a removed
    // unit's refusal (ItemUnitInDocuments), the stock movement's refusal, or
    // DocumentNotPosted {detail} for a row that was not stored. Each writes nothing.
    // Database errors throw and write nothing either.
    Outcome<Item> save(const User& actor, const ItemSave& request);

    // Throws when a read fails. An edited item that is gone comes back as none.
    ItemFormData formData(const std::optional<QString>& itemId) const;

    // A new barcode no stored unit uses.
    QString newBarcode() const;

private:
    std::optional<Refusals> refusal(const User& actor, const ItemSave& request) const;
    // None when the stock change (if any) was recorded; else why it was refused.
    std::optional<Refusals> recordStockChange(const User& actor, const Item& stored, const ItemSave& request);

    SqliteDatabase& m_database;
    ItemHelper& m_items;
    CategoryHelper& m_categories;
    UnitHelper& m_units;
    StockLedger& m_stock;
    DeviceHelper& m_devices;
};

}  // namespace korval

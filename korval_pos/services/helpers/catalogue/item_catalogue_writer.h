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

#include <QSet>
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

    // --- scale units (plu_codes.h holds the PLU rules) ----------------------------
    // The goods (type "item") that have a scale unit, by Arabic name, each with all its
    // units: two queries whatever the size of the catalogue, reading only those goods.
    // Of an item only what the scale screen shows and sends is read (id, names, type,
    // primary unit, category): the records are not for saving whole. Throws when a read
    // fails.
    std::vector<Item> scaleGoods() const;
    // The PLU code of every unit of every good that holds one, as stored: what a code
    // is checked against, scale unit or not. Throws when a read fails.
    QStringList storedPluCodes() const;
    // The next free PLU code over the units of every item, five digits ("00013");
    // NoFreePluCode when none is left.
    Outcome<QString> nextFreePluCode() const;
    // Writes what the scale products screen edits of a stored unit: the scale flag, the
    // PLU code, the scale unit and the price; the row's other columns stay as stored.
    // Switched off, the unit loses its code; switched on without one, it gets the next
    // free code; an empty code on a scale unit clears it. A code that changed is stored
    // in its five-digit form. Refused: MissingRole, the price's value rule,
    // PluCodeOutOfRange, PluCodeTaken {code, item}, NoFreePluCode, and SaveFailed
    // {detail} when the unit is gone, the write fails or does not read back as made.
    // Each writes nothing.
    Outcome<ItemUnit> saveScaleUnit(const User& actor, const ItemUnit& unit);
    // Makes the given stored units scale units, in the order given, each with its
    // `scaleUnit`; a unit without a code gets the next free one, one that has one keeps
    // it. All or nothing; the refusals of saveScaleUnit.
    Outcome<std::vector<ItemUnit>> addScaleUnits(const User& actor, const std::vector<ItemUnit>& units);

private:
    // The code a unit is to store: the stored one when it is unchanged (kept as it is,
    // even when it breaks the rules), else the given one in its five-digit form, which
    // no other unit may hold. None for no code.
    Outcome<std::optional<QString>> pluCodeToStore(const std::optional<QString>& given,
                                                   const std::optional<ItemUnit>& stored) const;
    QSet<int> takenPluNumbers() const;
    // The unit written and read back with the scale fields as given; SaveFailed otherwise.
    Outcome<ItemUnit> writeScaleUnit(const ItemUnit& unit);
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

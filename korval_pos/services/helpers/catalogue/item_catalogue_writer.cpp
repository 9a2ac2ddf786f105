/*
 * Saves an item together with its sale units and stock change, and separately maintains the scale
 * fields and PLU codes of units. Each save opens a transaction, checks, writes through the item
 * helper and commits at the end, so a refusal returned on the way leaves nothing behind. Stock is
 * not written with the item: a difference on the form becomes a movement in the stock ledger. PLU
 * codes are compared as numbers across all units, and the form and the scale screen share one
 * routine for deciding which code to store. Scale saves also turn database exceptions into
 * refusals.
 */
#include "korval_pos/services/helpers/catalogue/item_catalogue_writer.h"

#include "korval_pos/services/helpers/access/role_check.h"
#include "korval_pos/services/helpers/catalogue/item_barcode.h"
#include "korval_pos/services/helpers/catalogue/category_helper.h"
#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/services/helpers/catalogue/plu_codes.h"
#include "korval_pos/services/helpers/catalogue/unit_helper.h"
#include "korval_pos/services/helpers/catalogue/stock_ledger.h"
#include "korval_pos/services/helpers/devices/device_helper.h"
#include "korval_pos/services/helpers/record_values.h"
#include "korval_pos/services/helpers/value_rules.h"
#include "korval_pos/services/sqlite_database.h"
#include "korval_shared/utils/json.h"
#include "korval_shared/utils/log.h"

#include <QSet>

#include <exception>

#include <cmath>

namespace korval {

namespace {

// Blank text becomes no unit at all. The check and the scale saves both use this, so what was
// checked is what gets stored.
std::optional<QString> itemWriterScaleUnitText(const std::optional<QString>& given)
{
    if (!given || given->trimmed().isEmpty()) return std::nullopt;
    return given->trimmed();
}

// The scale file knows these units only.
std::optional<Refusal> itemWriterRefusedScaleUnit(const std::optional<QString>& given)
{
    const std::optional<QString> unit = itemWriterScaleUnitText(given);
    if (!unit || *unit == QLatin1String("kg") || *unit == QLatin1String("g") || *unit == QLatin1String("piece"))
        return std::nullopt;
    // The refused text is cut to 40 characters, since it goes into the refusal and could be of any
    // length.
    return Refusal{RefusalCode::ScaleUnitInvalid, {unit->left(40)}};
}

const QStringList kCatalogueRights{QStringLiteral("inventoryManage")};

// Form figures have at most a few decimals; the difference of two of them should not
// carry binary noise into the ledger.
double rounded(double value) { return std::round(value * 1e6) / 1e6; }

Item trimmedItem(const ItemSave& request)
{
    // The name is trimmed as refusal() trims it for the duplicate check, so the name tested is the
    // name written.
    Item item = request.item;
    item.name = item.name.trimmed();
    if (item.nameEn) item.nameEn = item.nameEn->trimmed();
    return item;
}

}  // namespace

ItemCatalogueWriter::ItemCatalogueWriter(SqliteDatabase& database, ItemHelper& items, CategoryHelper& categories,
                                         UnitHelper& units, StockLedger& stock, DeviceHelper& devices)
    : m_database(database), m_items(items), m_categories(categories), m_units(units), m_stock(stock), m_devices(devices)
{
}

ItemFormData ItemCatalogueWriter::formData(const std::optional<QString>& itemId) const
{
    ItemFormData data;
    data.categories = m_categories.findSellCategories();
    data.units = m_units.findUnits(Filter{});
    if (itemId && !itemId->isEmpty()) data.item = m_items.findItemById(*itemId);
    // shopStored tells the form whether the tax rate was really read from a device record or is
    // just a default.
    if (const std::optional<Device> shop = m_devices.getDevice()) {
        data.shopTaxPerc = shop->taxPerc;
        data.shopStored = true;
    }
    return data;
}

QString ItemCatalogueWriter::newBarcode() const
{
    const ItemHelper& items = m_items;
    return generateBarcode([&items](const QString& code) { return items.serialNoExists(code); });
}

// Checks in a fixed order (role, values, item still there, name, barcodes) and stops at the first
// step that refuses. It writes nothing; save() runs it inside its own transaction, so the answer
// fits the rows about to be changed.
std::optional<Refusals> ItemCatalogueWriter::refusal(const User& actor, const ItemSave& request) const
{
    if (auto missing = missingRole(actor, kCatalogueRights)) return Refusals{*missing};
    if (const WriteProblems values = RecordValues::itemSave(request); !values.empty()) return values.refusals();
    const ItemHelper& items = m_items;
    const QString itemId = idText(request.item.id);
    if (!itemId.isEmpty() && !items.findItemById(itemId)) return Refusals{{RefusalCode::RecordMissing}};
    const QString name = request.item.name.trimmed();
    if (items.itemExists(name, itemId)) return Refusals{{RefusalCode::ItemNameTaken, {name}}};
    // Codes seen so far on this form. The table query leaves out this item's own units, so a code
    // may move between its cards, but for that reason it cannot see a code typed twice on the
    // form; this set does.
    QSet<QString> onForm;
    for (const ItemUnit& unit : request.units) {
        const QString code = unit.serialNo.trimmed();
        if (code.isEmpty()) continue;  // several units may have no barcode
        const bool clash = onForm.contains(code) ||
                           !items.findItemUnits(Filter{"serialNo = ? AND item != ?", {jText(code), jText(itemId)}}).empty();
        if (clash) return Refusals{{RefusalCode::SerialNumberTaken, {code}}};
        onForm.insert(code);
    }
    return std::nullopt;
}

Outcome<Item> ItemCatalogueWriter::save(const User& actor, const ItemSave& request)
{
    // Opened before the checks, so that they and the writes below belong to one step.
    SqliteDatabase::Transaction tx(m_database);
    if (auto refused = refusal(actor, request)) return *refused;
    ItemHelper& items = m_items;

    Item item = trimmedItem(request);
    item.type = QStringLiteral("item");
    // The request's primary unit replaces whatever unit the given item names. recordStockChange()
    // looks for the same id to find the purchase price.
    item.unit = request.primaryUnitId;
    item.qty = 0;  // a new item starts empty; an update never writes the stock
    const bool editing = item.id.has_value() && !item.id->isEmpty();
    // Every refusal below returns before the commit: the transaction takes it all back.
    const auto notPosted = [](const char* detail) {
        return Refusal{RefusalCode::DocumentNotPosted, {QString::fromLatin1(detail)}};
    };
    const std::optional<Item> stored = editing ? items.updateItem(item) : items.createItem(item);
    if (!stored || !stored->id) return notPosted("the item was not stored");
    const QString itemId = *stored->id;

    // Removed units go first, so that a barcode moved from a removed card to a new one
    // is free again.
    for (const QString& removedId : request.removedUnitIds) {
        const auto unit = items.findItemUnit(removedId);
        // An id that is already gone or belongs to another item is skipped without refusing the
        // save.
        if (!unit || unit->item != itemId) continue;  // only this item's own units
        const Outcome<int> removed = items.deleteItemUnit(actor, removedId);
        if (!removed) return removed.refusals();
    }
    for (ItemUnit unit : request.units) {
        unit.item = itemId;
        unit.serialNo = unit.serialNo.trimmed();
        // Whether the unit is stored decides between update and create, not whether it has an id:
        // a new card may arrive with an id no row has yet.
        const auto before = unit.id ? items.findItemUnit(*unit.id) : std::nullopt;
        if (before && before->item != itemId) return notPosted("a unit id of another item");
        // The scale unit has no control on the form; the scale screen's choice stays.
        if (before && !unit.scaleUnit) unit.scaleUnit = before->scaleUnit;
        // A unit stored before the rule keeps its scale unit until someone changes it.
        if (!before || unit.scaleUnit != before->scaleUnit)
            if (auto refused = itemWriterRefusedScaleUnit(unit.scaleUnit)) return *refused;
        // Units written before this one are stored already: a code used twice on the
        // form is refused as held by the first.
        if (unit.isScaleItem) {
            // Passing the stored unit lets an unchanged code through as it is, and keeps the unit
            // from clashing with itself.
            const Outcome<std::optional<QString>> code = pluCodeToStore(unit.pluCode, before);
            if (!code) return code.refusals();
            unit.pluCode = *code;
        }
        const std::optional<ItemUnit> written = before ? items.updateItemUnit(unit) : items.createItemUnit(unit);
        if (!written) return notPosted("a unit was not stored");
    }
    // Stock comes last because the movement needs the stored item's id and tax rate. A refused
    // movement takes the item and its units back too.
    if (auto refused = recordStockChange(actor, *stored, request)) return *refused;

    // Read again because units and stock were written after `stored` was returned.
    const std::optional<Item> result = items.findItemById(itemId);
    if (!result) return notPosted("the item was not stored");
    tx.commit();
    return *result;
}

std::optional<Refusals> ItemCatalogueWriter::recordStockChange(const User& actor, const Item& stored,
                                                               const ItemSave& request)
{
    const bool editing = request.item.id.has_value() && !request.item.id->isEmpty();
    // The difference is taken from the figure the form opened with, not from the current stock, so
    // sales made meanwhile are kept. Opened at 10 and saved at 7 gives -3, an OUT of 3, even if
    // the stock has since fallen to 8. Rounding turns 0.3 - 0.1, which is 0.19999999999999998,
    // into 0.2.
    const double change = rounded(editing ? request.stock - request.openedStock : request.stock);
    // No difference means no movement, and a new item with a negative figure gets none either.
    if (change == 0 || (!editing && change < 0)) return std::nullopt;

    // Stays 0 when no unit on the form carries the primary id. With 15 percent tax, a price of 115
    // becomes 115 * 100 / 115 = 100.
    double purchasePrice = 0;
    for (const ItemUnit& unit : request.units)
        if (unit.id && *unit.id == request.primaryUnitId) purchasePrice = unit.purchasePrice;
    // Purchase prices include the item's tax; movements are priced before it.
    if (stored.taxPerc > 0) purchasePrice = purchasePrice * 100 / (stored.taxPerc + 100);

    StockMovement movement;
    // The field receives the item's id, not a sale unit's: this movement is for the item as a
    // whole.
    movement.itemUnit = *stored.id;
    movement.type = change > 0 ? QStringLiteral("IN") : QStringLiteral("OUT");
    // The quantity is always positive; the direction is in the type alone.
    movement.quantity = std::abs(change);
    movement.priceAtTransaction = purchasePrice;
    movement.reference = QString::fromLatin1(editing ? kStockAdjustment : kOpeningStock);
    movement.user = idText(actor.id);
    const Outcome<StockMovement> moved = m_stock.move(movement);
    if (!moved) return moved.refusals();
    return std::nullopt;
}

// ---- scale units ----------------------------------------------------------------

namespace {

// What a scale write checks of the row it read back.
bool itemWriterScaleFieldsMatch(const ItemUnit& a, const ItemUnit& b)
{
    // An absent text equals an empty one, so a null read back as "" is no mismatch. Other fields
    // of the unit are not compared.
    return a.isScaleItem == b.isScaleItem && a.pluCode.value_or(QString()) == b.pluCode.value_or(QString()) &&
           a.scaleUnit.value_or(QString()) == b.scaleUnit.value_or(QString()) && a.price == b.price;
}

Refusal itemWriterSaveFailed(const QString& detail)
{
    logLine(QStringLiteral("[ItemCatalogueWriter] scale unit not saved: ") + detail);
    return Refusal{RefusalCode::SaveFailed, {detail}};
}

// A failing database (a full disk, a locked file) is a refused save, not a crash of the
// screen: the transaction has rolled back by the time this answers.
template <class T, class Write>
Outcome<T> itemWriterGuarded(Write write)
{
    // Refusals returned by the write pass through unchanged; only exceptions are turned into
    // SaveFailed.
    try {
        return write();
    } catch (const std::exception& e) {
        return itemWriterSaveFailed(QString::fromUtf8(e.what()));
    }
}


}  // namespace

// Finds the goods with at least one scale unit, then reads all units of those goods in a second
// query, ordinary units included. Goods stay in name order and their units in row order.
std::vector<Item> ItemCatalogueWriter::scaleGoods() const
{
    const Json goods = jText(QStringLiteral("item"));
    std::vector<Item> items;
    // Scale units are a few of a large catalogue: the goods are found through them, by
    // key ("+type" keeps SQLite from walking every good of the type instead).
    for (const Json& row : m_database.query(
             QStringLiteral("SELECT id, name, nameEn, type, unit, category FROM items WHERE id IN "
                            "(SELECT item FROM item_units WHERE isScaleItem = 1) AND +type = ? ORDER BY name ASC"),
             {goods}))
        items.push_back(Item::fromMap(row));
    if (items.empty()) return items;
    // Maps an item id to its position in the list, so each unit row finds its item without a
    // search. The list must not be reordered after this.
    QHash<QString, std::size_t> at;
    at.reserve(qsizetype(items.size()));
    for (std::size_t i = 0; i < items.size(); ++i) at.insert(idText(items[i].id), i);
    Json ids = Json::array();
    for (const Item& item : items) ids.push_back(jText(idText(item.id)));
    // The ids travel as one JSON array in a single parameter, so their number is not bound by
    // SQLite's limit on parameters.
    const std::vector<Json> units = m_database.query(
        QStringLiteral("SELECT * FROM item_units WHERE item IN (SELECT value FROM json_each(?)) ORDER BY rowid"),
        {Json(dumpJson(ids))});
    for (const Json& row : units) {
        ItemUnit unit = ItemUnit::fromMap(row);
        const auto it = at.constFind(unit.item);
        if (it != at.constEnd()) items[*it].units.push_back(std::move(unit));
    }
    return items;
}

QStringList ItemCatalogueWriter::storedPluCodes() const
{
    QStringList codes;
    // The comparison with '' drops both NULL and empty codes. CROSS JOIN makes SQLite keep the
    // written order: units first, then each unit's item by id.
    for (const Json& row : m_database.query(
             QStringLiteral("SELECT u.pluCode FROM item_units u CROSS JOIN items i ON i.id = u.item "
                            "WHERE u.pluCode > '' AND i.type = ?"),
             {jText(QStringLiteral("item"))})) {
        const Json& code = row["pluCode"];
        if (code.is_string()) codes << qs(code.get<std::string>());
    }
    return codes;
}

// Unlike storedPluCodes(), this covers units of items of any type, because a number must be free
// among all of them. A code that does not read as a number takes none.
QSet<int> ItemCatalogueWriter::takenPluNumbers() const
{
    QSet<int> taken;
    for (const Json& row : m_database.query(
             QStringLiteral("SELECT pluCode FROM item_units WHERE pluCode IS NOT NULL AND pluCode != ''"))) {
        const Json& code = row["pluCode"];
        if (!code.is_string()) continue;
        if (const std::optional<int> n = PluCodes::number(qs(code.get<std::string>()))) taken.insert(*n);
    }
    return taken;
}

Outcome<QString> ItemCatalogueWriter::nextFreePluCode() const
{
    // The number is only looked up, not reserved: write it in the same transaction, or another
    // save may take it.
    const std::optional<int> next = PluCodes::nextFree(takenPluNumbers());
    if (!next) return Refusal{RefusalCode::NoFreePluCode};
    return PluCodes::text(*next);
}

Outcome<std::optional<QString>> ItemCatalogueWriter::pluCodeToStore(const std::optional<QString>& given,
                                                                     const std::optional<ItemUnit>& stored) const
{
    const QString code = PluCodes::typed(given.value_or(QString()));
    // No code is a valid answer, distinct from a refusal.
    if (code.isEmpty()) return std::optional<QString>();
    // An unchanged code returns in its stored spelling and skips the range and duplicate checks,
    // so a unit with an older code can still be saved.
    if (stored && stored->pluCode && code == stored->pluCode->trimmed()) return stored->pluCode;
    const std::optional<int> n = PluCodes::number(code);
    if (!n) return Refusal{RefusalCode::PluCodeOutOfRange};
    // Any unit counts, whatever its item's type: a scale label finds a unit by its code.
    // "0042", "42" and "00042" are one number on the scale.
    const QString number = QString::number(*n);
    // Stripping leading zeros makes a stored "0042" equal to the number 42 written as "42". The
    // unit itself is excluded by id. The LEFT JOIN keeps units whose item row is gone, as their
    // codes are still taken.
    const auto holder = m_database.queryOne(
        QStringLiteral("SELECT items.name AS name, items.nameEn AS nameEn, item_units.name AS unitName "
                       "FROM item_units LEFT JOIN items ON items.id = item_units.item "
                       "WHERE item_units.id != ? AND item_units.pluCode IS NOT NULL "
                       "AND ltrim(item_units.pluCode, '0') = ? ORDER BY item_units.rowid LIMIT 1"),
        {jText(stored ? idText(stored->id) : QString()), jText(number)});
    if (holder) {
        Item owner;
        const auto text = [&](const char* key) {
            const Json& v = (*holder)[key];
            return v.is_string() ? std::optional<QString>(qs(v.get<std::string>())) : std::nullopt;
        };
        // The holder is named by its item, or by the unit when the item has no name to show.
        owner.name = text("name").value_or(text("unitName").value_or(QString()));
        owner.nameEn = text("nameEn");
        return Refusal{RefusalCode::PluCodeTaken, {PluCodes::text(*n), owner.displayName()}};
    }
    return std::optional<QString>(PluCodes::text(*n));
}

// Leaves the commit to the caller, so it must run inside the caller's transaction; a failed
// comparison then undoes the update.
Outcome<ItemUnit> ItemCatalogueWriter::writeScaleUnit(const ItemUnit& unit)
{
    const std::optional<ItemUnit> written = m_items.updateItemUnit(unit);
    if (!written) return itemWriterSaveFailed(QStringLiteral("the unit is gone: ") + idText(unit.id));
    if (!itemWriterScaleFieldsMatch(*written, unit))
        return itemWriterSaveFailed(QStringLiteral("the unit did not read back as written: ") + idText(unit.id));
    return *written;
}

Outcome<ItemUnit> ItemCatalogueWriter::saveScaleUnit(const User& actor, const ItemUnit& given)
{
    if (auto missing = missingRole(actor, kCatalogueRights)) return *missing;
    if (auto refused = itemWriterRefusedScaleUnit(given.scaleUnit)) return *refused;
    return itemWriterGuarded<ItemUnit>([&]() -> Outcome<ItemUnit> {
        SqliteDatabase::Transaction tx(m_database);
        const std::optional<ItemUnit> stored = m_items.findItemUnit(idText(given.id));
        if (!stored) return itemWriterSaveFailed(QStringLiteral("the unit is gone: ") + idText(given.id));
        // Starts from the stored row and takes over only price, scale unit, scale flag and code,
        // so stale values in other fields of `given` are not written.
        ItemUnit unit = *stored;
        // A price stored before the value rules stays until someone changes it.
        if (given.price != stored->price) {
            if (const WriteProblems values = ValueRules().amount("price", given.price, stored->name).problems();
                !values.empty())
                return values.refusals();
        }
        unit.price = given.price;
        unit.scaleUnit = itemWriterScaleUnitText(given.scaleUnit);
        unit.isScaleItem = given.isScaleItem;
        if (!unit.isScaleItem) {
            // Leaving the scale gives up the code, so its number becomes free for other units.
            unit.pluCode.reset();
        } else if (PluCodes::typed(given.pluCode.value_or(QString())).isEmpty() && !stored->isScaleItem) {
            // Switched on without a code: the next free one.
            Outcome<QString> next = nextFreePluCode();
            if (!next) return next.refusals();
            unit.pluCode = *next;
        } else {
            // Covers a typed code and also a unit already on the scale whose code was cleared: the
            // blank yields no code, and no new one is assigned.
            const Outcome<std::optional<QString>> code = pluCodeToStore(given.pluCode, stored);
            if (!code) return code.refusals();
            unit.pluCode = *code;
        }
        Outcome<ItemUnit> written = writeScaleUnit(unit);
        if (written) tx.commit();
        return written;
    });
}

// Puts several units on the scale as all or nothing: one refusal undoes the units written before
// it. Prices in the given units are not taken over.
Outcome<std::vector<ItemUnit>> ItemCatalogueWriter::addScaleUnits(const User& actor, const std::vector<ItemUnit>& units)
{
    if (auto missing = missingRole(actor, kCatalogueRights)) return *missing;
    for (const ItemUnit& given : units)
        if (auto refused = itemWriterRefusedScaleUnit(given.scaleUnit)) return *refused;
    return itemWriterGuarded<std::vector<ItemUnit>>([&]() -> Outcome<std::vector<ItemUnit>> {
        SqliteDatabase::Transaction tx(m_database);
        // Read once for the whole batch. Each number handed out below is added to the set, so two
        // units of one batch cannot get the same one.
        QSet<int> taken = takenPluNumbers();
        std::vector<ItemUnit> added;
        for (const ItemUnit& given : units) {
            const std::optional<ItemUnit> stored = m_items.findItemUnit(idText(given.id));
            if (!stored) return itemWriterSaveFailed(QStringLiteral("the unit is gone: ") + idText(given.id));
            ItemUnit unit = *stored;
            unit.isScaleItem = true;
            unit.scaleUnit = itemWriterScaleUnitText(given.scaleUnit);
            // A unit that already has a code keeps it, without a new check.
            if (!unit.pluCode || unit.pluCode->isEmpty()) {
                const std::optional<int> next = PluCodes::nextFree(taken);
                if (!next) return Refusal{RefusalCode::NoFreePluCode};
                taken.insert(*next);
                unit.pluCode = PluCodes::text(*next);
            }
            Outcome<ItemUnit> written = writeScaleUnit(unit);
            if (!written) return written.refusals();
            added.push_back(*written);
        }
        tx.commit();
        return added;
    });
}

}  // namespace korval

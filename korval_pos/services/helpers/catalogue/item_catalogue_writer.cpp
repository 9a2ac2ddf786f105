#include "korval_pos/services/helpers/catalogue/item_catalogue_writer.h"

#include "korval_pos/services/helpers/access/role_check.h"
#include "korval_pos/services/helpers/catalogue/item_barcode.h"
#include "korval_pos/services/helpers/catalogue/category_helper.h"
#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/services/helpers/catalogue/unit_helper.h"
#include "korval_pos/services/helpers/catalogue/stock_ledger.h"
#include "korval_pos/services/helpers/devices/device_helper.h"
#include "korval_pos/services/helpers/record_values.h"
#include "korval_pos/services/sqlite_database.h"

#include <QSet>

#include <cmath>

namespace korval {

namespace {

const QStringList kCatalogueRights{QStringLiteral("inventoryManage")};

// Form figures have at most a few decimals; the difference of two of them should not
// carry binary noise into the ledger.
double rounded(double value) { return std::round(value * 1e6) / 1e6; }

Item trimmedItem(const ItemSave& request)
{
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

std::optional<Refusals> ItemCatalogueWriter::refusal(const User& actor, const ItemSave& request) const
{
    if (auto missing = missingRole(actor, kCatalogueRights)) return Refusals{*missing};
    if (const WriteProblems values = RecordValues::itemSave(request); !values.empty()) return values.refusals();
    const ItemHelper& items = m_items;
    const QString itemId = idText(request.item.id);
    if (!itemId.isEmpty() && !items.findItemById(itemId)) return Refusals{{RefusalCode::RecordMissing}};
    const QString name = request.item.name.trimmed();
    if (items.itemExists(name, itemId)) return Refusals{{RefusalCode::ItemNameTaken, {name}}};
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
    SqliteDatabase::Transaction tx(m_database);
    if (auto refused = refusal(actor, request)) return *refused;
    ItemHelper& items = m_items;

    Item item = trimmedItem(request);
    item.type = QStringLiteral("item");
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
        if (!unit || unit->item != itemId) continue;  // only this item's own units
        const Outcome<int> removed = items.deleteItemUnit(actor, removedId);
        if (!removed) return removed.refusals();
    }
    for (ItemUnit unit : request.units) {
        unit.item = itemId;
        unit.serialNo = unit.serialNo.trimmed();
        const auto before = unit.id ? items.findItemUnit(*unit.id) : std::nullopt;
        if (before && before->item != itemId) return notPosted("a unit id of another item");
        // The scale unit has no control on the form; the scale screen's choice stays.
        if (before && !unit.scaleUnit) unit.scaleUnit = before->scaleUnit;
        const std::optional<ItemUnit> written = before ? items.updateItemUnit(unit) : items.createItemUnit(unit);
        if (!written) return notPosted("a unit was not stored");
    }
    if (auto refused = recordStockChange(actor, *stored, request)) return *refused;

    const std::optional<Item> result = items.findItemById(itemId);
    if (!result) return notPosted("the item was not stored");
    tx.commit();
    return *result;
}

std::optional<Refusals> ItemCatalogueWriter::recordStockChange(const User& actor, const Item& stored,
                                                               const ItemSave& request)
{
    const bool editing = request.item.id.has_value() && !request.item.id->isEmpty();
    const double change = rounded(editing ? request.stock - request.openedStock : request.stock);
    if (change == 0 || (!editing && change < 0)) return std::nullopt;

    double purchasePrice = 0;
    for (const ItemUnit& unit : request.units)
        if (unit.id && *unit.id == request.primaryUnitId) purchasePrice = unit.purchasePrice;
    // Purchase prices include the item's tax; movements are priced before it.
    if (stored.taxPerc > 0) purchasePrice = purchasePrice * 100 / (stored.taxPerc + 100);

    StockMovement movement;
    movement.itemUnit = *stored.id;
    movement.type = change > 0 ? QStringLiteral("IN") : QStringLiteral("OUT");
    movement.quantity = std::abs(change);
    movement.priceAtTransaction = purchasePrice;
    movement.reference = QString::fromLatin1(editing ? kStockAdjustment : kOpeningStock);
    movement.user = idText(actor.id);
    const Outcome<StockMovement> moved = m_stock.moveStock(movement);
    if (!moved) return moved.refusals();
    return std::nullopt;
}

}  // namespace korval

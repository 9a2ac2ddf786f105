/*
 * Costs production items from their bills and posts production runs. One costing routine,
 * costWith, serves the single cost, the list and the run, so the figures shown and posted follow
 * the same rules. A run makes its checks on item, bill, units, cost and accounts before the
 * transaction opens, then takes a journal number, moves the materials out, averages the purchase
 * price, moves the product in and writes the entry. The order matters, since the average needs the
 * product's stock from before the batch enters. A refusal inside the transaction returns ahead of
 * the commit, so nothing of the run is kept.
 */
#include "korval_pos/services/helpers/production/production_helper.h"

#include "korval_pos/services/helpers/access/role_check.h"
#include "korval_pos/services/helpers/accounting/journal_entry_helper.h"
#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/services/helpers/catalogue/stock_ledger.h"
#include "korval_pos/services/helpers/devices/device_helper.h"
#include "korval_pos/services/helpers/devices/document_counters.h"
#include "korval_pos/services/helpers/value_rules.h"
#include "korval_shared/models/user.h"
#include "korval_shared/utils/bson_id.h"
#include "korval_shared/utils/extensions.h"
#include "korval_shared/utils/log.h"

#include <QHash>

#include <charconv>
#include <cmath>

namespace korval {

namespace {

const QString kProductionRole = QStringLiteral("inventoryManage");
const QString kSkipStockCheckRole = QStringLiteral("sellIntoMinus");

// The line's unit, else the item's main unit, else its first; none without units.
const ItemUnit* productionUnitFor(const Item& item, const std::optional<QString>& unitId)
{
    // An empty unit id counts as none given. An id that is given but not among the item's units
    // leads straight to the first unit; the main unit isn't tried in that case. The result points
    // into the item's own list, so the item must outlive it.
    const QString wanted = unitId && !unitId->isEmpty() ? *unitId : item.unit;
    for (const ItemUnit& unit : item.units)
        if (unit.id && *unit.id == wanted) return &unit;
    return item.units.empty() ? nullptr : &item.units.front();
}

// A quantity in the run's texts: shortest form, always with a fraction ("3.0", "2.5").
QString productionQtyText(double value)
{
    // Fixed notation from a millionth up to 10^21 (100000.0, never 1e+05); the shortest
    // digits that read back as the value.
    char buffer[64];
    const double magnitude = std::abs(value);
    // These bounds also keep the fixed text short enough for the buffer: at most 21 digits before
    // the point, or a few zeros and the significant digits after it.
    const bool fixed = magnitude == 0 || (magnitude >= 1e-6 && magnitude < 1e21);
    const auto result = fixed ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
                              : std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    // 3 becomes "3.0", while 1e+21 keeps its exponent form and a factor that is infinite or not a
    // number keeps its word, with no fraction added.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && std::isfinite(value))
        text += QStringLiteral(".0");
    return text;
}

// Halves round away from zero: 0.125 gives 13 cents.
long long productionCents(double amount) { return std::llround(amount * 100); }

}  // namespace

ProductionHelper::ProductionHelper(SqliteDatabase& database, DatabaseListener* listener, Ledger& ledger,
                                   DocumentCounters& counters, StockLedger& stock, JournalEntryHelper& journal,
                                   ItemHelper& items, BomHelper& boms, DeviceHelper& devices)
    : DataAccessHelper(database, listener),
      m_ledger(ledger),
      m_counters(counters),
      m_stock(stock),
      m_journal(journal),
      m_items(items),
      m_boms(boms),
      m_devices(devices)
{
}

// Collects the ids of all bills first, so items and units are read together instead of line by
// line. An id with no stored item is simply absent from the result; each caller decides whether to
// skip that line or refuse.
QHash<QString, Item> ProductionHelper::materialsOf(const std::vector<const BOM*>& bills) const
{
    QStringList ids;
    for (const BOM* bill : bills)
        for (const BOMItem& line : bill->items) ids.append(line.itemId);
    std::vector<Item> items;
    for (const auto& rows : selectLines(QStringLiteral("items"), QStringLiteral("id"), ids))
        for (const Json& row : rows) items.push_back(Item::fromMap(row));
    attachLines(items, QStringLiteral("item_units"), QStringLiteral("item"), &Item::units, ItemUnit::fromMap);
    QHash<QString, Item> out;
    for (Item& item : items) out.insert(idText(item.id), std::move(item));
    return out;
}

// Line quantities are per one main unit of the product. Two of a unit priced 3.00 give materials
// 6.00; with half an hour of labour at 20.00 and overhead 1.50 the unit cost is 17.50. A line
// whose material is absent or has no units adds nothing, so a caller that must not undercount
// checks for that itself, as postProduceN does for absent materials.
ProductionCost ProductionHelper::costWith(const BOM& bom, const QHash<QString, Item>& materials,
                                          const std::optional<Device>& device) const
{
    ProductionCost cost;
    for (const BOMItem& line : bom.items) {
        const auto it = materials.constFind(line.itemId);
        if (it == materials.constEnd()) continue;
        if (const ItemUnit* unit = productionUnitFor(*it, line.unitId)) cost.materials += line.qty * unit->purchasePrice;
    }
    // Without a device record both rates are 0, so the hours cost nothing; overhead still counts,
    // being an amount on the bill itself.
    cost.labour = bom.estimatedLaborHours.value_or(0) * (device ? device->defaultLaborRate : 0);
    cost.machine = bom.estimatedMachineHours.value_or(0) * (device ? device->defaultMachineRate : 0);
    cost.overhead = bom.overheadPerUnit.value_or(0);
    return cost;
}

double ProductionHelper::calculateProductionCost(const QString& itemId) const { return unitCost(itemId).materials; }

ProductionCost ProductionHelper::unitCost(const QString& itemId) const
{
    const std::optional<BOM> bom = m_boms.findCurrentBomForItem(itemId);
    // A bill without lines costs 0 throughout, even when it names hours or overhead, because a run
    // refuses such a bill.
    if (!bom || bom->items.empty()) return {};
    return unitCostOf(*bom);
}

ProductionCost ProductionHelper::unitCostOf(const BOM& bom) const
{
    // No check for lines here: a bill that is still empty shows its labour, machine and overhead
    // cost, unlike in unitCost.
    return costWith(bom, materialsOf({&bom}), m_devices.getDevice());
}

std::vector<ProductionCost> ProductionHelper::unitCosts(const std::vector<ProductionLine>& lines) const
{
    // These pointers reach into the caller's lines, which stay unchanged during the call. Items
    // without a bill are left out here but still get their place in the result.
    std::vector<const BOM*> bills;
    for (const ProductionLine& line : lines)
        if (line.bom) bills.push_back(&*line.bom);
    const QHash<QString, Item> materials = materialsOf(bills);
    const std::optional<Device> device = m_devices.getDevice();
    std::vector<ProductionCost> out;
    out.reserve(lines.size());
    // Exactly one cost per line, so the caller can match both lists by index; no bill or an empty
    // one gives zeros, as in unitCost.
    for (const ProductionLine& line : lines)
        out.push_back(line.bom && !line.bom->items.empty() ? costWith(*line.bom, materials, device) : ProductionCost{});
    return out;
}

std::vector<ProductionCostLine> ProductionHelper::costBreakdown(const BOM& bom) const
{
    const QHash<QString, Item> materials = materialsOf({&bom});
    std::vector<ProductionCostLine> out;
    // A material on two lines gives two entries, so the line costs add up to the materials figure
    // of costWith. Labour, machine and overhead aren't part of this list.
    for (const BOMItem& line : bom.items) {
        ProductionCostLine costed{line.itemId, line.qty, QStringLiteral("?"), 0, 0, false};
        const auto it = materials.constFind(line.itemId);
        if (it != materials.constEnd()) {
            costed.materialFound = true;
            costed.name = it->name;
            if (const ItemUnit* unit = productionUnitFor(*it, line.unitId)) {
                costed.unitName = unit->name;
                costed.unitPrice = unit->purchasePrice;
                costed.lineCost = line.qty * unit->purchasePrice;
            }
        }
        out.push_back(costed);
    }
    return out;
}

QString ProductionHelper::uniqueRunId(const QString& base) const
{
    QString id = base;
    // A run is recognised by its stock movements, which carry its id in productionRunId. If the
    // base is taken, "-2" is tried next, then upwards until no movement has the id.
    for (int n = 2; countRows(QStringLiteral("stock_movements"), Filter{"productionRunId = ?", {jText(id)}}) > 0; ++n)
        id = base + QLatin1Char('-') + QString::number(n);
    return id;
}

std::vector<MaterialShortage> ProductionHelper::shortagesFor(const Item& product, double qty) const
{
    std::vector<MaterialShortage> out;
    const std::optional<BOM> bom = m_boms.findCurrentBomForItem(idText(product.id));
    // A quantity that is zero, negative, infinite or not a number gives an empty list, not an
    // error; refusing it is left to postProduceN.
    if (!bom || !std::isfinite(qty) || qty <= 0) return out;
    const QHash<QString, Item> materials = materialsOf({&*bom});
    QHash<QString, double> needs;
    QStringList order;
    for (const BOMItem& line : bom->items) {
        const auto it = materials.constFind(line.itemId);
        if (it == materials.constEnd()) continue;
        const ItemUnit* unit = productionUnitFor(*it, line.unitId);
        if (!unit || !(unit->qty > 0) || !std::isfinite(unit->qty)) continue;
        // The hash has no order of its own, so the first appearance of each material is noted to
        // report shortages as the bill lists them.
        if (!needs.contains(line.itemId)) order << line.itemId;
        // Needs add up in the material's primary units, as its stock is counted. For a batch of
        // 10, lines of 2 and 1 boxes of 6 need 120 + 60 = 180; with 150 in stock the shortage is
        // 30.
        needs[line.itemId] += qty * line.qty * unit->qty;
    }
    for (const QString& id : order) {
        const Item& material = materials[id];
        // Stock that exactly meets the need is no shortage.
        if (material.qty < needs[id]) out.push_back({id, material.name, material.nameEn, material.qty, needs[id]});
    }
    return out;
}

Outcome<ProductionRun> ProductionHelper::postProduceN(const User& actor, const Item& requested, double qty)
{
    if (auto refused = missingRole(actor, {kProductionRole})) return *refused;
    // Tested on its own because a comparison with NaN is false, so qty <= 0 would let it through.
    if (std::isnan(qty) || qty <= 0) return Refusal{RefusalCode::ProductionQtyInvalid};
    if (ValueRules rules; !rules.quantity("quantity", qty).passed()) return rules.problems().refusals();
    // The run is posted now: never inside a closed period.
    if (auto refused = refusedFileGone()) return *refused;
    if (auto refused = refusedInClosedPeriod(DateTime::now())) return *refused;

    // The stored item: the caller's copy may hold an older stock or flag.
    const std::optional<Item> stored = m_items.findItemById(idText(requested.id));
    if (!stored) return Refusal{RefusalCode::RecordMissing};
    const Item& product = *stored;
    const QString productId = idText(product.id);
    if (!product.isProductionItem) return Refusal{RefusalCode::ProductionItemNotFlagged};
    const std::optional<BOM> bom = m_boms.findCurrentBomForItem(productId);
    if (!bom || bom->items.empty()) return Refusal{RefusalCode::ProductionNoActiveBom};
    const QHash<QString, Item> materials = materialsOf({&*bom});

    // A material named on several lines is needed once for all of them.
    if (!actor.roles.contains(kSkipStockCheckRole)) {
        // Each line is tested against the running sum for its material. With 100 in stock, lines
        // needing 60 and 50 pass at the first and are refused at the second with 110; tested
        // singly, both would pass.
        QHash<QString, double> needs;
        for (const BOMItem& line : bom->items) {
            const auto it = materials.constFind(line.itemId);
            if (it == materials.constEnd()) return Refusal{RefusalCode::ProductionMaterialNotFound, {line.itemId}};
            const ItemUnit* unit = productionUnitFor(*it, line.unitId);
            // A material without units has no factor and no price: it costs nothing and is later
            // left out of the movements.
            if (!unit) continue;
            if (!(unit->qty > 0) || !std::isfinite(unit->qty))
                return Refusal{RefusalCode::ProductionUnitFactorCorrupted, {unit->name, productionQtyText(unit->qty)}};
            const double need = (needs[line.itemId] += qty * line.qty * unit->qty);
            // The need reported is the sum up to this line, so further lines of the same material
            // aren't in it yet.
            if (it->qty < need)
                return Refusal{RefusalCode::ProductionInsufficientStock,
                               {it->name, fixedDecimals(it->qty, 2), fixedDecimals(need, 2)}};
        }
    }

    // Without the stock check too: a factor of 0 would cost a material it never takes,
    // a negative one would put it back.
    // Nor may a material be missing: the product would come out of nothing.
    for (const BOMItem& line : bom->items) {
        const auto it = materials.constFind(line.itemId);
        if (it == materials.constEnd()) return Refusal{RefusalCode::ProductionMaterialNotFound, {line.itemId}};
        const ItemUnit* unit = productionUnitFor(*it, line.unitId);
        if (unit && (!(unit->qty > 0) || !std::isfinite(unit->qty)))
            return Refusal{RefusalCode::ProductionUnitFactorCorrupted, {unit->name, productionQtyText(unit->qty)}};
    }

    const std::optional<Device> device = m_devices.getDevice();
    const ProductionCost cost = costWith(*bom, materials, device);
    const double unitCost = cost.unitCost();
    // No unit id is passed, so this is the product's main unit, or its first when the main one
    // isn't found. The batch quantity and the unit cost are both per this unit.
    const ItemUnit* productUnit = productionUnitFor(product, std::nullopt);
    if (!productUnit) return Refusal{RefusalCode::ProductionItemHasNoUnits};
    if (!(productUnit->qty > 0) || !std::isfinite(productUnit->qty))
        return Refusal{RefusalCode::ProductionUnitFactorCorrupted,
                       {productUnit->name, productionQtyText(productUnit->qty)}};
    // Stock is kept in primary units: 5 cartons of 12 enter as 60. The total below uses the plain
    // quantity, because the unit cost is per carton.
    const double produced = qty * productUnit->qty;
    const double total = unitCost * qty;
    // Written as a negation so that a total that is not a number is refused as well. Below one
    // cent there could be nothing to post.
    if (!(total >= 0.01)) {
        // The order is fixed for whoever words the refusal: labour, machine and overhead first,
        // then name, quantity, unit price and line cost for each bill line.
        QStringList args{fixedDecimals(cost.labour, 2), fixedDecimals(cost.machine, 2), fixedDecimals(cost.overhead, 2)};
        for (const ProductionCostLine& line : costBreakdown(*bom))
            args << line.name << fixedDecimals(line.qty, 2) << fixedDecimals(line.unitPrice, 2)
                 << fixedDecimals(line.lineCost, 2);
        return Refusal{RefusalCode::ProductionCostZero, args};
    }
    if (ValueRules rules; !rules.amount("total", total).passed()) return rules.problems().refusals();

    // Decides which accounts the run touches. With cost accounting, 1242 is debited and 124, 547
    // and 548 are credited; without it, 124 is both debited and credited, and the whole cost,
    // labour and overhead included, stays in that account.
    const bool costAccounting = device && device->costAccountingEnabled;
    const std::optional<Account> inventory = m_ledger.accountByNo(QStringLiteral("124"));
    if (!inventory) return Refusal{RefusalCode::ProductionAccountMissing124};
    std::optional<Account> finished = inventory;
    std::optional<Account> labourAccount, overheadAccount;
    if (costAccounting) {
        finished = m_ledger.accountByNo(QStringLiteral("1242"));
        if (!finished) return Refusal{RefusalCode::ProductionAccountMissingFG};
        // Unlike 1242, these two may be absent: their share then stays in the credit to 124 and
        // the entry still balances.
        labourAccount = m_ledger.accountByNo(QStringLiteral("547"));
        overheadAccount = m_ledger.accountByNo(QStringLiteral("548"));
    }

    const DateTime runTime = DateTime::now();
    ProductionRun run;
    run.runId = uniqueRunId(QStringLiteral("PROD-") + productId + QLatin1Char('-') + QString::number(runTime.msSinceEpoch()));
    run.producedQty = produced;
    run.unitCost = unitCost;
    const QString qtyText = productionQtyText(qty);
    const QString unitCostText = fixedDecimals(unitCost, 2);

    // Cents on the journal: the debit is the rounded total and the inventory credit takes
    // what the rounded parts leave, so the entry balances whatever the fractions.
    const long long debitCents = productionCents(total);
    std::vector<JournalEntryLine> lines;
    const QString note = QStringLiteral("Produce ") + qtyText + QStringLiteral(" × ") + product.name;
    lines.push_back(entryLineFor(*finished, debitCents / 100.0, true, note));
    // With materials and overhead of 0.125 each for one unit, the debit is 25 cents and overhead
    // rounds to 13, which leaves 12 for inventory. Rounding both parts would credit 26.
    long long inventoryCents = debitCents;
    if (costAccounting) {
        // Machine time has no account of its own and is credited together with labour.
        const long long labourCents = productionCents((cost.labour + cost.machine) * qty);
        const long long overheadCents = productionCents(cost.overhead * qty);
        std::vector<JournalEntryLine> parts;
        if (labourAccount && labourCents > 0) {
            parts.push_back(entryLineFor(*labourAccount, labourCents / 100.0, false, note));
            inventoryCents -= labourCents;
        }
        if (overheadAccount && overheadCents > 0) {
            parts.push_back(entryLineFor(*overheadAccount, overheadCents / 100.0, false, note));
            inventoryCents -= overheadCents;
        }
        // Rounded parts can exceed the debit: labour and overhead of 0.125 each, with no material
        // cost, give 13 + 13 against 25. The cent left over then goes to the debit side of
        // inventory. A remainder of 0 writes no line.
        if (inventoryCents != 0)
            lines.push_back(entryLineFor(*inventory, std::abs(inventoryCents) / 100.0, inventoryCents < 0, note));
        // The parts are held back until now so that the inventory line, whose amount depends on
        // them, can stand before them.
        lines.insert(lines.end(), parts.begin(), parts.end());
    } else {
        lines.push_back(entryLineFor(*inventory, debitCents / 100.0, false, note));
    }

    SqliteDatabase::Transaction tx(database());
    JournalEntry entry;
    entry.id = BsonId::generate();
    // Taken inside the transaction, so a run refused further down doesn't use up a number.
    entry.serialNo = m_counters.take({DocumentCounters::Counter::JournalEntry}).journalEntry;
    entry.createdAt = runTime;
    entry.date = runTime;
    entry.type = costAccounting ? QStringLiteral("wip_to_finished") : QStringLiteral("production_reclass");
    entry.sourceType = QStringLiteral("ProductionRun");
    // The entry refers to the product, not to the run; the run id is carried by the stock
    // movements.
    entry.sourceId = productId;
    entry.user = idText(actor.id);
    entry.userName = actor.name;
    entry.note = QStringLiteral("Produce ") + qtyText + QStringLiteral(" × ") + product.name +
                 QStringLiteral(" (unit cost ") + unitCostText + QLatin1Char(')');
    entry.lines = lines;

    // Gives all movements of the run the same id, user and time. The productionRunId set here is
    // what uniqueRunId searches for, so a movement without it would leave the run's id looking
    // free.
    auto movementOf = [&](const QString& itemId, const char* type, double quantity, double price, const QString& notes) {
        StockMovement m;
        m.id = BsonId::generate();
        m.itemUnit = itemId;
        m.type = QString::fromLatin1(type);
        m.quantity = quantity;
        m.priceAtTransaction = price;
        m.reference = run.runId;
        m.productionRunId = run.runId;
        m.notes = notes;
        m.user = idText(actor.id);
        m.createdAt = runTime;
        return m;
    };
    std::vector<StockLedger::Move> moves;
    const QString consumedNote =
        QStringLiteral("Manual production — material consumed for ") + qtyText + QStringLiteral(" × ") + product.name;
    for (const BOMItem& line : bom->items) {
        const auto it = materials.constFind(line.itemId);
        if (it == materials.constEnd()) continue;
        const ItemUnit* unit = productionUnitFor(*it, line.unitId);
        if (!unit) continue;
        const double consumed = qty * line.qty * unit->qty;
        if (consumed == 0) continue;  // a line of no quantity moves nothing
        // Quantity and price are both per primary unit, so their product is the line's cost: 10
        // batches of 2 boxes of 6 at 12.00 a box move 120 at 2.00, which is 240.00. The division
        // relies on the factor check made before the transaction.
        moves.push_back({movementOf(line.itemId, "OUT", consumed, unit->purchasePrice / unit->qty, consumedNote), 1});
    }
    for (auto& result : m_stock.moveStocks(moves))
        if (!result) return result.refusals();

    // Read from the table after the materials have left and before the product enters. Read later,
    // the new batch would be in the old stock and count twice in the average.
    const std::optional<Json> stockRow =
        database().queryOne(QStringLiteral("SELECT qty FROM items WHERE id = ?"), {jText(productId)});
    // As the item reads it: a number, or text that reads as one; anything else counts 0.
    double stock = 0;
    if (stockRow && (*stockRow)["qty"].is_number()) stock = (*stockRow)["qty"].get<double>();
    else if (stockRow && (*stockRow)["qty"].is_string()) stock = qs((*stockRow)["qty"].get<std::string>()).toDouble();
    if (!std::isfinite(stock)) stock = 0;
    // Both prices are per main unit and both weights in primary units, so no conversion is needed:
    // 60 in stock at 10.00 and 60 produced at 14.00 give 12.00. With stock at zero or below, the
    // batch's cost is taken as it is; a negative weight would distort the average or divide by
    // zero.
    run.newPurchasePrice =
        stock > 0 ? (productUnit->purchasePrice * stock + unitCost * produced) / (stock + produced) : unitCost;
    // The materials have already moved at this point, but returning without the commit drops those
    // writes too.
    if (ValueRules rules; !rules.amount("purchasePrice", run.newPurchasePrice).passed())
        return rules.problems().refusals();
    Json unitRow = Json::object();
    unitRow["purchasePrice"] = run.newPurchasePrice;
    stampWrite(unitRow, 0);
    database().update(QStringLiteral("item_units"), unitRow, QStringLiteral("id = ?"), {jText(productUnit->id)});
    Json itemRow = Json::object();
    // The new price lives in item_units; the item's own row gets only a fresh stamp, so that it
    // counts as changed as well.
    stampWrite(itemRow, 0);
    database().update(QStringLiteral("items"), itemRow, QStringLiteral("id = ?"), {jText(productId)});

    // Valued at this batch's own cost per primary unit, not at the new average: a carton of 12
    // costing 14.40 enters at 1.20 each.
    const Outcome<StockMovement> in = m_stock.move(movementOf(
        productId, "IN", produced, unitCost / productUnit->qty,
        QStringLiteral("Manual production — ") + qtyText + QStringLiteral(" × ") + product.name +
            QStringLiteral(" (unit cost ") + unitCostText + QLatin1Char(')')));
    if (!in) return in.refusals();
    announce(QStringLiteral("items"), productId, RecordOp::Update);

    // The journal reports failure by throwing, while callers expect a refusal. Caught here, it
    // becomes DocumentNotPosted, and the return ahead of the commit leaves stock and price as they
    // were.
    try {
        m_journal.writeDocumentEntry(entry);
    } catch (const JournalEntryRefused& e) {
        return Refusal{RefusalCode::DocumentNotPosted, {QString::fromUtf8(e.what())}};
    }
    for (const char* topic : {"items", "stock_movements", "journal_entries"}) refreshAfterCommit(QString::fromLatin1(topic));
    tx.commit();
    // Filled in only once the commit has gone through, so a result that names a journal entry
    // belongs to a stored run.
    run.journalEntryId = *entry.id;
    run.journalSerialNo = entry.serialNo;
    logLine(QStringLiteral("[production.postProduceN] runId=%1 item=%2 qty=%3 cost=%4 (mat=%5 labor=%6 mach=%7 oh=%8) total=%9")
                .arg(run.runId, productId, qtyText, QString::number(unitCost), QString::number(cost.materials),
                     QString::number(cost.labour), QString::number(cost.machine), QString::number(cost.overhead),
                     QString::number(total)));
    return run;
}

}  // namespace korval

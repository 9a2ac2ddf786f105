/*
 * Stores bills of materials, a row in boms with its lines in bom_items, and finds the bill in
 * force for an item. Creating and updating check the role, the values and the materials before a
 * transaction opens, write the bill and its lines together, and read the result back after the
 * commit. The lookup for one item and the production list both choose through bomHelperCurrentOf,
 * so they agree on which bill is current.
 */
#include "korval_pos/services/helpers/production/bom_helper.h"

#include "korval_pos/services/helpers/access/role_check.h"
#include "korval_pos/services/helpers/production/production_rows.h"
#include "korval_pos/services/helpers/value_rules.h"
#include "korval_shared/models/user.h"
#include "korval_shared/utils/bson_id.h"

#include <algorithm>

namespace korval {

namespace {

const QString kBomHelperTable = QStringLiteral("boms");
const QString kBomHelperLineTable = QStringLiteral("bom_items");

BOM bomHelperRead(const Json& row) { return BOM::fromMap(withReadableDates(row, {"lastModified"})); }
BOMItem bomHelperReadLine(const Json& row) { return BOMItem::fromMap(withReadableDates(row, {"lastModified"})); }

// Among the rows of one item's bills: the active one of the highest revision, then
// the newest lastModified (a date that does not parse counts as oldest), then the
// larger id.
const Json* bomHelperCurrentOf(const std::vector<const Json*>& rows)
{
    // Stays null when there are no rows or none is active. The result points into the caller's
    // rows, which must outlive it.
    const Json* best = nullptr;
    auto rankOf = [](const Json& row) {
        const BOM b = bomHelperRead(row);
        const std::optional<DateTime> changed = readableDate(row, "lastModified");
        // Tuples compare from left to right, so revision 3 without a readable date still beats
        // revision 2 with one. has_value() stands before the date so that, within a revision, an
        // unreadable date ranks below any readable one.
        return std::tuple(b.revision, changed.has_value(), changed.value_or(DateTime()), b.id.value_or(QString()));
    };
    for (const Json* row : rows) {
        if (!bomHelperRead(*row).isActive) continue;
        if (!best || rankOf(*best) < rankOf(*row)) best = row;
    }
    return best;
}

// The bill's values as a write may store them.
std::optional<Refusals> bomHelperRefusedValues(const BOM& bom)
{
    // The rules gather problems instead of stopping at the first, so the user can be shown all of
    // them at once.
    ValueRules rules;
    rules.amount("laborHours", bom.estimatedLaborHours)
        .amount("machineHours", bom.estimatedMachineHours)
        .amount("overheadPerUnit", bom.overheadPerUnit);
    for (const BOMItem& line : bom.items) {
        rules.quantity("quantity", line.qty, line.itemId);
        rules.percent("scrapPerc", line.scrapPerc, line.itemId);
    }
    // Without a product the bill is refused for that alone, and the problems gathered above are
    // left out.
    if (bom.itemId.trimmed().isEmpty()) return Refusals{Refusal{RefusalCode::RecordMissing}};
    Refusals refusals = rules.problems().refusals();
    // Put in front of the others: revision 0 with a bad quantity reports the revision first, with
    // "0" as its argument.
    if (bom.revision < 1) refusals.insert(refusals.begin(), {RefusalCode::BomRevisionInvalid, {QString::number(bom.revision)}});
    // An empty optional means the values are acceptable; callers test only whether there is a
    // result.
    if (refusals.empty()) return std::nullopt;
    return refusals;
}

const QString kBomHelperRole = QStringLiteral("inventoryManage");

}  // namespace

BomHelper::BomHelper(SqliteDatabase& database, DatabaseListener* listener) : DataAccessHelper(database, listener) {}

// Loads all bills of the item and ranks them in memory, because the ranking depends on whether a
// stored date can be read. Lines are fetched only for the winner. An item whose bills are all
// inactive gives nothing.
std::optional<BOM> BomHelper::findCurrentBomForItem(const QString& itemId) const
{
    const std::vector<Json> rows = selectRows(kBomHelperTable, Filter("itemId = ?", {jText(itemId)}));
    std::vector<const Json*> all;
    for (const Json& row : rows) all.push_back(&row);
    const Json* current = bomHelperCurrentOf(all);
    if (!current) return std::nullopt;
    // attachLines fills a list of parents, so the single bill is wrapped in a vector.
    std::vector<BOM> bill{bomHelperRead(*current)};
    attachLines(bill, kBomHelperLineTable, QStringLiteral("bomId"), &BOM::items, bomHelperReadLine);
    return bill.front();
}

std::optional<BOM> BomHelper::findBom(const QString& id) const
{
    const std::optional<Json> row = selectById(kBomHelperTable, id);
    if (!row) return std::nullopt;
    std::vector<BOM> bill{bomHelperRead(*row)};
    attachLines(bill, kBomHelperLineTable, QStringLiteral("bomId"), &BOM::items, bomHelperReadLine);
    return bill.front();
}

// Checks each line against the stored items and units. A line adds at most one refusal, since the
// first problem ends its checks, but the remaining lines are still examined.
std::optional<Refusals> BomHelper::refusedMaterials(const BOM& bom) const
{
    Refusals refusals;
    for (const BOMItem& line : bom.items) {
        if (line.itemId == bom.itemId) {
            refusals.push_back({RefusalCode::BomMaterialIsProduct});
            continue;
        }
        const std::optional<Json> material = selectById(QStringLiteral("items"), line.itemId);
        if (!material) {
            refusals.push_back({RefusalCode::BomMaterialMissing, {line.itemId}});
            continue;
        }
        // A unit of another item would be counted with that item's factor, or with 1.
        const QString unitId = line.unitId.value_or(QString());
        // A line without a unit is accepted and needs no lookup.
        if (unitId.isEmpty()) continue;
        const std::optional<Json> unit = selectById(QStringLiteral("item_units"), unitId);
        // The order matters: the text is extracted only once the unit is known to exist and its
        // item to be a string.
        if (!unit || !(*unit)["item"].is_string() || qs((*unit)["item"].get<std::string>()) != line.itemId) {
            const Json& name = (*material)["name"];
            // The message names the material, or gives its id when the stored name is not text.
            refusals.push_back({RefusalCode::BomUnitNotOfMaterial,
                                {unitId, name.is_string() ? qs(name.get<std::string>()) : line.itemId}});
        }
    }
    if (refusals.empty()) return std::nullopt;
    return refusals;
}

Outcome<BOM> BomHelper::createBom(const User& actor, const BOM& bom)
{
    if (auto refused = missingRole(actor, {kBomHelperRole})) return *refused;
    if (auto refused = bomHelperRefusedValues(bom)) return *refused;
    if (auto refused = refusedMaterials(bom)) return *refused;
    SqliteDatabase::Transaction tx(database());
    // Checked inside the transaction that inserts. Only an active bill blocks the new one;
    // inactive bills of the same item do not. Returning here leaves the transaction uncommitted.
    if (findCurrentBomForItem(bom.itemId)) return Refusal{RefusalCode::BomAlreadyExists};
    Json row = bom.toMap();
    stampWrite(row, 0);
    // Taken from the row about to be inserted, so the lines and the read-back use the id that is
    // really stored.
    const QString id = rowId(row);
    database().insert(kBomHelperTable, row);
    insertLines(id, bom.items);
    refreshAfterCommit(kBomHelperTable);
    tx.commit();
    std::optional<BOM> stored = findBom(id);
    // The commit has already happened, so this refusal does not undo the write.
    if (!stored) return Refusal{RefusalCode::SaveFailed, {QStringLiteral("bill not read back")}};
    return *stored;
}

Outcome<BOM> BomHelper::updateBom(const User& actor, const BOM& bom)
{
    if (auto refused = missingRole(actor, {kBomHelperRole})) return *refused;
    // An update finds its row by id, so a bill that was never stored is refused before anything
    // else is looked at.
    if (!bom.id) return Refusal{RefusalCode::RecordMissing};
    if (auto refused = bomHelperRefusedValues(bom)) return *refused;
    if (auto refused = refusedMaterials(bom)) return *refused;
    SqliteDatabase::Transaction tx(database());
    Json row = bom.toMap();
    stampWrite(row, 0);
    // An unknown id would otherwise leave lines under a bill that does not exist.
    if (database().update(kBomHelperTable, row, QStringLiteral("id = ?"), {jText(*bom.id)}) == 0)
        return Refusal{RefusalCode::RecordMissing};
    // The lines are replaced as a whole: one missing from the given bill is gone afterwards.
    // Sharing the transaction with the insert keeps a failure in between from leaving the bill
    // without lines.
    database().remove(kBomHelperLineTable, QStringLiteral("bomId = ?"), {jText(*bom.id)});
    insertLines(*bom.id, bom.items);
    refreshAfterCommit(kBomHelperTable);
    tx.commit();
    std::optional<BOM> stored = findBom(*bom.id);
    if (!stored) return Refusal{RefusalCode::RecordMissing};
    return *stored;
}

// Opens no transaction itself; both callers hold one, and that is what keeps a bill and its lines
// together.
void BomHelper::insertLines(const QString& bomId, const std::vector<BOMItem>& lines)
{
    // Iterates over copies because the parent id and date are overwritten; whatever bomId a line
    // arrived with is ignored.
    for (BOMItem line : lines) {
        line.bomId = bomId;
        line.lastModified = DateTime::now();
        database().insert(kBomHelperLineTable, line.toMap());
    }
}

// Lists each production item by name, with its current bill if it has one. Bills and lines are
// fetched for all items together instead of item by item.
std::vector<ProductionLine> BomHelper::findProductionLines() const
{
    std::vector<Item> items;
    for (const Json& row : selectRows(QStringLiteral("items"), Filter("isProductionItem = 1"),
                                      Page{std::nullopt, std::nullopt, SqlText("name COLLATE NOCASE, id")}))
        items.push_back(Item::fromMap(row));
    attachLines(items, QStringLiteral("item_units"), QStringLiteral("item"), &Item::units, ItemUnit::fromMap);

    QStringList itemIds;
    for (const Item& item : items) itemIds.append(idText(item.id));
    const auto billsByItem = selectLines(kBomHelperTable, QStringLiteral("itemId"), itemIds);

    std::vector<ProductionLine> out;
    out.reserve(items.size());
    // Copies of the chosen bills, gathered so that their lines can be attached in one go.
    std::vector<BOM> bills;
    for (Item& item : items) {
        // The item is moved from here, so its id is read from line.item below.
        ProductionLine line{std::move(item), std::nullopt};
        const auto it = billsByItem.constFind(idText(line.item.id));
        if (it != billsByItem.constEnd()) {
            std::vector<const Json*> rows;
            // These pointers lead into billsByItem, which stays unchanged while they are used.
            for (const Json& row : *it) rows.push_back(&row);
            if (const Json* current = bomHelperCurrentOf(rows)) line.bom = bomHelperRead(*current);
        }
        if (line.bom) bills.push_back(*line.bom);
        out.push_back(std::move(line));
    }
    attachLines(bills, kBomHelperLineTable, QStringLiteral("bomId"), &BOM::items, bomHelperReadLine);
    // bills has one entry for each line with a bill, in the same order. If the first and third
    // items have bills and the second has none, they get bills[0] and bills[1]. Both loops must
    // therefore keep the same order and the same test.
    std::size_t next = 0;
    for (ProductionLine& line : out)
        if (line.bom) line.bom = bills[next++];
    return out;
}

}  // namespace korval

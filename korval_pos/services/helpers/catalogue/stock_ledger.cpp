/*
 * Changes the stock of items and keeps a movement record beside each change. A movement is
 * converted to primary units by its factor and checked before the item's row is updated; then it
 * is recorded and the listener told. moveStock(), move() and moveStocks() all lead to
 * moveStocksInTxn(), which works inside its caller's transaction. Refused moves come back as
 * outcomes, whereas a stored figure that cannot be read as a number throws Refused.
 */
#include "korval_pos/services/helpers/catalogue/stock_ledger.h"

#include "korval_pos/services/helpers/access/role_check.h"
#include "korval_pos/services/helpers/catalogue/stock_movement_helper.h"
#include "korval_pos/services/helpers/record_values.h"
#include "korval_shared/utils/value_readers.h"

#include <QHash>

namespace korval {

namespace {

// A stored quantity read as a decimal number, whether the column holds a number or its
// text; anything else (NULL, words) is refused.
double decimalOf(const Json& value, const char* what)
{
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) {
        if (const auto parsed = Read::parseReal(qs(value.get<std::string>()).trimmed())) return *parsed;
    }
    throw StockLedger::Refused(std::string("Invalid number for ") + what + ": " + value.dump());
}

// A unit's factor as stored; one that is not a positive number would move no stock, or
// the wrong way, and price the movement at infinity.
double factorOf(const QString& unitId, const Json& stored)
{
    const double factor = decimalOf(stored, "a unit factor");
    // Written as a negation so that NaN is refused along with zero and negatives.
    if (!(factor > 0)) throw StockLedger::Refused("Invalid conversion factor of unit " + unitId.toStdString());
    return factor;
}

std::optional<QString> unitOf(const Json& itemRow)
{
    const auto it = itemRow.find("unit");
    if (it == itemRow.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) return std::nullopt;
    return qs(it->get<std::string>());
}

}  // namespace

StockLedger::StockLedger(SqliteDatabase& database, DatabaseListener* listener, StockMovementHelper& movements)
    : DataAccessHelper(database, listener), m_movements(movements)
{
}

std::optional<QString> StockLedger::primaryUnitId(const QString& itemId) const
{
    const auto row = database().queryOne(QStringLiteral("SELECT unit FROM items WHERE id = ?"), {jText(itemId)});
    return row ? unitOf(*row) : std::nullopt;
}

// Gives how many primary units one of the given unit holds. The item's primary unit is 1 without
// reading item_units, and an id with no row there also gives 1; a row with an unusable factor
// throws.
double StockLedger::unitFactor(const QString& itemId, const QString& unitId) const
{
    if (primaryUnitId(itemId) == unitId) return 1;
    const auto row = database().queryOne(QStringLiteral("SELECT qty FROM item_units WHERE id = ?"), {jText(unitId)});
    return row ? factorOf(unitId, (*row)["qty"]) : 1;
}

// Answers a whole batch with at most two queries, one for the items and one for the factors of
// their non-primary units. Results keep the positions of the input pairs, so an item may appear
// several times, and a pair whose item is not found keeps the defaults of Holding. One unusable
// factor throws and ends the whole batch.
std::vector<StockLedger::Holding> StockLedger::holdings(const std::vector<std::pair<QString, QString>>& itemUnits) const
{
    std::vector<Holding> out(itemUnits.size());
    if (itemUnits.empty()) return out;
    Json itemIds = Json::array();
    for (const auto& [item, unit] : itemUnits) itemIds.push_back(ss(item));
    QHash<QString, Json> items;
    for (Json& row : database().query(
             QStringLiteral("SELECT id, unit, qty FROM items WHERE id IN (SELECT value FROM json_each(?))"), {itemIds}))
        items.insert(qs(row["id"].get<std::string>()), std::move(row));

    Json unitIds = Json::array();
    for (std::size_t i = 0; i < itemUnits.size(); ++i) {
        const auto it = items.constFind(itemUnits[i].first);
        if (it == items.constEnd()) continue;
        Holding& h = out[i];
        h.itemFound = true;
        h.primaryUnit = unitOf(*it);
        // Kept as stored; stockOf() makes it a number on demand, so an unreadable stock does not
        // fail the batch here.
        h.stock = (*it)["qty"];
        if (h.primaryUnit && *h.primaryUnit != itemUnits[i].second) unitIds.push_back(ss(itemUnits[i].second));
    }
    if (unitIds.empty()) return out;
    QHash<QString, Json> factors;
    for (Json& row : database().query(
             QStringLiteral("SELECT id, qty FROM item_units WHERE id IN (SELECT value FROM json_each(?))"), {unitIds}))
        factors.insert(qs(row["id"].get<std::string>()), std::move(row["qty"]));
    for (std::size_t i = 0; i < itemUnits.size(); ++i) {
        Holding& h = out[i];
        const QString& unit = itemUnits[i].second;
        if (!h.primaryUnit || *h.primaryUnit == unit) continue;
        const auto it = factors.constFind(unit);
        if (it != factors.constEnd()) h.factor = factorOf(unit, *it);
    }
    return out;
}

double StockLedger::stockOf(const Holding& holding) { return decimalOf(holding.stock, "the stock of an item"); }

std::optional<Item> StockLedger::changeStock(const QString& itemId, double change)
{
    // A stock never counted (NULL) starts from zero instead of staying unknown. Only the
    // stock comes back: a whole item row read into a record for each line cost more
    // than the write, and the announcement needs no more.
    const auto row = database().queryOne(
        QStringLiteral("UPDATE items SET qty = COALESCE(qty, 0) + ? WHERE id = ? RETURNING qty"), {change, jText(itemId)});
    if (!row) return std::nullopt;
    // Only the id and quantity are filled in; the other fields say nothing about the stored item.
    Item item;
    item.id = itemId;
    item.qty = Read::lenientReal(*row, "qty");
    return item;
}

void StockLedger::announceStockChange(const Item& item, double change) const
{
    if (DatabaseListener* l = listener()) l->notifyStockChanged(item, change);
}

// Checks the actor's role before anything is touched; move() and moveStocks() take no actor and
// check no role.
Outcome<StockMovement> StockLedger::moveStock(const User& actor, const StockMovement& movement, double unitFactor)
{
    if (auto refused = missingRole(actor, {QStringLiteral("inventoryManage")})) return *refused;
    return move(movement, unitFactor);
}

Outcome<StockMovement> StockLedger::move(const StockMovement& movement, double unitFactor)
{
    return moveStocks({Move{movement, unitFactor}}).front();
}

// A refused move does not undo the others: whatever went through is committed. An exception skips
// the commit for the whole batch.
std::vector<Outcome<StockMovement>> StockLedger::moveStocks(const std::vector<Move>& moves)
{
    SqliteDatabase::Transaction tx(database());
    std::vector<Outcome<StockMovement>> out = moveStocksInTxn(moves, tx);
    tx.commit();
    return out;
}

// Adds exactly one outcome per move, in the order given, so callers can match them by position and
// move() can take the front one.
std::vector<Outcome<StockMovement>> StockLedger::moveStocksInTxn(const std::vector<Move>& moves,
                                                                 SqliteDatabase::Transaction& transaction)
{
    (void)transaction;  // the caller's scope; the statements run on it
    std::vector<Outcome<StockMovement>> out;
    out.reserve(moves.size());
    for (const Move& move : moves) {
        StockMovement primary = move.movement;
        // Three boxes with a factor of 12 become 36 primary units, the measure in which items.qty
        // is kept.
        primary.quantity = move.movement.quantity * move.unitFactor;
        // The checks of the fields first; whether the item exists the stock change tells.
        if (const QStringList problems = m_movements.validateStockMovement(primary, true); !problems.isEmpty()) {
            // The first check left out the item's existence; a refusal reports the full list of
            // problems.
            const QStringList all = m_movements.validateStockMovement(primary);
            m_movements.reportRefusal(primary, all);
            out.emplace_back(Refusal{RefusalCode::StockMovementInvalid, all});
            continue;
        }
        if (auto refused = refusedValues(QStringLiteral("stock_movements"), idText(primary.id),
                                         RecordValues::movement(move.movement, move.unitFactor))) {
            out.emplace_back(std::move(*refused));
            continue;
        }
        // Type "IN" adds and any other type takes away, so 36 going out gives -36. The recorded
        // quantity keeps its own sign.
        const double change = primary.type == QLatin1String("IN") ? primary.quantity : -primary.quantity;
        const std::optional<Item> item = changeStock(primary.itemUnit, change);
        if (!item) {  // no row, so nothing changed
            // Production records unit ids; one here would count the unit as the item.
            if (existsValue(QStringLiteral("item_units"), QStringLiteral("id"), jText(primary.itemUnit))) {
                m_movements.reportRefusal(primary, {QStringLiteral("Item unit given where an item is expected")});
                out.emplace_back(Refusal{RefusalCode::ItemUnitGivenForItem, {primary.itemUnit}});
                continue;
            }
            const QStringList problems = m_movements.validateStockMovement(primary, false);
            m_movements.reportRefusal(primary, problems);
            out.emplace_back(Refusal{RefusalCode::StockMovementInvalid, problems});
            continue;
        }
        out.emplace_back(m_movements.recordStockMovement(primary));
        announceStockChange(*item, change);
    }
    return out;
}

// Adds the change as given, so the caller passes the reverse of the first effect: +36 to undo 36
// taken out. The movement is deleted even when the item no longer exists, and then nothing is
// announced. No transaction is opened here, so both writes stand or fall together only inside the
// caller's.
void StockLedger::undoMovement(const Json& movementId, const QString& itemId, double change)
{
    const std::optional<Item> item = changeStock(itemId, change);
    database().remove(QStringLiteral("stock_movements"), QStringLiteral("id = ?"), {movementId});
    if (item) announceStockChange(*item, change);
}

}  // namespace korval

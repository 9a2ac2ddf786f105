// Open table orders: "sales" rows with status "open" that grow at a table until paid.
// They take no number, move no stock, post nothing and are never uploaded.
#include "korval_pos/services/helpers/sales/sales_helper.h"

#include "korval_pos/services/helpers/access/role_check.h"
#include "korval_pos/services/helpers/record_values.h"
#include "korval_shared/models/restaurant_table.h"
#include "korval_shared/models/user.h"
#include "korval_shared/utils/json.h"
#include "korval_shared/utils/value_readers.h"

#include <QHash>
#include <QSet>

#include <unordered_map>

namespace korval {

namespace {
const QString kSales = QStringLiteral("sales");
const QString kLines = QStringLiteral("sales_items");
const QString kFees = QStringLiteral("sell_fees");
const QString kOpen = QStringLiteral("open");

// The stored status of the sale `id`; none when there is no such row.
std::optional<QString> statusOf(SqliteDatabase& db, const QString& id)
{
    const auto row = db.queryOne(QStringLiteral("SELECT status FROM sales WHERE id = ? LIMIT 1"), {jText(id)});
    if (!row) return std::nullopt;
    return Read::lenientText(*row, "status");
}

// Whether another open order than `id` stands at the table: one order per table.
bool tableTaken(SqliteDatabase& db, const QString& tableId, const QString& id)
{
    return db
        .queryOne(QStringLiteral("SELECT 1 FROM sales WHERE status = ? AND tableId = ? AND id <> ? LIMIT 1"),
                  {jText(kOpen), jText(tableId), jText(id)})
        .has_value();
}

// The columns of a stored line, as SellItem::toMap names them; the numeric ones are
// compared as numbers.
constexpr const char* kLineColumns[] = {"id",       "item",    "category",     "name",       "nameEn",      "unit",
                                        "unitName", "unitNameEn", "qty",       "price",      "tax",         "discount",
                                        "invoiceId", "extras", "sourceLineId", "syncStatus", "lastModified"};

bool numericLineColumn(std::string_view column)
{
    return column == "qty" || column == "price" || column == "tax" || column == "discount" || column == "syncStatus";
}

std::optional<std::size_t> lineColumnAt(std::string_view column)
{
    static const std::unordered_map<std::string_view, std::size_t> at = [] {
        std::unordered_map<std::string_view, std::size_t> out;
        for (std::size_t c = 0; c < std::size(kLineColumns); ++c) out.emplace(kLineColumns[c], c);
        return out;
    }();
    const auto found = at.find(column);
    if (found == at.end()) return std::nullopt;
    return found->second;
}

// Stores exactly `lines` under the order, in their order, writing only what changed:
// a table's order grows a few lines at a time, and rewriting all of it on every save
// cost most of a waiter's request. Lines kept keep their rows (and so their place);
// when the kept lines are not in their stored order, or new lines come before kept
// ones, all lines are written again, as the place of a line is its row's. Returns the
// rows as written, in order.
std::vector<Json> writeOpenOrderLines(SqliteDatabase& db, const QString& orderId, const std::vector<SellItem>& lines)
{
    const auto lineIdOf = [](const Json& row) { return Read::lenientText(row, "id"); };
    std::vector<Json> wanted;
    wanted.reserve(lines.size());
    for (const SellItem& line : lines) {
        Json row = line.toMap(orderId);
        // A column the record leaves out is stored empty, as an insert would.
        if (!row.contains("sourceLineId")) row["sourceLineId"] = nullptr;
        wanted.push_back(std::move(row));
    }
    // The stored lines, each as its column values in kLineColumns' order.
    static const QString kStoredSql = [] {
        QStringList columns;
        for (const char* column : kLineColumns) columns << QString::fromLatin1(column);
        return QStringLiteral("SELECT %1 FROM sales_items WHERE invoiceId = ? ORDER BY rowid").arg(columns.join(u", "));
    }();
    std::vector<std::vector<Json>> stored;
    db.each(kStoredSql, {jText(orderId)}, [&](const SqliteDatabase::Row& row) {
        std::vector<Json> values;
        values.reserve(std::size(kLineColumns));
        for (int c = 0; c < static_cast<int>(std::size(kLineColumns)); ++c) {
            if (row.isNull(c)) values.emplace_back(nullptr);
            else if (numericLineColumn(kLineColumns[c])) values.emplace_back(row.real(c));
            else values.emplace_back(row.text(c));
        }
        stored.push_back(std::move(values));
    });
    QHash<QString, std::size_t> storedAt;
    for (std::size_t i = 0; i < stored.size(); ++i) storedAt.insert(qs(stored[i][0].get<std::string>()), i);

    // The kept lines must lead, in their stored order.
    std::size_t keptCount = 0;
    std::optional<std::size_t> lastStored;
    bool inPlace = true;
    QSet<QString> keptIds;
    for (const Json& row : wanted) {
        const QString lineId = lineIdOf(row);
        const auto found = storedAt.constFind(lineId);
        if (found == storedAt.constEnd() || keptIds.contains(lineId)) break;
        if (lastStored && *found < *lastStored) {
            inPlace = false;
            break;
        }
        lastStored = *found;
        keptIds.insert(lineId);
        ++keptCount;
    }
    for (std::size_t i = keptCount; inPlace && i < wanted.size(); ++i)
        if (storedAt.contains(lineIdOf(wanted[i]))) inPlace = false;
    if (!inPlace) {
        db.remove(kLines, QStringLiteral("invoiceId = ?"), {jText(orderId)});
        for (const Json& row : wanted) db.insert(kLines, row);
        return wanted;
    }
    // The lines no longer in the order go in one statement.
    Json keptList = Json::array();
    for (const QString& lineId : std::as_const(keptIds)) keptList.push_back(ss(lineId));
    db.remove(kLines, QStringLiteral("invoiceId = ? AND id NOT IN (SELECT value FROM json_each(?))"),
              {jText(orderId), Json(dumpJson(keptList))});
    for (std::size_t i = 0; i < keptCount; ++i) {
        const std::vector<Json>& was = stored[storedAt.value(lineIdOf(wanted[i]))];
        Json changed = Json::object();
        // Every column of the row is in the record (sourceLineId added above); one it
        // does not know is written.
        for (const auto& [column, value] : wanted[i].items()) {
            const auto at = lineColumnAt(column);
            if (!at || was[*at] != value) changed[column] = value;
        }
        if (!changed.empty())
            db.update(kLines, changed, QStringLiteral("id = ? AND invoiceId = ?"), {wanted[i]["id"], jText(orderId)});
    }
    for (std::size_t i = keptCount; i < wanted.size(); ++i) db.insert(kLines, wanted[i]);
    return wanted;
}
}  // namespace

Outcome<Sell> SalesHelper::saveOpenOrder(const User& actor, const Sell& given)
{
    if (auto refused = missingRole(actor, {QStringLiteral("sell")})) return *refused;
    Sell order = given;
    order.user = idText(actor.id);
    order.userName = actor.name;
    return writeOpenOrder(order);
}

Outcome<int> SalesHelper::deleteOpenOrder(const User& actor, const QString& id)
{
    if (auto refused = missingRole(actor, {QStringLiteral("sell")})) return *refused;
    const int removed = removeOpenOrder(id);
    if (removed == 0) return Refusal{RefusalCode::NotAnOpenOrder};
    return removed;
}

Outcome<Sell> SalesHelper::moveOpenOrder(const User& actor, const QString& id, const RestaurantTable& table)
{
    if (auto refused = missingRole(actor, {QStringLiteral("sell")})) return *refused;
    if (!table.id || table.id->isEmpty()) return Refusal{RefusalCode::RecordMissing};
    return relocateOpenOrder(id, *table.id, table.name);
}

Outcome<Sell> SalesHelper::writeOpenOrder(const Sell& order)
{
    if (!order.tableId || order.tableId->isEmpty()) return Refusal{RefusalCode::OpenOrderWithoutTable};
    if (auto refused = refusedValues(kSales, idText(order.id), RecordValues::sale(order))) return *refused;
    Json row = order.toMap();
    row["status"] = ss(kOpen);
    stampWrite(row, -2);
    row["invoiceNo"] = "";
    const QString id = rowId(row);

    SqliteDatabase::Transaction tx(database());
    // An id from a LAN peer must never overwrite a posted sale.
    const std::optional<QString> existing = statusOf(database(), id);
    if (existing && *existing != kOpen) {
        reportValidationError(kSales, id, QStringLiteral("Only an open table order can be saved here"));
        return Refusal{RefusalCode::NotAnOpenOrder};
    }
    if (tableTaken(database(), *order.tableId, id)) {
        reportValidationError(kSales, id, QStringLiteral("The table already has an open order"));
        return Refusal{RefusalCode::TableHasOpenOrder};
    }
    if (existing)
        database().update(kSales, row, QStringLiteral("id = ?"), {jText(id)});
    else
        database().insert(kSales, row);
    const std::vector<Json> lineRows = writeOpenOrderLines(database(), id, order.items);
    // Fees go with the order, so a table's order comes back as it was left.
    database().remove(kFees, QStringLiteral("saleId = ?"), {jText(id)});
    for (SellFee fee : order.fees) {
        fee.id.reset();
        database().insert(kFees, fee.toMap(id));
    }
    // The order as stored: its row read back, its lines as just written (reading them
    // back gives the same records, at the cost of most of a save).
    const std::optional<Json> header = selectById(kSales, id);
    if (!header) return Refusal{RefusalCode::RecordMissing};
    Sell stored = Sell::fromMap(*header);
    stored.items.clear();
    stored.items.reserve(lineRows.size());
    for (const Json& line : lineRows) stored.items.push_back(SellItem::fromMap(line));
    stored.fees = findOpenSaleFees(id);
    tx.commit();
    return stored;
}

std::optional<Sell> SalesHelper::findOpenSaleForTable(const QString& tableId) const
{
    std::vector<Sell> found = findSales(Filter("status = ? AND tableId = ?", {jText(kOpen), jText(tableId)}),
                                        Page{.limit = 1, .orderBy = SqlText("lastModified DESC")});
    if (found.empty()) return std::nullopt;
    return std::move(found.front());
}

std::vector<Sell> SalesHelper::findOpenSales() const
{
    return findSales(Filter("status = ?", {jText(kOpen)}), Page{.orderBy = SqlText("lastModified DESC")});
}

std::vector<SellFee> SalesHelper::findOpenSaleFees(const QString& id) const
{
    std::vector<SellFee> fees;
    for (const Json& row : database().query(QStringLiteral("SELECT * FROM sell_fees WHERE saleId = ? ORDER BY rowid"),
                                             {jText(id)}))
        fees.push_back(SellFee::fromMap(row));
    return fees;
}

Outcome<Sell> SalesHelper::relocateOpenOrder(const QString& id, const QString& tableId, const QString& tableName)
{
    SqliteDatabase::Transaction tx(database());
    if (statusOf(database(), id) != kOpen) return Refusal{RefusalCode::NotAnOpenOrder};
    if (tableTaken(database(), tableId, id)) {
        reportValidationError(kSales, id, QStringLiteral("The table already has an open order"));
        return Refusal{RefusalCode::TableHasOpenOrder};
    }
    Json row = Json::object();
    row["tableId"] = jText(tableId);
    row["tableName"] = jText(tableName);
    stampWrite(row, -2);
    database().update(kSales, row, QStringLiteral("id = ?"), {jText(id)});
    std::optional<Sell> moved = findSale(id);
    if (!moved) return Refusal{RefusalCode::RecordMissing};
    moved->fees = findOpenSaleFees(id);
    tx.commit();
    return *moved;
}

int SalesHelper::removeOpenOrder(const QString& id)
{
    SqliteDatabase::Transaction tx(database());
    if (statusOf(database(), id) != kOpen) return 0;
    database().remove(kLines, QStringLiteral("invoiceId = ?"), {jText(id)});
    database().remove(kFees, QStringLiteral("saleId = ?"), {jText(id)});
    const int removed = database().remove(kSales, QStringLiteral("id = ? AND status = ?"), {jText(id), jText(kOpen)});
    tx.commit();
    return removed;
}

}  // namespace korval

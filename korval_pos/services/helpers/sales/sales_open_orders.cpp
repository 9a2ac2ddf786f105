// Open table orders: "sales" rows with status "open" that grow at a table until paid.
// They take no number, move no stock, post nothing and are never uploaded.
#include "korval_pos/services/helpers/sales/sales_helper.h"

#include "korval_pos/services/helpers/access/role_check.h"
#include "korval_pos/services/helpers/record_values.h"
#include "korval_shared/models/restaurant_table.h"
#include "korval_shared/models/user.h"
#include "korval_shared/utils/value_readers.h"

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
    database().remove(kLines, QStringLiteral("invoiceId = ?"), {jText(id)});
    for (const SellItem& line : order.items) database().insert(kLines, line.toMap(id));
    // Fees go with the order, so a table's order comes back as it was left.
    database().remove(kFees, QStringLiteral("saleId = ?"), {jText(id)});
    for (SellFee fee : order.fees) {
        fee.id.reset();
        database().insert(kFees, fee.toMap(id));
    }
    std::optional<Sell> stored = findSale(id);
    if (!stored) return Refusal{RefusalCode::RecordMissing};
    stored->fees = findOpenSaleFees(id);
    tx.commit();
    return *stored;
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

// Open table orders: "sales" rows with status "open" that grow at a table until paid.
// They take no number, move no stock, post nothing and are never uploaded.
#include "korval_pos/services/helpers/sales/sales_helper.h"

namespace korval {

namespace {
const QString kSales = QStringLiteral("sales");
const QString kLines = QStringLiteral("sales_items");
const QString kOpen = QStringLiteral("open");
}  // namespace

std::optional<Sell> SalesHelper::upsertOpenSale(const Sell& order)
{
    if (!order.tableId || order.tableId->isEmpty()) return std::nullopt;
    Json row = order.toMap();
    row["status"] = ss(kOpen);
    stampWrite(row, -2);
    row["invoiceNo"] = "";
    const QString id = rowId(row);

    SqliteDatabase::Transaction tx(database());
    // An id from a LAN peer must never overwrite a posted sale.
    const auto existing = database().queryOne(QStringLiteral("SELECT status FROM sales WHERE id = ? LIMIT 1"), {jText(id)});
    if (existing && (*existing)["status"] != ss(kOpen)) {
        reportValidationError(kSales, id, QStringLiteral("Only an open table order can be saved here"));
        return std::nullopt;
    }
    if (database().queryOne(QStringLiteral("SELECT 1 FROM sales WHERE status = ? AND tableId = ? AND id <> ? LIMIT 1"),
                            {jText(kOpen), jText(*order.tableId), jText(id)})) {
        reportValidationError(kSales, id, QStringLiteral("The table already has an open order"));
        return std::nullopt;
    }
    if (existing)
        database().update(kSales, row, QStringLiteral("id = ?"), {jText(id)});
    else
        database().insert(kSales, row);
    database().remove(kLines, QStringLiteral("invoiceId = ?"), {jText(id)});
    for (const SellItem& line : order.items) database().insert(kLines, line.toMap(id));
    std::optional<Sell> stored = findSale(id);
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

int SalesHelper::deleteOpenSale(const QString& id)
{
    SqliteDatabase::Transaction tx(database());
    const auto existing = database().queryOne(QStringLiteral("SELECT status FROM sales WHERE id = ? LIMIT 1"), {jText(id)});
    if (!existing || (*existing)["status"] != ss(kOpen)) return 0;
    database().remove(kLines, QStringLiteral("invoiceId = ?"), {jText(id)});
    const int removed = database().remove(kSales, QStringLiteral("id = ? AND status = ?"), {jText(id), jText(kOpen)});
    tx.commit();
    return removed;
}

}  // namespace korval

/*
 * Reads from the database which items are low on stock and which purchase lines carry an expiry
 * date that still matters. The queries are put together from shared text pieces, so the list and
 * the single-item lookup apply the same conditions. The row readers then turn the expiry results
 * into AlertItem and ExpiryLine records, while low-stock rows go out as they were read. Nothing
 * here writes.
 */
#include "korval_pos/services/helpers/catalogue/stock_alert_helper.h"

#include "korval_shared/models/payment_kind.h"
#include "korval_shared/utils/value_readers.h"

namespace korval {

namespace {

// Ends inside its WHERE clause, so callers can append a further AND or an ORDER BY. A NULL
// quantity fails the comparison, which keeps such items off the low list; with a threshold of 5, a
// stock of 5 is low and 5.5 is not.
const QString kLowStockColumns = QStringLiteral(
    "SELECT id, name, nameEn, qty, lowStockThreshold FROM items "
    "WHERE qtyReminderEnabled = 1 AND lowStockThreshold > 0 AND qty <= lowStockThreshold");

// The aliases keep the item's id and quantity apart from the line's when both column lists stand
// in one SELECT; the row readers below look the values up by these names.
const QString kAlertItemColumns = QStringLiteral(
    "i.id AS itemId, i.name, i.nameEn, i.qty AS itemQty, i.lowStockThreshold, i.qtyReminderEnabled, "
    "i.expiryReminderEnabled");
const QString kExpiryLineColumns = QStringLiteral("pi.id AS lineId, pi.expiryDate, pi.qty AS lineQty");
// A purchase line whose goods all went back to the supplier has nothing left to expire:
// the purchase's returns of that unit take up all it bought of it. (Lines of one
// purchase with the same unit share its returns: they stay while any of it is left.)
const QString kHasExpiryDate = QStringLiteral(
    "pi.expiryDate IS NOT NULL AND pi.expiryDate != '' AND (pi.invoiceId IS NULL OR "
    "(SELECT COALESCE(SUM(b.qty), 0) FROM purchases_items b WHERE b.invoiceId = pi.invoiceId AND b.unit IS pi.unit) > "
    "(SELECT COALESCE(SUM(ri.qty), 0) FROM purchases_items ri JOIN purchases r ON r.id = ri.invoiceId "
    "WHERE ri.item = pi.item AND ri.unit IS pi.unit AND r.invoiceId = pi.invoiceId AND r.type = ?))");
// The id settles lines with the same date, so their order does not vary between reads.
const QString kByExpiryDate = QStringLiteral(" ORDER BY pi.expiryDate ASC, pi.id ASC");

AlertItem alertItemOf(const Json& row)
{
    return AlertItem{.id = Read::lenientText(row, "itemId"),
                     .name = Read::lenientText(row, "name"),
                     .nameEn = Read::optionalText(row, "nameEn"),
                     .qty = Read::lenientReal(row, "itemQty"),
                     .lowStockThreshold = Read::integer64(row, "lowStockThreshold"),
                     .qtyReminder = Read::lenientFlag(row, "qtyReminderEnabled"),
                     .expiryReminder = Read::lenientFlag(row, "expiryReminderEnabled")};
}

ExpiryLine expiryLineOf(const Json& row, AlertItem item)
{
    // The query only tests that the date is neither NULL nor empty, so the type is checked here
    // and a value that is not text becomes none.
    const Json& date = Read::at(row, "expiryDate");
    return ExpiryLine{.id = Read::lenientText(row, "lineId"),
                      .expiryDate = date.is_string() ? std::optional(qs(date.get<std::string>())) : std::nullopt,
                      .qty = Read::lenientReal(row, "lineQty"),
                      .item = std::move(item)};
}

}  // namespace

std::vector<Json> StockAlertHelper::getLowStockItems() const
{
    return catchingRead(QStringLiteral("Error getting low stock items: "),
                        [this] { return database().query(kLowStockColumns + QStringLiteral(" ORDER BY qty ASC")); });
}

std::optional<Json> StockAlertHelper::findLowStockItem(const QString& itemId) const
{
    return database().queryOne(kLowStockColumns + QStringLiteral(" AND id = ?"), {jText(itemId)});
}

std::vector<ExpiryLine> StockAlertHelper::getExpiryLines() const
{
    // Stock on hand only: an empty shelf has nothing left to expire.
    const auto rows = database().query(QStringLiteral("SELECT ") + kExpiryLineColumns + QStringLiteral(", ") +
                                       kAlertItemColumns +
                                       QStringLiteral(" FROM purchases_items pi JOIN items i ON i.id = pi.item "
                                                      "WHERE i.expiryReminderEnabled = 1 AND i.qty > 0 AND ") +
                                       kHasExpiryDate + kByExpiryDate,
                                       {jText(storedType(DocumentType::Return))});
    std::vector<ExpiryLine> out;
    out.reserve(rows.size());
    for (const Json& row : rows) out.push_back(expiryLineOf(row, alertItemOf(row)));
    return out;
}

// The reminder flags are read but do not filter, so an item with both switched off is still
// returned.
std::optional<AlertItem> StockAlertHelper::findAlertItem(const QString& itemId) const
{
    const auto row =
        database().queryOne(QStringLiteral("SELECT ") + kAlertItemColumns + QStringLiteral(" FROM items i WHERE i.id = ?"),
                            {jText(itemId)});
    if (!row) return std::nullopt;
    return alertItemOf(*row);
}

std::vector<ExpiryLine> StockAlertHelper::getExpiryLinesOf(const AlertItem& item) const
{
    // The values follow the order of the question marks: the item first, then the return type
    // inside kHasExpiryDate. If one purchase has lines of 10 and 5 in the same unit, a return of
    // 10 leaves both in the result (15 > 10), and a return of 15 drops both.
    const auto rows = database().query(QStringLiteral("SELECT ") + kExpiryLineColumns +
                                           QStringLiteral(" FROM purchases_items pi WHERE pi.item = ? AND ") +
                                           kHasExpiryDate + kByExpiryDate,
                                       {jText(item.id), jText(storedType(DocumentType::Return))});
    std::vector<ExpiryLine> out;
    out.reserve(rows.size());
    for (const Json& row : rows) out.push_back(expiryLineOf(row, item));
    return out;
}

}  // namespace korval

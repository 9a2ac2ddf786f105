// Open table orders: "sales" rows with status "open" that grow at a table until paid.
// They take no number, move no stock, post nothing and are never uploaded.
#include "korval_pos/services/helpers/sales/sales_helper.h"

#include "korval_pos/services/helpers/access/role_check.h"
#include "korval_pos/services/helpers/record_values.h"
#include "korval_shared/models/restaurant_table.h"
#include "korval_shared/models/user.h"
#include "korval_shared/utils/bson_id.h"
#include "korval_shared/utils/json.h"
#include "korval_shared/utils/value_readers.h"

#include <array>
#include <unordered_map>
#include <unordered_set>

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
enum LineColumn {
    kId, kItem, kCategory, kName, kNameEn, kUnit, kUnitName, kUnitNameEn, kQty, kPrice, kTax, kDiscount, kInvoiceId,
    kExtras, kSourceLineId, kSyncStatus, kLastModified, kLineColumnCount
};
static_assert(std::size(kLineColumns) == kLineColumnCount);

bool numericLineColumn(int column)
{
    return column == kQty || column == kPrice || column == kTax || column == kDiscount || column == kSyncStatus;
}

}  // namespace

// Named (not file-local): SalesHelper::OpenOrderRead holds them.
namespace open_order_values {
// One column of a line as stored: NULL, its text, or (a numeric column) its number. A
// table's order is read and compared on every waiter's request: typed values cost a
// fraction of a Json object per row.
struct LineValue {
    bool null = true;
    std::string text;
    double number = 0;
    bool operator==(const LineValue&) const = default;
};
}  // namespace open_order_values

namespace {
using open_order_values::LineValue;
using LineValues = std::array<LineValue, kLineColumnCount>;

LineValue lineText(const QString& text) { return {.null = false, .text = ss(text)}; }
LineValue lineText(const std::optional<QString>& text) { return text ? lineText(*text) : LineValue{}; }
LineValue lineNumber(double number) { return {.null = false, .number = number}; }

// What SellItem::toMap stores for the line under the order.
LineValues lineValues(const SellItem& line, const QString& orderId)
{
    LineValues v;
    v[kId] = lineText(line.id ? *line.id : BsonId::generate());
    v[kItem] = lineText(line.item);
    v[kCategory] = lineText(line.category);
    v[kName] = lineText(line.name);
    v[kNameEn] = lineText(line.nameEn);
    v[kUnit] = lineText(line.unit);
    v[kUnitName] = lineText(line.unitName);
    v[kUnitNameEn] = lineText(line.unitNameEn);
    v[kQty] = lineNumber(line.qty);
    v[kPrice] = lineNumber(line.price);
    v[kTax] = lineNumber(line.tax);
    v[kDiscount] = lineNumber(line.discount);
    v[kInvoiceId] = lineText(orderId);
    v[kExtras] = lineText(line.extras.join(QLatin1Char(',')));
    v[kSourceLineId] = lineText(line.sourceLineId);
    v[kSyncStatus] = lineNumber(line.syncStatus);
    v[kLastModified] = lineText(line.lastModified.toIso());
    return v;
}

LineValues lineValues(const SqliteDatabase::Row& row)
{
    LineValues v;
    for (int c = 0; c < kLineColumnCount; ++c) {
        if (row.isNull(c)) continue;
        if (numericLineColumn(c)) v[c] = lineNumber(row.real(c));
        else v[c] = {.null = false, .text = row.text(c)};
    }
    return v;
}

Json lineJson(const LineValue& value, int column)
{
    if (value.null) return nullptr;
    if (column == kSyncStatus) return static_cast<long long>(value.number);
    if (numericLineColumn(column)) return value.number;
    return value.text;
}

Json lineRow(const LineValues& values)
{
    Json row = Json::object();
    for (int c = 0; c < kLineColumnCount; ++c) row[kLineColumns[c]] = lineJson(values[c], c);
    return row;
}

// The record SellItem::fromMap reads from the same columns. `modified`: the time the
// "lastModified" text was written from, which its text would give back.
SellItem lineRecord(const LineValues& v, const std::optional<DateTime>& modified = std::nullopt)
{
    const auto text = [&](int c) { return v[c].null ? QString() : qs(v[c].text); };
    const auto optional = [&](int c) { return v[c].null ? std::nullopt : std::optional<QString>(qs(v[c].text)); };
    SellItem line{.id = optional(kId), .item = text(kItem), .category = text(kCategory), .name = text(kName),
                  .nameEn = optional(kNameEn), .unit = text(kUnit), .unitName = text(kUnitName),
                  .unitNameEn = optional(kUnitNameEn), .qty = v[kQty].number, .price = v[kPrice].number,
                  .tax = v[kTax].number, .discount = v[kDiscount].number, .invoiceId = text(kInvoiceId),
                  .sourceLineId = optional(kSourceLineId), .syncStatus = static_cast<int>(v[kSyncStatus].number)};
    if (!v[kExtras].null)
        for (const QString& piece : text(kExtras).split(QLatin1Char(',')))
            if (!piece.trimmed().isEmpty()) line.extras.append(piece);
    if (modified && !v[kLastModified].null) {
        line.lastModified = *modified;
        return line;
    }
    const std::optional<DateTime> parsed = v[kLastModified].null ? std::nullopt : DateTime::parse(text(kLastModified));
    line.lastModified = parsed ? *parsed : DateTime::now();
    return line;
}

// The order's stored lines in their order, as column values.
std::vector<LineValues> storedLines(SqliteDatabase& db, const QString& orderId)
{
    static const QString kStoredSql = [] {
        QStringList columns;
        for (const char* column : kLineColumns) columns << QString::fromLatin1(column);
        return QStringLiteral("SELECT %1 FROM sales_items WHERE invoiceId = ? ORDER BY rowid").arg(columns.join(u", "));
    }();
    std::vector<LineValues> stored;
    db.each(kStoredSql, {jText(orderId)}, [&](const SqliteDatabase::Row& row) { stored.push_back(lineValues(row)); });
    return stored;
}

// The header columns Sell::fromMap reads, in the order headerRecord takes them.
constexpr const char* kHeaderColumns[] = {
    "id",       "invoiceId", "invoiceNo", "customer",  "customerName", "customerTaxNo", "customerPhone",
    "user",     "userName",  "type",      "cash",      "ePayment",     "tax",           "discount",
    "total",    "paid",      "address",   "tableId",   "tableName",    "waiter",        "waiterName",
    "orderType", "status",   "createdAt", "syncStatus", "lastModified"};

// The record Sell::fromMap makes of the same row, read typed: the general row read and
// its Json cost most of reading a table's order on every waiter's request.
Sell headerRecord(const SqliteDatabase::Row& row)
{
    int c = 0;
    const auto optional = [&]() -> std::optional<QString> {
        const int at = c++;
        return row.isNull(at) ? std::nullopt : std::optional<QString>(qs(row.text(at)));
    };
    const auto text = [&] { return optional().value_or(QString()); };
    const auto textOr = [&](const QString& fallback) {
        const QString t = text();
        return t.isEmpty() ? fallback : t;
    };
    const auto real = [&] { return row.real(c++); };
    const auto optionalReal = [&]() -> std::optional<double> {
        const int at = c++;
        return row.isNull(at) ? std::nullopt : std::optional<double>(row.real(at));
    };
    const auto dateTime = [&] {
        const std::optional<QString> t = optional();
        const std::optional<DateTime> parsed = t ? DateTime::parse(*t) : std::nullopt;
        return parsed ? *parsed : DateTime::now();
    };
    Sell s;
    s.id = optional();
    s.invoiceId = optional();
    s.invoiceNo = text();
    s.customer = optional();
    s.customerName = optional();
    s.customerTaxNo = optional();
    s.customerPhone = optional();
    s.user = text();
    s.userName = text();
    s.type = text();
    s.cash = real();
    s.ePayment = real();
    s.tax = real();
    s.discount = real();
    s.total = real();
    s.paid = optionalReal();
    s.address = optional();
    s.tableId = optional();
    s.tableName = optional();
    s.waiter = optional();
    s.waiterName = optional();
    s.orderType = textOr(QStringLiteral("dineIn"));
    s.status = textOr(QStringLiteral("closed"));
    s.createdAt = dateTime();
    s.syncStatus = static_cast<int>(optionalReal().value_or(0));
    s.lastModified = dateTime();
    return s;
}

// Stores exactly `lines` under the order, in their order, writing only what changed:
// a table's order grows a few lines at a time, and rewriting all of it on every save
// cost most of a waiter's request. Lines kept keep their rows (and so their place);
// when the kept lines are not in their stored order, or new lines come before kept
// ones, all lines are written again, as the place of a line is its row's. Returns the
// lines as stored, in order.
// `storedAsRead`: the order's lines as read earlier in the same transaction.
std::vector<SellItem> writeOpenOrderLines(SqliteDatabase& db, const QString& orderId, const std::vector<SellItem>& lines,
                                          const std::vector<LineValues>* storedAsRead)
{
    std::vector<LineValues> wanted;
    wanted.reserve(lines.size());
    for (const SellItem& line : lines) wanted.push_back(lineValues(line, orderId));
    std::vector<LineValues> readNow;
    if (!storedAsRead) readNow = storedLines(db, orderId);
    const std::vector<LineValues>& stored = storedAsRead ? *storedAsRead : readNow;
    std::unordered_map<std::string, std::size_t> storedAt;
    for (std::size_t i = 0; i < stored.size(); ++i) storedAt.emplace(stored[i][kId].text, i);

    // The kept lines must lead, in their stored order.
    std::size_t keptCount = 0;
    std::optional<std::size_t> lastStored;
    bool inPlace = true;
    std::unordered_set<std::string> keptIds;
    for (const LineValues& line : wanted) {
        const auto found = storedAt.find(line[kId].text);
        if (found == storedAt.end() || keptIds.contains(line[kId].text)) break;
        if (lastStored && found->second < *lastStored) {
            inPlace = false;
            break;
        }
        lastStored = found->second;
        keptIds.insert(line[kId].text);
        ++keptCount;
    }
    for (std::size_t i = keptCount; inPlace && i < wanted.size(); ++i)
        if (storedAt.contains(wanted[i][kId].text)) inPlace = false;
    std::vector<SellItem> written;
    written.reserve(wanted.size());
    // Each line's time as given: its text was just written from it.
    for (std::size_t i = 0; i < wanted.size(); ++i) written.push_back(lineRecord(wanted[i], lines[i].lastModified));
    if (!inPlace) {
        db.remove(kLines, QStringLiteral("invoiceId = ?"), {jText(orderId)});
        for (const LineValues& line : wanted) db.insert(kLines, lineRow(line));
        return written;
    }
    // The lines no longer in the order go in one statement; a waiter's lines mostly only
    // add to a stored order, and then there are none.
    if (stored.empty() || keptIds.size() < stored.size()) {
        Json keptList = Json::array();
        for (const std::string& lineId : keptIds) keptList.push_back(lineId);
        db.remove(kLines, QStringLiteral("invoiceId = ? AND id NOT IN (SELECT value FROM json_each(?))"),
                  {jText(orderId), Json(dumpJson(keptList))});
    }
    for (std::size_t i = 0; i < keptCount; ++i) {
        const LineValues& was = stored[storedAt.at(wanted[i][kId].text)];
        Json changed = Json::object();
        for (int c = 0; c < kLineColumnCount; ++c)
            if (!(was[c] == wanted[i][c])) changed[kLineColumns[c]] = lineJson(wanted[i][c], c);
        if (!changed.empty())
            db.update(kLines, changed, QStringLiteral("id = ? AND invoiceId = ?"), {wanted[i][kId].text, jText(orderId)});
    }
    for (std::size_t i = keptCount; i < wanted.size(); ++i) db.insert(kLines, lineRow(wanted[i]));
    return written;
}
}  // namespace

struct SalesHelper::OpenOrderRead {
    QString orderId;
    std::vector<LineValues> lines;
    bool hadFees = true;
};

Outcome<Sell> SalesHelper::saveOpenOrder(const User& actor, const Sell& given, const OpenOrderRead* asRead)
{
    if (auto refused = missingRole(actor, {QStringLiteral("sell")})) return *refused;
    Sell order = given;
    order.user = idText(actor.id);
    order.userName = actor.name;
    return writeOpenOrder(order, asRead);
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

Outcome<Sell> SalesHelper::writeOpenOrder(const Sell& order, const OpenOrderRead* asRead)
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
    const std::optional<Json> existing =
        database().queryOne(QStringLiteral("SELECT * FROM sales WHERE id = ? LIMIT 1"), {jText(id)});
    if (existing && Read::lenientText(*existing, "status") != kOpen) {
        reportValidationError(kSales, id, QStringLiteral("Only an open table order can be saved here"));
        return Refusal{RefusalCode::NotAnOpenOrder};
    }
    if (tableTaken(database(), *order.tableId, id)) {
        reportValidationError(kSales, id, QStringLiteral("The table already has an open order"));
        return Refusal{RefusalCode::TableHasOpenOrder};
    }
    // The header as stored now: what was there with what changed, or the new row.
    Json header = existing ? *existing : row;
    if (existing) {
        // Only the columns that change: a table's order is saved on every waiter's
        // request, and writing each column rewrote every index of the sales.
        Json changed = Json::object();
        for (const auto& [column, value] : row.items()) {
            const auto was = existing->find(column);
            if (was == existing->end() || *was != value) changed[column] = value;
        }
        if (!changed.empty()) database().update(kSales, changed, QStringLiteral("id = ?"), {jText(id)});
        for (const auto& [column, value] : changed.items()) header[column] = value;
    } else {
        database().insert(kSales, row);
    }
    const bool readHere = asRead && asRead->orderId == id;
    std::vector<SellItem> lines = writeOpenOrderLines(database(), id, order.items, readHere ? &asRead->lines : nullptr);
    // Fees go with the order, so a table's order comes back as it was left. An order
    // read without fees and saved without them has none to rewrite.
    const bool noFees = readHere && !asRead->hadFees && order.fees.empty();
    if (!noFees) {
        database().remove(kFees, QStringLiteral("saleId = ?"), {jText(id)});
        for (SellFee fee : order.fees) {
            fee.id.reset();
            database().insert(kFees, fee.toMap(id));
        }
    }
    // The order as stored: its row and its lines as just written (reading them back
    // gives the same records, at the cost of most of a save).
    Sell stored = Sell::fromMap(header);
    stored.items = std::move(lines);
    if (!noFees) stored.fees = findOpenSaleFees(id);
    tx.commit();
    return stored;
}

std::optional<Sell> SalesHelper::findOpenSaleForTable(const QString& tableId,
                                                      std::shared_ptr<const OpenOrderRead>* asRead) const
{
    if (asRead) asRead->reset();
    static const QString kHeaderSql = [] {
        QStringList columns;
        for (const char* column : kHeaderColumns) columns << QStringLiteral("\"%1\"").arg(QLatin1String(column));
        return QStringLiteral("SELECT %1 FROM sales WHERE status = ? AND tableId = ? ORDER BY lastModified DESC LIMIT 1")
            .arg(columns.join(u", "));
    }();
    std::optional<Sell> found;
    database().each(kHeaderSql, {jText(kOpen), jText(tableId)},
                    [&](const SqliteDatabase::Row& row) { found = headerRecord(row); });
    if (!found) return std::nullopt;
    Sell& order = *found;
    // Read typed: every waiter's request reads its table's order.
    auto read = std::make_shared<OpenOrderRead>(OpenOrderRead{.orderId = idText(order.id),
                                                              .lines = storedLines(database(), idText(order.id))});
    for (const LineValues& line : read->lines) order.items.push_back(lineRecord(line));
    order.fees = findOpenSaleFees(idText(order.id));
    read->hadFees = !order.fees.empty();
    if (asRead) *asRead = std::move(read);
    return found;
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

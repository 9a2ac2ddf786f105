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

#include <QHash>
#include <QSet>

#include <array>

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
// fraction of a Json object per row, and texts kept as QString pass to and from the
// records without decoding again.
struct LineValue {
    bool null = true;
    QString text;
    double number = 0;
    bool operator==(const LineValue&) const = default;
};
}  // namespace open_order_values

namespace {
using open_order_values::LineValue;
using LineValues = std::array<LineValue, kLineColumnCount>;

LineValue lineText(const QString& text) { return {.null = false, .text = text}; }
LineValue lineText(const std::optional<QString>& text) { return text ? lineText(*text) : LineValue{}; }
LineValue lineNumber(double number) { return {.null = false, .number = number}; }

// What SellItem::toMap stores for the line under the order. `timeText`: the stored text
// of the line's time when it is the time read from it (written again as it was).
LineValues lineValues(const SellItem& line, const QString& orderId, const QString* timeText = nullptr)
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
    v[kLastModified] = lineText(timeText ? *timeText : line.lastModified.toIso());
    return v;
}

// `previous`: the row read before, whose texts are shared where the bytes are the same
// (the lines of one order repeat most of theirs: its id, units, times).
LineValues lineValues(const SqliteDatabase::Row& row, const LineValues* previous,
                      std::array<std::string, kLineColumnCount>& previousBytes)
{
    LineValues v;
    for (int c = 0; c < kLineColumnCount; ++c) {
        if (numericLineColumn(c)) {
            if (!row.isNull(c)) v[c] = lineNumber(row.real(c));
            continue;
        }
        const std::string_view bytes = row.textView(c);
        if (!bytes.data()) continue;  // NULL
        if (previous && !(*previous)[c].null && bytes == previousBytes[c]) {
            v[c] = (*previous)[c];
            continue;
        }
        v[c] = {.null = false, .text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()))};
        previousBytes[c].assign(bytes);
    }
    return v;
}

Json lineJson(const LineValue& value, int column)
{
    if (value.null) return nullptr;
    if (column == kSyncStatus) return static_cast<long long>(value.number);
    if (numericLineColumn(column)) return value.number;
    return ss(value.text);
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
    const auto text = [&](int c) { return v[c].null ? QString() : v[c].text; };
    const auto optional = [&](int c) { return v[c].null ? std::nullopt : std::optional<QString>(v[c].text); };
    SellItem line{.id = optional(kId), .item = text(kItem), .category = text(kCategory), .name = text(kName),
                  .nameEn = optional(kNameEn), .unit = text(kUnit), .unitName = text(kUnitName),
                  .unitNameEn = optional(kUnitNameEn), .qty = v[kQty].number, .price = v[kPrice].number,
                  .tax = v[kTax].number, .discount = v[kDiscount].number, .invoiceId = text(kInvoiceId),
                  .sourceLineId = optional(kSourceLineId), .syncStatus = static_cast<int>(v[kSyncStatus].number)};
    if (!v[kExtras].null && !v[kExtras].text.isEmpty())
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
    stored.reserve(32);
    std::array<std::string, kLineColumnCount> previousBytes;
    db.each(kStoredSql, {jText(orderId)}, [&](const SqliteDatabase::Row& row) {
        stored.push_back(lineValues(row, stored.empty() ? nullptr : &stored.back(), previousBytes));
    });
    return stored;
}

// Stores exactly `lines` under the order, in their order, writing only what changed:
// a table's order grows a few lines at a time, and rewriting all of it on every save
// cost most of a waiter's request. Lines kept keep their rows (and so their place);
// when the kept lines are not in their stored order, or new lines come before kept
// ones, all lines are written again, as the place of a line is its row's. Returns the
// lines as stored, in order.
// `storedAsRead`: the order's lines as read earlier in the same transaction, and the
// times read from them (none where the text is not in the form written).
std::vector<SellItem> writeOpenOrderLines(SqliteDatabase& db, const QString& orderId, const std::vector<SellItem>& lines,
                                          const std::vector<LineValues>* storedAsRead,
                                          const std::vector<std::optional<DateTime>>* timesAsRead)
{
    std::vector<LineValues> readNow;
    if (!storedAsRead) readNow = storedLines(db, orderId);
    const std::vector<LineValues>& stored = storedAsRead ? *storedAsRead : readNow;
    QHash<QString, std::size_t> storedAt;
    for (std::size_t i = 0; i < stored.size(); ++i)
        if (!storedAt.contains(stored[i][kId].text)) storedAt.insert(stored[i][kId].text, i);
    const bool timesRead = storedAsRead && timesAsRead && timesAsRead->size() == stored.size();
    std::vector<LineValues> wanted;
    wanted.reserve(lines.size());
    for (const SellItem& line : lines) {
        const QString* timeText = nullptr;
        if (timesRead && line.id) {
            const auto at = storedAt.constFind(*line.id);
            const std::optional<DateTime>* read = at == storedAt.constEnd() ? nullptr : &(*timesAsRead)[at.value()];
            if (read && *read && **read == line.lastModified && (*read)->isUtc() == line.lastModified.isUtc())
                timeText = &stored[at.value()][kLastModified].text;
        }
        wanted.push_back(lineValues(line, orderId, timeText));
    }

    // The kept lines must lead, in their stored order.
    std::size_t keptCount = 0;
    std::optional<std::size_t> lastStored;
    bool inPlace = true;
    QSet<QString> keptIds;
    for (const LineValues& line : wanted) {
        const auto found = storedAt.constFind(line[kId].text);
        if (found == storedAt.constEnd() || keptIds.contains(line[kId].text)) break;
        if (lastStored && found.value() < *lastStored) {
            inPlace = false;
            break;
        }
        lastStored = found.value();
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
    if (stored.empty() || static_cast<std::size_t>(keptIds.size()) < stored.size()) {
        Json keptList = Json::array();
        for (const QString& lineId : keptIds) keptList.push_back(ss(lineId));
        db.remove(kLines, QStringLiteral("invoiceId = ? AND id NOT IN (SELECT value FROM json_each(?))"),
                  {jText(orderId), Json(dumpJson(keptList))});
    }
    for (std::size_t i = 0; i < keptCount; ++i) {
        const LineValues& was = stored[storedAt.value(wanted[i][kId].text)];
        Json changed = Json::object();
        for (int c = 0; c < kLineColumnCount; ++c)
            if (!(was[c] == wanted[i][c])) changed[kLineColumns[c]] = lineJson(wanted[i][c], c);
        if (!changed.empty())
            db.update(kLines, changed, QStringLiteral("id = ? AND invoiceId = ?"), {jText(wanted[i][kId].text), jText(orderId)});
    }
    for (std::size_t i = keptCount; i < wanted.size(); ++i) db.insert(kLines, lineRow(wanted[i]));
    return written;
}
}  // namespace

struct SalesHelper::OpenOrderRead {
    QString orderId;
    Json header;  // the order's row, whole
    std::vector<LineValues> lines;
    bool hadFees = true;
    std::vector<std::optional<DateTime>> times;  // each line's time as read, where its text is as written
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
    const bool readHere = asRead && asRead->orderId == id;
    // An id from a LAN peer must never overwrite a posted sale.
    std::optional<Json> readNow;
    if (!readHere) readNow = database().queryOne(QStringLiteral("SELECT * FROM sales WHERE id = ? LIMIT 1"), {jText(id)});
    const Json* existing = readHere ? &asRead->header : (readNow ? &*readNow : nullptr);
    if (existing && Read::lenientText(*existing, "status") != kOpen) {
        reportValidationError(kSales, id, QStringLiteral("Only an open table order can be saved here"));
        return Refusal{RefusalCode::NotAnOpenOrder};
    }
    if (tableTaken(database(), *order.tableId, id)) {
        reportValidationError(kSales, id, QStringLiteral("The table already has an open order"));
        return Refusal{RefusalCode::TableHasOpenOrder};
    }
    if (existing) {
        // Only the columns that change: a table's order is saved on every waiter's
        // request, and writing each column rewrote every index of the sales.
        Json changed = Json::object();
        for (const auto& [column, value] : row.items()) {
            const auto was = existing->find(column);
            if (was == existing->end() || *was != value) changed[column] = value;
        }
        if (!changed.empty()) database().update(kSales, changed, QStringLiteral("id = ?"), {jText(id)});
    } else {
        database().insert(kSales, row);
    }
    std::vector<SellItem> lines = writeOpenOrderLines(database(), id, order.items, readHere ? &asRead->lines : nullptr,
                                                      readHere ? &asRead->times : nullptr);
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
    // gives the same records, at the cost of most of a save). Every column of the row
    // is stored as written or was stored equal to it.
    Sell stored = Sell::fromMap(row);
    stored.items = std::move(lines);
    if (!noFees) stored.fees = findOpenSaleFees(id);
    tx.commit();
    return stored;
}

std::optional<Sell> SalesHelper::findOpenSaleForTable(const QString& tableId,
                                                      std::shared_ptr<const OpenOrderRead>* asRead) const
{
    if (asRead) asRead->reset();
    std::optional<Json> header = database().queryOne(
        QStringLiteral("SELECT * FROM sales WHERE status = ? AND tableId = ? ORDER BY lastModified DESC LIMIT 1"),
        {jText(kOpen), jText(tableId)});
    if (!header) return std::nullopt;
    std::optional<Sell> found = Sell::fromMap(*header);
    Sell& order = *found;
    // The lines read typed: every waiter's request reads its table's order.
    std::vector<LineValues> lines = storedLines(database(), idText(order.id));
    order.items.reserve(lines.size());
    for (const LineValues& line : lines) order.items.push_back(lineRecord(line));
    order.fees = findOpenSaleFees(idText(order.id));
    if (!asRead) return found;
    // For the save that follows in the same transaction, to compare against.
    auto read = std::make_shared<OpenOrderRead>(OpenOrderRead{.orderId = idText(order.id), .header = std::move(*header),
                                                              .lines = std::move(lines), .hadFees = !order.fees.empty()});
    read->times.reserve(read->lines.size());
    for (std::size_t i = 0; i < read->lines.size(); ++i) {
        const LineValue& text = read->lines[i][kLastModified];
        const DateTime& time = order.items[i].lastModified;
        read->times.push_back(!text.null && time.writesAs(text.text) ? std::optional<DateTime>(time) : std::nullopt);
    }
    *asRead = std::move(read);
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

std::optional<QString> SalesHelper::lastTableBillNo(const QString& tableId) const
{
    const std::optional<Json> row = database().queryOne(
        QStringLiteral("SELECT invoiceNo FROM sales WHERE status = ? AND tableId = ? ORDER BY rowid DESC LIMIT 1"),
        {jText(Sell{}.status), jText(tableId)});
    if (!row) return std::nullopt;
    const QString number = Read::lenientText(*row, "invoiceNo");
    return number.isEmpty() ? std::nullopt : std::optional<QString>(number);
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

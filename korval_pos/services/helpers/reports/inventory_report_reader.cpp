#include "korval_pos/services/helpers/reports/inventory_report_reader.h"

#include "korval_pos/services/helpers/access/role_check.h"
#include "korval_pos/services/helpers/reports/inventory_report_engine.h"

#include <QHash>

#include <sqlite3.h>

#include <stdexcept>
#include <string>
#include <unordered_map>

namespace korval {

namespace {

// Thousands of rows: read column by column straight from the statement, without a JSON
// row in between.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : m_db(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) fail();
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(int index, const QString& value)
    {
        const QByteArray utf8 = value.toUtf8();
        if (sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT) != SQLITE_OK) fail();
    }
    bool next()
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) fail();
        return false;
    }
    QString text(int column) const
    {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        return bytes ? QString::fromUtf8(bytes, sqlite3_column_bytes(m_stmt, column)) : QString();
    }
    std::optional<QString> optionalText(int column) const
    {
        if (sqlite3_column_type(m_stmt, column) == SQLITE_NULL) return std::nullopt;
        return text(column);
    }
    double real(int column) const { return sqlite3_column_double(m_stmt, column); }
    std::optional<double> optionalReal(int column) const
    {
        if (sqlite3_column_type(m_stmt, column) == SQLITE_NULL) return std::nullopt;
        return real(column);
    }
    sqlite3_int64 integer(int column) const { return sqlite3_column_int64(m_stmt, column); }
    sqlite3_stmt* handle() const { return m_stmt; }
    bool isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }

private:
    [[noreturn]] void fail() const
    {
        throw SqliteError(sqlite3_extended_errcode(m_db), sqlite3_errmsg(m_db));
    }
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

// A LEFT JOIN keeps the documents as its outer loop, so each document's lines come
// together, and documents without lines still bring their totals. Names are read only
// for lines without an item id.
constexpr const char* kSaleLines =
    "SELECT s.rowid, s.createdAt, s.type, s.total, l.item, "
    "CASE WHEN COALESCE(l.item, '') = '' THEN l.name END, CASE WHEN COALESCE(l.item, '') = '' THEN l.nameEn END, "
    "l.unit, l.qty, l.price, l.tax, l.rowid "
    "FROM sales s LEFT JOIN sales_items l ON l.invoiceId = s.id "
    "WHERE s.createdAt >= ?1 AND s.createdAt < ?2 AND s.status IS NOT 'open' "
    "AND s.type IN ('Cash', 'E-Payment', 'Dual', 'Delayed', 'Return')";
constexpr const char* kPurchaseLines =
    "SELECT p.rowid, p.createdAt, p.type, p.total, l.item, "
    "CASE WHEN COALESCE(l.item, '') = '' THEN l.name END, CASE WHEN COALESCE(l.item, '') = '' THEN l.nameEn END, "
    "l.unit, l.qty, l.price, l.tax, l.rowid "
    "FROM purchases p LEFT JOIN purchases_items l ON l.invoiceId = p.id "
    "WHERE p.createdAt >= ?1 AND p.createdAt < ?2";

void readSide(sqlite3* db, const char* sql, const QString& from, const QString& to,
              std::vector<InventoryDocument>& documents, std::vector<InventoryLine>& lines)
{
    Statement q(db, sql);
    q.bind(1, from);
    q.bind(2, to);
    QHash<sqlite3_int64, int> documentOf;
    // Item and unit ids repeat on many lines: one copy of each, looked up by its bytes.
    std::unordered_map<std::string, QString> ids;
    const auto id = [&](int column) {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(q.handle(), column));
        if (!bytes) return QString();
        std::string key(bytes, std::size_t(sqlite3_column_bytes(q.handle(), column)));
        auto it = ids.find(key);
        if (it == ids.end()) it = ids.emplace(std::move(key), q.text(column)).first;
        return it->second;
    };
    while (q.next()) {
        const sqlite3_int64 rowid = q.integer(0);
        auto it = documentOf.find(rowid);
        if (it == documentOf.end()) {
            it = documentOf.insert(rowid, int(documents.size()));
            documents.push_back({q.text(1), q.text(2), q.real(3)});
        }
        if (q.isNull(11)) continue;  // a document without lines
        lines.push_back({*it, id(4), q.text(5), q.text(6), id(7), q.real(8), q.real(9), q.real(10)});
    }
}

}  // namespace

InventoryReportReader::InventoryReportReader(SqliteDatabase& database) : DataAccessHelper(database, nullptr) {}

std::vector<Category> InventoryReportReader::categories() const
{
    return toRecords<Category>(selectRows(QStringLiteral("categories"), Filter{}, Page{.orderBy = SqlText("rowid")}));
}

std::vector<Item> InventoryReportReader::items(const InventoryScope& scope) const
{
    sqlite3* db = database().handle();
    QString where;
    QString argument;
    if (scope.item) {
        where = QStringLiteral(" WHERE id = ?1");
        argument = scope.item->id.value_or(QString());
    } else if (scope.category) {
        where = QStringLiteral(" WHERE category = ?1");
        argument = scope.category->id.value_or(QString());
    }
    const QByteArray itemsSql =
        (QStringLiteral("SELECT id, name, nameEn, unit, qty, price, category, categoryName FROM items") + where +
         QStringLiteral(" ORDER BY rowid"))
            .toUtf8();
    std::vector<Item> out;
    QHash<QString, std::size_t> indexOf;
    {
        Statement q(db, itemsSql.constData());
        if (!where.isEmpty()) q.bind(1, argument);
        while (q.next()) {
            Item item;
            item.id = q.optionalText(0);
            item.name = q.text(1);
            item.nameEn = q.optionalText(2);
            item.unit = q.text(3);
            item.qty = q.real(4);
            item.price = q.optionalReal(5);
            item.category = q.optionalText(6);
            item.categoryName = q.optionalText(7);
            if (item.id) indexOf.insert(*item.id, out.size());
            out.push_back(std::move(item));
        }
    }
    if (out.empty()) return out;
    const QByteArray unitsSql =
        (QStringLiteral("SELECT u.id, u.item, u.name, u.nameEn, u.qty FROM item_units u") +
         (where.isEmpty() ? QString()
                          : QStringLiteral(" WHERE u.item IN (SELECT id FROM items") + where + QLatin1Char(')')) +
         QStringLiteral(" ORDER BY u.rowid"))
            .toUtf8();
    Statement q(db, unitsSql.constData());
    if (!where.isEmpty()) q.bind(1, argument);
    while (q.next()) {
        const auto it = indexOf.constFind(q.text(1));
        if (it == indexOf.constEnd()) continue;
        ItemUnit unit;
        unit.id = q.optionalText(0);
        unit.item = it.key();
        unit.name = q.text(2);
        unit.nameEn = q.optionalText(3);
        unit.qty = q.isNull(4) ? 1 : q.real(4);
        out[*it].units.push_back(std::move(unit));
    }
    return out;
}

InventoryMovements InventoryReportReader::movements(const DateTime& start, const DateTime& endExclusive) const
{
    InventoryMovements out;
    sqlite3* db = database().handle();
    const QString from = start.toIso();
    const QString to = endExclusive.toIso();
    readSide(db, kSaleLines, from, to, out.sales, out.saleLines);
    readSide(db, kPurchaseLines, from, to, out.purchases, out.purchaseLines);
    return out;
}

Outcome<InventoryReportData> InventoryReportReader::report(const User& actor, const DateTime& start,
                                                           const DateTime& endExclusive, const InventoryScope& scope) const
{
    if (auto refused = missingRole(actor, {QStringLiteral("reports")})) return *refused;
    const InventoryMovements trade = movements(start, endExclusive);
    InventoryReportRequest request{.start = start,
                                   .endExclusive = endExclusive,
                                   .items = items(scope),
                                   .movements = &trade,
                                   .selectedCategory = scope.category,
                                   .selectedItem = scope.item};
    return InventoryReportEngine().generate(request);
}

}  // namespace korval

#include "korval_pos/services/helpers/reports/inventory_report_reader.h"

#include "korval_pos/services/helpers/access/role_check.h"
#include "korval_pos/services/helpers/reports/inventory_report_engine.h"
#include "korval_pos/services/sqlite_cursor.h"

#include <QHash>

#include <sqlite3.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korval {

namespace {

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

// Byte strings to dense indexes in one flat table: a lookup reads one slot (hash tag and
// index together) and, on a tag match, the stored bytes. Hundreds of thousands of lines
// look their ids up here; a node-based map costs a cache miss or two a step.
class ByteIndex {
public:
    // The index of `key`; a new key gets the next one and sets `added`.
    int indexOf(std::string_view key, bool& added)
    {
        const std::uint64_t hash = std::hash<std::string_view>{}(key);
        const std::uint32_t tag = std::uint32_t(hash >> 32);
        const std::size_t mask = m_slots.size() - 1;
        std::size_t at = std::size_t(hash) & mask;
        for (; m_slots[at] != 0; at = (at + 1) & mask) {
            if (std::uint32_t(m_slots[at] >> 32) != tag) continue;
            const std::uint32_t entry = std::uint32_t(m_slots[at]) - 1;
            if (keyAt(entry) == key) {
                added = false;
                return int(entry);
            }
        }
        const auto entry = std::uint32_t(m_hashes.size());
        m_arena.append(key);
        m_ends.push_back(m_arena.size());
        m_hashes.push_back(hash);
        m_slots[at] = slotOf(hash, entry);
        if (m_hashes.size() * 2 > m_slots.size()) grow();
        added = true;
        return int(entry);
    }

private:
    static std::uint64_t slotOf(std::uint64_t hash, std::uint32_t entry)
    {
        return (hash >> 32 << 32) | (std::uint64_t(entry) + 1);
    }
    std::string_view keyAt(std::uint32_t entry) const
    {
        const std::size_t begin = entry == 0 ? 0 : m_ends[entry - 1];
        return std::string_view(m_arena).substr(begin, m_ends[entry] - begin);
    }
    void grow()
    {
        m_slots.assign(m_slots.size() * 2, 0);
        const std::size_t mask = m_slots.size() - 1;
        for (std::uint32_t entry = 0; entry < m_hashes.size(); ++entry) {
            std::size_t at = std::size_t(m_hashes[entry]) & mask;
            while (m_slots[at] != 0) at = (at + 1) & mask;
            m_slots[at] = slotOf(m_hashes[entry], entry);
        }
    }

    std::vector<std::uint64_t> m_slots = std::vector<std::uint64_t>(1024, 0);  // 0: empty
    std::vector<std::uint64_t> m_hashes;  // by entry
    std::vector<std::size_t> m_ends;      // by entry: where its bytes end in the arena
    std::string m_arena;
};

// Ids repeat on many lines: each distinct one gets an index (and one QString) the first
// time it is met.
class IdTable {
public:
    explicit IdTable(std::vector<QString>& ids) : m_ids(ids) {}
    int indexOf(std::string_view bytes)
    {
        if (bytes.empty()) return -1;
        bool added = false;
        const int index = m_index.indexOf(bytes, added);
        if (added) m_ids.push_back(QString::fromUtf8(bytes.data(), qsizetype(bytes.size())));
        return index;
    }

private:
    std::vector<QString>& m_ids;
    ByteIndex m_index;
};

// A line's item and unit ids, looked up as one pair: one lookup a line, not two.
class LineIds {
public:
    LineIds(IdTable& items, IdTable& units) : m_items(items), m_units(units) {}
    std::pair<int, int> of(std::string_view item, std::string_view unit)
    {
        // The item's length first: no two pairs share a key.
        const auto length = std::uint32_t(item.size());
        m_key.assign(reinterpret_cast<const char*>(&length), sizeof length);
        m_key.append(item);
        m_key.append(unit);
        bool added = false;
        const int pair = m_pairs.indexOf(m_key, added);
        if (added) m_resolved.emplace_back(m_items.indexOf(item), m_units.indexOf(unit));
        return m_resolved[std::size_t(pair)];
    }

private:
    IdTable& m_items;
    IdTable& m_units;
    ByteIndex m_pairs;
    std::vector<std::pair<int, int>> m_resolved;  // by pair
    std::string m_key;
};

// Each column is read once a row at most, and a document's own columns once a document.
void readSide(SqliteDatabase& db, const char* sql, const QString& from, const QString& to, LineIds& ids,
              std::vector<InventoryDocument>& documents, std::vector<InventoryLine>& lines)
{
    SqliteCursor q(db, QString::fromLatin1(sql), {jText(from), jText(to)});
    QHash<sqlite3_int64, int> documentOf;
    std::vector<QString> typeNames;
    IdTable types(typeNames);
    sqlite3_int64 lastRowid = 0;
    int document = -1;
    while (q.next()) {
        const sqlite3_int64 rowid = q.integer(0);
        if (document < 0 || rowid != lastRowid) {
            lastRowid = rowid;
            auto it = documentOf.find(rowid);
            if (it == documentOf.end()) {
                it = documentOf.insert(rowid, int(documents.size()));
                const int type = types.indexOf(q.bytes(2));
                documents.push_back({q.text(1), type < 0 ? QString() : typeNames[std::size_t(type)], q.real(3)});
            }
            document = *it;
        }
        if (q.isNull(11)) continue;  // a document without lines
        const auto [item, unit] = ids.of(q.bytes(4), q.bytes(7));
        InventoryLine line{.document = document, .item = item, .unit = unit};
        if (line.item < 0) {
            line.name = q.text(5);
            line.nameEn = q.text(6);
        }
        line.qty = q.real(8);
        line.price = q.real(9);
        line.tax = q.real(10);
        lines.push_back(std::move(line));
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
    QString where;
    QString argument;
    if (scope.item) {
        where = QStringLiteral(" WHERE id = ?1");
        argument = scope.item->id.value_or(QString());
    } else if (scope.category) {
        where = QStringLiteral(" WHERE category = ?1");
        argument = scope.category->id.value_or(QString());
    }
    const QString itemsSql =
        QStringLiteral("SELECT id, name, nameEn, unit, qty, price, category, categoryName FROM items") + where +
        QStringLiteral(" ORDER BY rowid");
    const std::vector<Json> arguments = where.isEmpty() ? std::vector<Json>{} : std::vector<Json>{jText(argument)};
    std::vector<Item> out;
    QHash<QString, std::size_t> indexOf;
    {
        SqliteCursor q(database(), itemsSql, arguments);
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
    const QString unitsSql =
        QStringLiteral("SELECT u.id, u.item, u.name, u.nameEn, u.qty FROM item_units u") +
        (where.isEmpty() ? QString() : QStringLiteral(" WHERE u.item IN (SELECT id FROM items") + where + QLatin1Char(')')) +
        QStringLiteral(" ORDER BY u.rowid");
    SqliteCursor q(database(), unitsSql, arguments);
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
    SqliteDatabase& db = database();
    const QString from = start.toIso();
    const QString to = endExclusive.toIso();
    IdTable items(out.itemIds), units(out.unitIds);
    LineIds ids(items, units);
    readSide(db, kSaleLines, from, to, ids, out.sales, out.saleLines);
    readSide(db, kPurchaseLines, from, to, ids, out.purchases, out.purchaseLines);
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

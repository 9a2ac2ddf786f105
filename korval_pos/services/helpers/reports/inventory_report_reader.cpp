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
    "AND s.type IN ('Cash', 'E-Payment', 'Dual', 'Delayed')";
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

// Ids repeat on many lines: the owner of each pair of item and unit ids is asked of the
// tally the first time the pair is met, then looked up as one key: one lookup a line.
class LineOwnerCache {
public:
    explicit LineOwnerCache(const InventoryTally& tally) : m_tally(tally) {}
    InventoryTally::Owner of(std::string_view item, std::string_view unit)
    {
        // The item's length first: no two pairs share a key.
        const auto length = std::uint32_t(item.size());
        m_key.assign(reinterpret_cast<const char*>(&length), sizeof length);
        m_key.append(item);
        m_key.append(unit);
        bool added = false;
        const int pair = m_pairs.indexOf(m_key, added);
        if (added)
            m_owners.push_back(m_tally.ownerOf(QString::fromUtf8(item.data(), qsizetype(item.size())),
                                               QString::fromUtf8(unit.data(), qsizetype(unit.size())), {}, {}));
        return m_owners[std::size_t(pair)];
    }

private:
    const InventoryTally& m_tally;
    ByteIndex m_pairs;
    std::vector<InventoryTally::Owner> m_owners;  // by pair
    std::string m_key;
};

// A side's documents and lines, straight into the tally: nothing of them is kept. The
// LEFT JOIN keeps the documents as its outer loop, so each document's lines come
// together. Each column is read once a row at most, a document's own once a document.
void tallySide(SqliteDatabase& db, const char* sql, const QString& from, const QString& to, bool sales,
               InventoryTally& tally)
{
    SqliteCursor q(db, QString::fromLatin1(sql), {jText(from), jText(to)});
    LineOwnerCache owners(tally);
    sqlite3_int64 lastRowid = 0;
    bool first = true;
    while (q.next()) {
        const sqlite3_int64 rowid = q.integer(0);
        if (first || rowid != lastRowid) {
            first = false;
            lastRowid = rowid;
            if (sales) tally.saleDocument(q.bytes(1), q.bytes(2), q.real(3));
            else tally.purchaseDocument(q.bytes(1), q.bytes(2));
        }
        if (q.isNull(11)) continue;  // a document without lines
        const std::string_view item = q.bytes(4);
        // A line without an item id is placed by its names.
        const InventoryTally::Owner owner =
            item.empty() ? tally.ownerOf({}, q.text(7), q.text(5), q.text(6)) : owners.of(item, q.bytes(7));
        if (sales) tally.saleLine(owner, q.real(8), q.real(9), q.real(10));
        else tally.purchaseLine(owner, q.real(8), q.real(9), q.real(10));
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

Outcome<InventoryReportData> InventoryReportReader::report(const User& actor, const DateTime& start,
                                                           const DateTime& endExclusive, const InventoryScope& scope) const
{
    if (auto refused = missingRole(actor, {QStringLiteral("reports")})) return *refused;
    const InventoryReportRequest request{.start = start,
                                         .endExclusive = endExclusive,
                                         .items = items(scope),
                                         .selectedCategory = scope.category,
                                         .selectedItem = scope.item};
    InventoryTally tally(request.items, start, endExclusive);
    const QString from = start.toIso();
    const QString to = endExclusive.toIso();
    tallySide(database(), kSaleLines, from, to, true, tally);
    tallySide(database(), kPurchaseLines, from, to, false, tally);
    return InventoryReportEngine().generate(request, tally);
}

}  // namespace korval

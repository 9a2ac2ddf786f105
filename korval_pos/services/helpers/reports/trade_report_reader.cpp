#include "korval_pos/services/helpers/reports/trade_report_reader.h"

#include "korval_pos/services/helpers/access/role_check.h"
#include "korval_pos/services/helpers/reports/stamp_reader.h"
#include "korval_pos/services/sqlite_cursor.h"
#include "korval_pos/services/sqlite_log.h"
#include "korval_shared/utils/value_readers.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

namespace korval {

namespace {

// The documents' condition (the document table aliased d) and its arguments, in order.
struct TradeReportWhere {
    QString sql;
    std::vector<Json> args;
};

TradeReportWhere tradeReportWhere(const TradeReportFilter& filter, const QString& accountColumn, bool sales)
{
    TradeReportWhere where{QStringLiteral("d.createdAt >= ? AND d.createdAt < ?"),
                           {jText(filter.range.from), jText(filter.range.to)}};
    // An open table order is not a sale yet.
    if (sales) where.sql += QStringLiteral(" AND (d.status IS NULL OR d.status <> 'open')");
    if (filter.userId) {
        where.sql += QStringLiteral(" AND d.user = ?");
        where.args.push_back(jText(*filter.userId));
    }
    if (filter.accountId) {
        where.sql += QStringLiteral(" AND d.") + accountColumn + QStringLiteral(" = ?");
        where.args.push_back(jText(*filter.accountId));
    }
    return where;
}

// What a report's source keeps from its first run for the next: the row ids of the
// documents it handed on, in order.
struct TradeReportListing {
    bool made = false;
    std::vector<qint64> rowids;
};

// Texts that repeat from row to row (users, types, parties) are made once and shared: a
// month of documents names a few of them thousands of times.
class SharedTexts {
public:
    QString take(const SqliteCursor& rows, int column)
    {
        const std::string_view key = rows.bytes(column);
        if (!key.data()) return QString();
        const char* at = key.data();
        const int size = int(key.size());
        // Rows in date order mostly repeat the row before them: the same user, the same type.
        const Entry*& last = m_last[std::size_t(column) % m_last.size()];
        if (last && last->first == key) return last->second;
        auto found = m_texts.find(key);
        if (found == m_texts.end()) {
            if (m_texts.size() >= kMost) return QString::fromUtf8(at, size);
            found = m_texts.emplace(std::string(key), QString::fromUtf8(at, size)).first;
        }
        last = &*found;
        return found->second;
    }

private:
    static constexpr std::size_t kMost = 4096;  // beyond that, texts are made as they come
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    using Texts = std::unordered_map<std::string, QString, Hash, std::equal_to<>>;
    using Entry = Texts::value_type;
    Texts m_texts;                        // nodes stay where they are as the map grows
    std::array<const Entry*, 32> m_last{};  // per column, the text its last row named
};

// The documents with what a report reads of them (number, parties, type, amounts, date)
// and their lines (unit, quantity) with their units' factors, from rows of the query
// below: the period's documents through the date index, each followed by its lines. One
// record is refilled for each document in turn, its lines too, so that a run holds one.
template <class Document, class Line>
class TradeRowsReader {
public:
    // Hands on the documents of `rows` in turn with their row ids. With `most` above 0 it
    // stops at the first row of the document after the `most`th; true when the rows ran out.
    template <class Each>
    bool read(SqliteCursor& rows, std::size_t most, const Each& each)
    {
        std::size_t handed = 0;
        bool open = false;
        qint64 current = -1;
        const auto closeDocument = [&] {
            if (!open) return;
            m_doc.items.resize(m_lineCount, m_blankLine);
            each(m_doc, m_factors, current);
            ++handed;
            m_lastRowid = current;
            m_lastCreatedAt.swap(m_createdAt);
        };
        while (rows.next()) {
            const qint64 rowid = rows.integer(0);
            if (rowid != current || !open) {
                closeDocument();
                if (most > 0 && handed == most) return false;
                open = true;
                current = rowid;
                m_lineCount = 0;
                // A document is handed on with its own units' factors only: a few entries
                // looked up in cache rather than a catalogue's worth scattered in memory. The
                // entries go, the table's room stays for the next document.
                m_factors.byUnit.removeIf([](const auto&) { return true; });
                m_doc.id = rows.text(1);
                m_doc.invoiceNo = rows.text(2);
                if constexpr (std::is_same_v<Document, Sell>) {
                    if (QString customer = m_shared.take(rows, 3); !customer.isNull()) m_doc.customer = std::move(customer);
                    else m_doc.customer.reset();
                } else {
                    m_doc.supplier = m_shared.take(rows, 3);
                }
                m_doc.user = m_shared.take(rows, 4);
                m_doc.userName = m_shared.take(rows, 5);
                m_doc.type = m_shared.take(rows, 6);
                m_doc.cash = rows.real(7);
                m_doc.ePayment = rows.real(8);
                m_doc.tax = rows.real(9);
                m_doc.discount = rows.real(10);
                m_doc.total = rows.real(11);
                const std::string_view stamp = rows.bytes(12);
                m_createdAt.assign(stamp);
                m_doc.createdAt = m_stamps.read(stamp.data(), int(stamp.size()));
            }
            if (rows.isNull(13)) continue;  // a document without lines
            if (m_lineCount == m_doc.items.size()) m_doc.items.push_back(m_blankLine);
            Line& line = m_doc.items[m_lineCount++];
            line.invoiceId = *m_doc.id;
            // Units are many (a catalogue's worth) and seldom repeat in a row: made as they come.
            line.unit = rows.text(14);
            line.qty = rows.real(15);
            if (!rows.isNull(16) && m_factors.byUnit.constFind(line.unit) == m_factors.byUnit.constEnd())
                m_factors.byUnit.insert(line.unit, rows.real(16));
        }
        closeDocument();
        return true;
    }

    // The last document handed on: its stamp as stored and its row id.
    const std::string& lastCreatedAt() const { return m_lastCreatedAt; }
    qint64 lastRowid() const { return m_lastRowid; }

private:
    SharedTexts m_shared;
    StampReader m_stamps;
    UnitFactors m_factors;
    // Records start as copies of blank ones: a fresh one asks the clock for its times.
    const Line m_blankLine;
    Document m_doc;
    std::size_t m_lineCount = 0;
    std::string m_createdAt, m_lastCreatedAt;
    qint64 m_lastRowid = -1;
};

// The documents a page run reads between two ends of its snapshot.
constexpr std::size_t kTradeRowsAtOnce = 256;

// A report's first run (its figures) reads every document in one query, so in one
// snapshot, and keeps their row ids. Every later run (its pages, drawn for minutes on a
// year) hands on those documents only, read a few hundred at a time each in a snapshot
// of its own and drawn after it has ended: the till's writes meanwhile go to a log that
// can be copied back and restarted, and a sale made meanwhile is in neither.
template <class Document, class Line>
void readTradeDocuments(SqliteDatabase& db, const QString& table, const QString& lineTable, const QString& accountColumn,
                        const TradeReportWhere& where, TradeReportListing& listing, const TradeDocumentSink<Document>& each)
{
    const QString select =
        QStringLiteral("SELECT d.rowid, d.id, d.invoiceNo, d.") + accountColumn +
        QStringLiteral(", d.user, d.userName, d.type, d.cash, d.ePayment, d.tax, d.discount, d.total, d.createdAt, "
                       "l.rowid, l.unit, l.qty, u.qty FROM ") +
        table + QStringLiteral(" d LEFT JOIN ") + lineTable +
        QStringLiteral(" l ON l.invoiceId = d.id LEFT JOIN item_units u ON u.id = l.unit WHERE ");
    const QString order = QStringLiteral(" ORDER BY d.createdAt, d.rowid, l.rowid");
    TradeRowsReader<Document, Line> reader;
    if (!listing.made) {
        std::vector<qint64> rowids;
        {
            SqliteCursor rows(db, select + where.sql + order, where.args);
            reader.read(rows, 0, [&](const Document& doc, const UnitFactors& factors, qint64 rowid) {
                rowids.push_back(rowid);
                each(doc, factors);
            });
        }
        std::sort(rowids.begin(), rowids.end());
        listing.rowids = std::move(rowids);
        listing.made = true;
        return;
    }
    if (listing.rowids.empty()) return;
    // Read records are copied aside (their texts shared, their rooms kept from part to part).
    std::vector<std::pair<Document, UnitFactors>> held(kTradeRowsAtOnce);
    bool more = true;
    for (bool first = true; more; first = false) {
        TradeReportWhere part = where;
        part.sql += QStringLiteral(" AND d.rowid <= ?");
        part.args.push_back(Json(listing.rowids.back()));
        if (!first) {
            // On from the last document read, in the report's order; the date index
            // starts there instead of at the period's first day.
            part.args[0] = Json(reader.lastCreatedAt());
            part.sql += QStringLiteral(" AND (d.createdAt > ? OR d.rowid > ?)");
            part.args.push_back(Json(reader.lastCreatedAt()));
            part.args.push_back(Json(reader.lastRowid()));
        }
        std::size_t count = 0;
        {
            SqliteCursor rows(db, select + part.sql + order, part.args);
            more = !reader.read(rows, kTradeRowsAtOnce, [&](const Document& doc, const UnitFactors& factors, qint64 rowid) {
                if (!std::binary_search(listing.rowids.begin(), listing.rowids.end(), rowid)) return;
                held[count].first = doc;
                held[count].second = factors;
                ++count;
            });
        }
        for (std::size_t i = 0; i < count; ++i) each(held[i].first, held[i].second);
    }
}

}  // namespace

TradeReportReader::TradeReportReader(SqliteDatabase& database) : DataAccessHelper(database, nullptr) {}

Outcome<TradeDocuments<Sell>> TradeReportReader::sales(const User& actor, const TradeReportFilter& filter) const
{
    if (auto refused = missingRole(actor, {kRole})) return *refused;
    return TradeDocuments<Sell>([&db = database(), where = tradeReportWhere(filter, QStringLiteral("customer"), true),
                                 listing = std::make_shared<TradeReportListing>()](const TradeDocumentSink<Sell>& each) {
        readTradeDocuments<Sell, SellItem>(db, QStringLiteral("sales"), QStringLiteral("sales_items"),
                                           QStringLiteral("customer"), where, *listing, each);
    });
}

Outcome<TradeDocuments<Buy>> TradeReportReader::purchases(const User& actor, const TradeReportFilter& filter) const
{
    if (auto refused = missingRole(actor, {kRole})) return *refused;
    return TradeDocuments<Buy>([&db = database(), where = tradeReportWhere(filter, QStringLiteral("supplier"), false),
                                listing = std::make_shared<TradeReportListing>()](const TradeDocumentSink<Buy>& each) {
        readTradeDocuments<Buy, BuyItem>(db, QStringLiteral("purchases"), QStringLiteral("purchases_items"),
                                         QStringLiteral("supplier"), where, *listing, each);
    });
}

QString TradeReportReader::filePath() const { return database().path(); }

DetachedTradeReportReader::DetachedTradeReportReader(const QString& filePath)
    : m_database(SqliteDatabase::openReadOnly(filePath)), m_reader(std::make_unique<TradeReportReader>(*m_database))
{
}

void DetachedTradeReportReader::cutLog() const { checkpointLog(m_database->path(), kCutPatienceMs); }

DetachedTradeReportReader::~DetachedTradeReportReader()
{
    // The till's sales during the read went to the log, which could not start again
    // while a read stood: it is copied back and cut now, not at the next close.
    const QString path = m_database->path();
    m_reader.reset();
    m_database.reset();
    checkpointLog(path, kCutPatienceMs);
}

std::vector<User> TradeReportReader::users(const QString& search) const
{
    const QString text = searchText(search);
    if (text.isEmpty()) return toRecords<User>(selectRows(QStringLiteral("users"), Filter(), Page{.orderBy = "id DESC"}));
    return toRecords<User>(selectRows(QStringLiteral("users"),
                                      Filter(SqlText("name LIKE ?") + kLikeEscape, {likeContains(text)}),
                                      Page{.orderBy = "id DESC"}));
}

std::vector<Account> TradeReportReader::childAccounts(const std::optional<QString>& parentNo, const QString& search) const
{
    if (!parentNo) return {};
    const QString text = searchText(search);
    if (text.isEmpty())
        return toRecords<Account>(
            selectRows(QStringLiteral("accounts"), Filter("parentNo = ?", {jText(*parentNo)}), Page{.orderBy = "id DESC"}));
    const SqlText like = SqlText(" LIKE ?") + kLikeEscape;
    return toRecords<Account>(selectRows(
        QStringLiteral("accounts"),
        Filter(SqlText("parentNo = ? AND (accountNo") + like + SqlText(" OR name") + like +
                   SqlText(" OR phone = ? OR taxNo = ?)"),
               {jText(*parentNo), likeContains(text), likeContains(text), jText(text), jText(text)}),
        Page{.orderBy = "id DESC"}));
}

}  // namespace korval

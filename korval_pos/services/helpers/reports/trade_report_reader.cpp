#include "korval_pos/services/helpers/reports/trade_report_reader.h"

#include "korval_pos/services/helpers/access/role_check.h"
#include "korval_pos/services/helpers/reports/stamp_reader.h"
#include "korval_pos/services/sqlite_cursor.h"
#include "korval_pos/services/sqlite_log.h"
#include "korval_shared/utils/value_readers.h"

#include <sqlite3.h>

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
// and their lines (unit, quantity) with their units' factors, in one query: the
// period's documents through the date index, each followed by its lines. One record is
// refilled for each document in turn, its lines too, so that the run holds one.
template <class Document, class Line>
void readTradeDocuments(SqliteDatabase& db, const QString& table, const QString& lineTable, const QString& accountColumn,
                        const TradeReportWhere& where, const TradeDocumentSink<Document>& each)
{
    SqliteCursor rows(
        db,
        QStringLiteral("SELECT d.rowid, d.id, d.invoiceNo, d.") + accountColumn +
            QStringLiteral(", d.user, d.userName, d.type, d.cash, d.ePayment, d.tax, d.discount, d.total, d.createdAt, "
                           "l.rowid, l.unit, l.qty, u.qty FROM ") +
            table + QStringLiteral(" d LEFT JOIN ") + lineTable +
            QStringLiteral(" l ON l.invoiceId = d.id LEFT JOIN item_units u ON u.id = l.unit WHERE ") + where.sql +
            QStringLiteral(" ORDER BY d.createdAt, d.rowid, l.rowid"),
        where.args);
    SharedTexts shared;
    StampReader stamps;
    UnitFactors factors;
    // Records start as copies of blank ones: a fresh one asks the clock for its times.
    const Line blankLine;
    Document doc;
    std::size_t lineCount = 0;
    bool open = false;
    const auto closeDocument = [&] {
        if (!open) return;
        doc.items.resize(lineCount, blankLine);
        each(doc, factors);
    };
    qint64 current = -1;
    while (rows.next()) {
        const qint64 rowid = rows.integer(0);
        if (rowid != current || !open) {
            closeDocument();
            open = true;
            current = rowid;
            lineCount = 0;
            // A document is handed on with its own units' factors only: a few entries
            // looked up in cache rather than a catalogue's worth scattered in memory. The
            // entries go, the table's room stays for the next document.
            factors.byUnit.removeIf([](const auto&) { return true; });
            doc.id = rows.text(1);
            doc.invoiceNo = rows.text(2);
            if constexpr (std::is_same_v<Document, Sell>) {
                if (QString customer = shared.take(rows, 3); !customer.isNull()) doc.customer = std::move(customer);
                else doc.customer.reset();
            } else {
                doc.supplier = shared.take(rows, 3);
            }
            doc.user = shared.take(rows, 4);
            doc.userName = shared.take(rows, 5);
            doc.type = shared.take(rows, 6);
            doc.cash = rows.real(7);
            doc.ePayment = rows.real(8);
            doc.tax = rows.real(9);
            doc.discount = rows.real(10);
            doc.total = rows.real(11);
            const std::string_view stamp = rows.bytes(12);
            doc.createdAt = stamps.read(stamp.data(), int(stamp.size()));
        }
        if (rows.isNull(13)) continue;  // a document without lines
        if (lineCount == doc.items.size()) doc.items.push_back(blankLine);
        Line& line = doc.items[lineCount++];
        line.invoiceId = *doc.id;
        // Units are many (a catalogue's worth) and seldom repeat in a row: made as they come.
        line.unit = rows.text(14);
        line.qty = rows.real(15);
        if (!rows.isNull(16) && factors.byUnit.constFind(line.unit) == factors.byUnit.constEnd())
            factors.byUnit.insert(line.unit, rows.real(16));
    }
    closeDocument();
}

}  // namespace

TradeReportReader::TradeReportReader(SqliteDatabase& database) : DataAccessHelper(database, nullptr) {}

Outcome<TradeDocuments<Sell>> TradeReportReader::sales(const User& actor, const TradeReportFilter& filter) const
{
    if (auto refused = missingRole(actor, {kRole})) return *refused;
    return TradeDocuments<Sell>([&db = database(), where = tradeReportWhere(filter, QStringLiteral("customer"), true)](
                                    const TradeDocumentSink<Sell>& each) {
        readTradeDocuments<Sell, SellItem>(db, QStringLiteral("sales"), QStringLiteral("sales_items"),
                                           QStringLiteral("customer"), where, each);
    });
}

Outcome<TradeDocuments<Buy>> TradeReportReader::purchases(const User& actor, const TradeReportFilter& filter) const
{
    if (auto refused = missingRole(actor, {kRole})) return *refused;
    return TradeDocuments<Buy>([&db = database(), where = tradeReportWhere(filter, QStringLiteral("supplier"), false)](
                                   const TradeDocumentSink<Buy>& each) {
        readTradeDocuments<Buy, BuyItem>(db, QStringLiteral("purchases"), QStringLiteral("purchases_items"),
                                         QStringLiteral("supplier"), where, each);
    });
}

QString TradeReportReader::filePath() const { return database().path(); }

DetachedTradeReportReader::DetachedTradeReportReader(const QString& filePath)
    : m_database(SqliteDatabase::openReadOnly(filePath)), m_reader(std::make_unique<TradeReportReader>(*m_database))
{
    // One read transaction for the reader's life: its snapshot is taken at the first read.
    m_database->executeScript(QStringLiteral("BEGIN"));
}

DetachedTradeReportReader::~DetachedTradeReportReader()
{
    try {
        m_database->executeScript(QStringLiteral("COMMIT"));
    } catch (...) {
        // Closing the connection ends the read all the same.
    }
    // The till's sales during the read went to the log, which could not start again
    // while the snapshot stood: it is copied back and cut now, not at the next close.
    const QString path = m_database->path();
    m_reader.reset();
    m_database.reset();
    checkpointLog(path);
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

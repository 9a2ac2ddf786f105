#include "korval_pos/services/helpers/reports/trade_report_reader.h"

#include "korval_pos/services/helpers/access/role_check.h"
#include "korval_shared/utils/value_readers.h"

#include <sqlite3.h>

#include <type_traits>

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

// One statement stepped bare: a report reads tens of thousands of lines, and turning
// each row into a map first costs more than the whole query.
class TradeReportStatement {
public:
    TradeReportStatement(SqliteDatabase& db, const QString& sql, const std::vector<Json>& args) : m_db(db.handle())
    {
        const std::string text = ss(sql);
        if (const int rc = sqlite3_prepare_v2(m_db, text.c_str(), -1, &m_stmt, nullptr); rc != SQLITE_OK)
            throw SqliteError(sqlite3_extended_errcode(m_db), sqlite3_errmsg(m_db));
        for (std::size_t i = 0; i < args.size(); ++i) {
            const std::string value = args[i].get<std::string>();
            sqlite3_bind_text(m_stmt, int(i) + 1, value.data(), int(value.size()), SQLITE_TRANSIENT);
        }
    }
    ~TradeReportStatement() { sqlite3_finalize(m_stmt); }
    TradeReportStatement(const TradeReportStatement&) = delete;
    TradeReportStatement& operator=(const TradeReportStatement&) = delete;

    bool next()
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) throw SqliteError(sqlite3_extended_errcode(m_db), sqlite3_errmsg(m_db));
        return false;
    }
    QString text(int column) const
    {
        const auto* at = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        return at ? QString::fromUtf8(at, sqlite3_column_bytes(m_stmt, column)) : QString();
    }
    bool isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }
    double real(int column) const { return sqlite3_column_double(m_stmt, column); }
    qint64 integer(int column) const { return sqlite3_column_int64(m_stmt, column); }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

// The documents with what a report reads of them (number, parties, type, amounts, date)
// and their lines (item, unit, quantity) with their units' factors, in one query: the
// period's documents through the date index, each followed by its lines.
template <class Document, class Line>
TradeReportDocuments<Document> readTradeDocuments(SqliteDatabase& db, const QString& table, const QString& lineTable,
                                                  const QString& accountColumn, const TradeReportWhere& where)
{
    TradeReportDocuments<Document> out;
    TradeReportStatement rows(
        db,
        QStringLiteral("SELECT d.rowid, d.id, d.invoiceNo, d.") + accountColumn +
            QStringLiteral(", d.user, d.userName, d.type, d.cash, d.ePayment, d.tax, d.discount, d.total, d.createdAt, "
                           "l.rowid, l.item, l.unit, l.qty, u.qty FROM ") +
            table + QStringLiteral(" d LEFT JOIN ") + lineTable +
            QStringLiteral(" l ON l.invoiceId = d.id LEFT JOIN item_units u ON u.id = l.unit WHERE ") + where.sql +
            QStringLiteral(" ORDER BY d.createdAt, d.rowid, l.rowid"),
        where.args);
    qint64 current = -1;
    while (rows.next()) {
        const qint64 rowid = rows.integer(0);
        if (rowid != current || out.documents.empty()) {
            current = rowid;
            Document doc;
            doc.id = rows.text(1);
            doc.invoiceNo = rows.text(2);
            if constexpr (std::is_same_v<Document, Sell>) {
                if (!rows.isNull(3)) doc.customer = rows.text(3);
            } else {
                doc.supplier = rows.text(3);
            }
            doc.user = rows.text(4);
            doc.userName = rows.text(5);
            doc.type = rows.text(6);
            doc.cash = rows.real(7);
            doc.ePayment = rows.real(8);
            doc.tax = rows.real(9);
            doc.discount = rows.real(10);
            doc.total = rows.real(11);
            doc.createdAt = DateTime::parse(rows.text(12)).value_or(DateTime{});
            out.documents.push_back(std::move(doc));
        }
        if (rows.isNull(13)) continue;  // a document without lines
        Document& doc = out.documents.back();
        Line line;
        line.invoiceId = *doc.id;
        line.item = rows.text(14);
        line.unit = rows.text(15);
        line.qty = rows.real(16);
        if (!rows.isNull(17) && out.unitFactors.byUnit.constFind(line.unit) == out.unitFactors.byUnit.constEnd())
            out.unitFactors.byUnit.insert(line.unit, rows.real(17));
        doc.items.push_back(std::move(line));
    }
    return out;
}

}  // namespace

TradeReportReader::TradeReportReader(SqliteDatabase& database) : DataAccessHelper(database, nullptr) {}

Outcome<TradeReportDocuments<Sell>> TradeReportReader::sales(const User& actor, const TradeReportFilter& filter) const
{
    if (auto refused = missingRole(actor, {kRole})) return *refused;
    return readTradeDocuments<Sell, SellItem>(database(), QStringLiteral("sales"), QStringLiteral("sales_items"),
                                              QStringLiteral("customer"), tradeReportWhere(filter, QStringLiteral("customer"), true));
}

Outcome<TradeReportDocuments<Buy>> TradeReportReader::purchases(const User& actor, const TradeReportFilter& filter) const
{
    if (auto refused = missingRole(actor, {kRole})) return *refused;
    return readTradeDocuments<Buy, BuyItem>(database(), QStringLiteral("purchases"), QStringLiteral("purchases_items"),
                                            QStringLiteral("supplier"), tradeReportWhere(filter, QStringLiteral("supplier"), false));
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

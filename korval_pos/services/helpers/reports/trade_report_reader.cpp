#include "korval_pos/services/helpers/reports/trade_report_reader.h"

#include "korval_pos/services/helpers/access/role_check.h"
#include "korval_shared/utils/value_readers.h"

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

// The documents, then all their lines at once with their units' factors.
template <class Document, class Line>
TradeReportDocuments<Document> readTradeDocuments(SqliteDatabase& db, const QString& table, const QString& lineTable,
                                                  const TradeReportWhere& where)
{
    TradeReportDocuments<Document> out;
    const std::vector<Json> rows = db.query(
        QStringLiteral("SELECT d.* FROM ") + table + QStringLiteral(" d WHERE ") + where.sql +
            QStringLiteral(" ORDER BY d.createdAt, d.rowid"),
        where.args);
    out.documents.reserve(rows.size());
    QHash<QString, std::size_t> at;
    at.reserve(qsizetype(rows.size()));
    for (const Json& row : rows) {
        out.documents.push_back(Document::fromMap(row));
        at.insert(out.documents.back().id.value_or(QString()), out.documents.size() - 1);
    }
    if (rows.empty()) return out;

    const std::vector<Json> lines = db.query(
        QStringLiteral("SELECT l.*, u.qty AS unitFactor FROM ") + lineTable + QStringLiteral(" l JOIN ") + table +
            QStringLiteral(" d ON d.id = l.invoiceId LEFT JOIN item_units u ON u.id = l.unit WHERE ") + where.sql +
            QStringLiteral(" ORDER BY l.rowid"),
        where.args);
    for (const Json& row : lines) {
        Line line = Line::fromMap(row);
        const auto owner = at.constFind(line.invoiceId);
        if (owner == at.constEnd()) continue;
        if (!row.value("unitFactor", Json()).is_null() && !out.unitFactors.byUnit.contains(line.unit))
            out.unitFactors.byUnit.insert(line.unit, Read::lenientReal(row, "unitFactor"));
        out.documents[*owner].items.push_back(std::move(line));
    }
    return out;
}

}  // namespace

TradeReportReader::TradeReportReader(SqliteDatabase& database) : DataAccessHelper(database, nullptr) {}

Outcome<TradeReportDocuments<Sell>> TradeReportReader::sales(const User& actor, const TradeReportFilter& filter) const
{
    if (auto refused = missingRole(actor, {kRole})) return *refused;
    return readTradeDocuments<Sell, SellItem>(database(), QStringLiteral("sales"), QStringLiteral("sales_items"),
                                              tradeReportWhere(filter, QStringLiteral("customer"), true));
}

Outcome<TradeReportDocuments<Buy>> TradeReportReader::purchases(const User& actor, const TradeReportFilter& filter) const
{
    if (auto refused = missingRole(actor, {kRole})) return *refused;
    return readTradeDocuments<Buy, BuyItem>(database(), QStringLiteral("purchases"), QStringLiteral("purchases_items"),
                                            tradeReportWhere(filter, QStringLiteral("supplier"), false));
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

#include "korval_pos/services/helpers/sales/session_helper.h"

#include "korval_pos/services/helpers/access/role_check.h"
#include "korval_pos/services/helpers/list_query_sql.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_shared/models/user.h"
#include "korval_shared/utils/value_readers.h"

#include <cmath>

namespace korval {

namespace {
const QString kTable = QStringLiteral("sessions");
}

SessionHelper::SessionHelper(SqliteDatabase& database, DatabaseListener* listener, SalesHelper& sales)
    : DataAccessHelper(database, listener), m_sales(sales)
{
}

std::optional<Session> SessionHelper::findSession(const QString& id) const
{
    const auto row = selectById(kTable, id);
    if (!row) return std::nullopt;
    return Session::fromMap(*row);
}

std::vector<Session> SessionHelper::findSessions(const Filter& filter, int offset) const
{
    return toRecords<Session>(
        selectRows(kTable, filter, Page{.limit = kPageSize, .offset = offset, .orderBy = SqlText("id DESC")}));
}

long long SessionHelper::countSessions(const Filter& filter) const
{
    return countRows(kTable, filter);
}

ListPage<Session> SessionHelper::listSessions(const ListQuery& query) const
{
    static const ListShape shape{.searched = {likeOn("userName")}};
    ListQuery newest = query;
    newest.sort = SortChoice::NewestFirst;
    newest.days.reset();
    newest.pageSize = kPageSize;
    const ListSql sql = listSql(shape, newest);
    return {toRecords<Session>(selectRows(kTable, sql.filter, sql.page)), countSessions(sql.filter)};
}

std::optional<Session> SessionHelper::getUserActiveSession(const QString& userId) const
{
    const auto rows = selectRows(kTable, Filter("user = ? AND finished IS NULL", {jText(userId)}), Page{.limit = 1});
    if (rows.empty()) return std::nullopt;
    return Session::fromMap(rows.front());
}

std::optional<Session> SessionHelper::openedSessions() const
{
    const auto row = database().queryOne(QStringLiteral("select * FROM sessions WHERE finished IS NULL"));
    if (!row) return std::nullopt;
    return Session::fromMap(*row);
}

std::vector<Sell> SessionHelper::findShiftSales(const Session& shift, const DateTime& end) const
{
    return m_sales.findSales(
        Filter(SqlText("user = ? AND createdAt >= ? AND createdAt <= ? AND syncStatus != -2"),
               {jText(shift.user), jText(shift.started.toIso()), jText(end.toIso())}));
}

QHash<QString, QString> SessionHelper::correctedSaleTypes(const std::vector<Sell>& documents) const
{
    Json ids = Json::array();
    for (const Sell& document : documents)
        if (document.invoiceId && !document.invoiceId->isEmpty()) ids.push_back(jText(*document.invoiceId));
    QHash<QString, QString> types;
    if (ids.empty()) return types;
    for (const Json& row : database().query(
             QStringLiteral("SELECT id, type FROM sales WHERE id IN (SELECT value FROM json_each(?))"), {ids}))
        types.insert(Read::lenientText(row, "id"), Read::lenientText(row, "type"));
    return types;
}

std::vector<ShiftDocuments> SessionHelper::shiftDocuments(const Session& shift, const DateTime& end) const
{
    // Amounts stored in whole cents add up exactly; a refund comes off by its size
    // whatever its stored sign, and is grouped by how its sale (in any shift, or not
    // here) was paid. One pass over the user's documents in the span.
    static const QString sql = QStringLiteral(
        "SELECT s.user AS user, s.type AS type, CASE WHEN s.type IN (?, ?) "
        "THEN (SELECT src.type FROM sales src WHERE src.id = s.invoiceId AND s.invoiceId != '') END AS sourceType, "
        "COUNT(*) AS n, MIN(s.rowid) AS firstRow, "
        "SUM(s.total) AS total, SUM(abs(s.total)) AS totalSize, SUM(s.cash) AS cash, SUM(abs(s.cash)) AS cashSize, "
        "SUM(s.ePayment) AS ePayment, SUM(abs(s.ePayment)) AS ePaymentSize, SUM(s.tax) AS tax, "
        "SUM(abs(s.tax)) AS taxSize, SUM(s.paid) AS paid, SUM(abs(s.paid)) AS paidSize "
        "FROM sales s WHERE s.user = ? AND s.createdAt >= ? AND s.createdAt <= ? AND s.syncStatus != -2 "
        "GROUP BY 1, 2, 3 ORDER BY firstRow");
    std::vector<ShiftDocuments> groups;
    QHash<QString, long long> firstRows;  // each user's first document
    const std::vector<Json> args{jText(storedType(DocumentType::Return)), jText(storedType(DocumentType::CreditNote)),
                                 jText(shift.user), jText(shift.started.toIso()), jText(end.toIso())};
    for (const Json& row : database().query(sql, args)) {
        const auto number = [&row](const char* key) { return row.at(key).is_number() ? row.at(key).get<double>() : 0.0; };
        ShiftDocuments group{.user = Read::lenientText(row, "user"), .type = Read::lenientText(row, "type")};
        const bool refund = SessionUtils::isRefund(group.type);
        // Signed as the shift counts it, in cents.
        const auto cents = [&](const char* sum, const char* size) {
            return std::llround((refund ? -number(size) : number(sum)) * 100);
        };
        group.count = std::llround(number("n"));
        group.total = cents("total", "totalSize");
        group.cash = cents("cash", "cashSize");
        group.ePayment = cents("ePayment", "ePaymentSize");
        group.tax = cents("tax", "taxSize");
        group.paid = cents("paid", "paidSize");
        group.storedTotal = std::llround(number("total") * 100);
        if (!row.at("sourceType").is_null()) group.sourceType = Read::lenientText(row, "sourceType");
        if (!firstRows.contains(group.user)) firstRows.insert(group.user, std::llround(number("firstRow")));
        groups.push_back(std::move(group));
    }
    QHash<QString, QString> names;
    for (auto it = firstRows.cbegin(); it != firstRows.cend(); ++it)
        if (const auto row = database().queryOne(QStringLiteral("SELECT userName FROM sales WHERE rowid = ?"), {Json(it.value())}))
            names.insert(it.key(), Read::lenientText(*row, "userName"));
    for (ShiftDocuments& group : groups) group.userName = names.value(group.user);
    return groups;
}

QStringList SessionHelper::validateSession(const Session& session) const
{
    QStringList errors;
    if (session.user.isEmpty()) errors.append(QStringLiteral("User ID is required"));
    if (session.userName.isEmpty()) errors.append(QStringLiteral("User name is required"));
    if (!existsValue(QStringLiteral("users"), QStringLiteral("id"), jText(session.user)))
        errors.append(QStringLiteral("User not found"));
    return errors;
}

std::optional<Session> SessionHelper::createSession(const Session& session)
{
    // One transaction (BEGIN IMMEDIATE takes the write lock): no other writer can open
    // a second shift for the user between the check and the insert.
    SqliteDatabase::Transaction tx(database());
    Outcome<Session> opened = insertShift(session);
    if (!opened) return std::nullopt;
    tx.commit();
    return *opened;
}

std::optional<Session> SessionHelper::updateSession(const Session& session)
{
    if (!session.id) return std::nullopt;
    Json row = session.toMap();
    stampWrite(row);
    return updateAndReread<Session>(kTable, row);
}

Outcome<Session> SessionHelper::openShift(const User& actor, const User& owner, const DateTime& started)
{
    if (idText(actor.id) != idText(owner.id))
        if (auto refused = missingRole(actor, {QStringLiteral("closeSession")})) return *refused;
    SqliteDatabase::Transaction tx(database());
    Outcome<Session> opened = insertShift(Session{.user = idText(owner.id), .userName = owner.name, .started = started});
    if (opened) tx.commit();
    return opened;
}

Outcome<Session> SessionHelper::closeAndOpen(const User& actor, const QString& shiftId, const DateTime& end,
                                             const User& nextOwner)
{
    if (auto refused = missingRole(actor, {QStringLiteral("closeSession")})) return *refused;
    return rollShift(shiftId, end, nextOwner);
}

Outcome<Session> SessionHelper::rollShift(const QString& shiftId, const DateTime& end, const User& nextOwner)
{
    SqliteDatabase::Transaction tx(database());
    std::optional<Session> closed = findSession(shiftId);
    if (!closed) return Refusal{RefusalCode::RecordMissing};
    // A shift closed twice would lose the time it really ended.
    if (closed->finished || end < closed->started) return Refusal{RefusalCode::ShiftInvalid};
    closed->finished = end;
    if (!updateSession(*closed)) return Refusal{RefusalCode::RecordMissing};
    Outcome<Session> next =
        insertShift(Session{.user = idText(nextOwner.id), .userName = nextOwner.name, .started = end});
    if (next) tx.commit();
    return next;
}

// On the caller's transaction.
Outcome<Session> SessionHelper::insertShift(const Session& shift)
{
    const QString reportedId = idText(shift.id);
    const QStringList errors = validateSession(shift);
    if (!errors.isEmpty()) {
        reportValidationError(kTable, reportedId, errors.join(QStringLiteral(", ")));
        return Refusal{RefusalCode::ShiftInvalid};
    }
    if (getUserActiveSession(shift.user)) {
        reportValidationError(kTable, reportedId, QStringLiteral("User already has an active session"));
        return Refusal{RefusalCode::ShiftAlreadyOpen, {shift.userName}};
    }
    Json row = shift.toMap();
    stampWrite(row);
    std::optional<Session> stored = insertAndReread<Session>(kTable, row);
    if (!stored) return Refusal{RefusalCode::RecordMissing};
    return *stored;
}

}  // namespace korval

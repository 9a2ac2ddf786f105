/*
 * Finds, lists, opens and closes the shifts stored in "sessions", and sums up the sales documents
 * of a shift. Lookups meant for this till narrow their condition through ownShifts with the uuid
 * from thisDevice, while the list and count methods see shifts of other devices too. Opening a
 * shift ends in insertShift, which validates, refuses a second open shift and records the device;
 * its callers begin the transaction and commit only on success. rollShift closes one shift and
 * opens the next as a single change. shiftDocuments reads the sales rows itself, findShiftSales
 * goes through SalesHelper, and both select by user, time span and syncStatus.
 */
#include "korval_pos/services/helpers/sales/session_helper.h"

#include "korval_pos/services/helpers/access/role_check.h"
#include "korval_pos/services/helpers/list_query_sql.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_shared/models/user.h"
#include "korval_shared/utils/value_readers.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

namespace korval {

namespace {
const QString kTable = QStringLiteral("sessions");

// Opened on the device (its uuid as "device"), or opened here before shifts named their
// device: a shift a recovery brought in without a device is stored as the cloud's
// ("syncStatus" 1) and is not this device's.
Filter ownShifts(SqlText condition, std::vector<Json> args, const QString& device)
{
    // The device goes in last because its placeholder stands after those of the condition; the
    // caller's arguments must already be in the order of the condition's own.
    args.push_back(jText(device));
    return Filter(std::move(condition) &&
                      SqlText("device = ? OR (COALESCE(device, '') = '' AND COALESCE(syncStatus, 0) != 1)"),
                  std::move(args));
}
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
    // The fixed order by id lets successive offsets follow on from each other.
    return toRecords<Session>(
        selectRows(kTable, filter, Page{.limit = kPageSize, .offset = offset, .orderBy = SqlText("id DESC")}));
}

long long SessionHelper::countSessions(const Filter& filter) const
{
    return countRows(kTable, filter);
}

namespace {
// Shared by the list and the open count, so that both apply the same search. Sort, days and page
// size of the caller's query are overridden here; the rest of the query passes through.
ListSql sessionsListSql(const ListQuery& query)
{
    static const ListShape shape{.searched = {likeOn("userName")}};
    ListQuery newest = query;
    newest.sort = SortChoice::NewestFirst;
    newest.days.reset();
    newest.pageSize = SessionHelper::kPageSize;
    return listSql(shape, newest);
}
}  // namespace

ListPage<Session> SessionHelper::listSessions(const ListQuery& query) const
{
    // The total comes from the same filter without the page, so it counts the matches beyond the
    // rows returned.
    const ListSql sql = sessionsListSql(query);
    return {toRecords<Session>(selectRows(kTable, sql.filter, sql.page)), countSessions(sql.filter)};
}

long long SessionHelper::countOpenSessions(const ListQuery& query) const
{
    // Only the filter of the list is used, not its page. The added condition has no placeholder,
    // so the filter's arguments still match; with no search there is no condition to join, and it
    // stands alone.
    Filter open = sessionsListSql(query).filter;
    const SqlText stillOpen("finished IS NULL");
    open.where = open.where && !open.where->isEmpty() ? (*open.where && stillOpen) : stillOpen;
    return countSessions(open);
}

// Empty when the device table has no row. Read anew on each call.
QString SessionHelper::thisDevice() const
{
    const auto row = database().queryOne(QStringLiteral("SELECT uuid FROM device LIMIT 1"));
    return row ? Read::lenientText(*row, "uuid") : QString();
}

// No order is given for the single row: insertShift refuses a second open shift for the same user
// on this device.
std::optional<Session> SessionHelper::getUserActiveSession(const QString& userId) const
{
    const auto rows = selectRows(kTable, ownShifts("user = ? AND finished IS NULL", {jText(userId)}, thisDevice()),
                                 Page{.limit = 1});
    if (rows.empty()) return std::nullopt;
    return Session::fromMap(rows.front());
}

// An open shift of whichever user on this device. Several users can have one open at once, and
// then which of them comes back is not defined.
std::optional<Session> SessionHelper::openedSessions() const
{
    const auto rows = selectRows(kTable, ownShifts("finished IS NULL", {}, thisDevice()), Page{.limit = 1});
    if (rows.empty()) return std::nullopt;
    return Session::fromMap(rows.front());
}

// Unlike findSession, gives none for a shift that exists but belongs to another device; rollShift
// relies on this.
std::optional<Session> SessionHelper::findOwnSession(const QString& id) const
{
    const auto rows = selectRows(kTable, ownShifts("id = ?", {jText(id)}, thisDevice()), Page{.limit = 1});
    if (rows.empty()) return std::nullopt;
    return Session::fromMap(rows.front());
}

// The device is read once and serves both the filter and the document, so a shift stored without a
// device still goes out under this device's uuid.
std::optional<Json> SessionHelper::ownShiftDocument(const QString& id) const
{
    const QString device = thisDevice();
    const auto rows = selectRows(kTable, ownShifts("id = ?", {jText(id)}, device), Page{.limit = 1});
    if (rows.empty()) return std::nullopt;
    Json document = Session::fromMap(rows.front()).toServerUpdate();
    document["device"] = ss(device);
    return document;
}

// Both ends of the span count, and times are compared as ISO text. Rows with syncStatus -2 are
// left out, the value open table orders are stamped with; a NULL syncStatus also fails the
// comparison. shiftDocuments repeats this condition, so a change here belongs there too.
std::vector<Sell> SessionHelper::findShiftSales(const Session& shift, const DateTime& end) const
{
    return m_sales.findSales(
        Filter(SqlText("user = ? AND createdAt >= ? AND createdAt <= ? AND syncStatus != -2"),
               {jText(shift.user), jText(shift.started.toIso()), jText(end.toIso())}));
}

// Maps the id of each referenced sale to its type, with no limit on user or time, as the sale may
// belong to an earlier shift. A sale that is not stored here has no entry, so callers must expect
// a miss.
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

// Works in steps: sum the rows by type and refunded sale, look up the types of those sales, merge
// the sums that share type and sale type, then turn them into signed cents and order them.
std::vector<ShiftDocuments> SessionHelper::shiftDocuments(const Session& shift, const DateTime& end) const
{
    // Amounts stored in whole cents add up exactly; a refund comes off by its size
    // whatever its stored sign, and is grouped by how its sale (in any shift, or not
    // here) was paid. One pass over the user's documents in the span, summed here: an
    // SQL GROUP BY would sort every row of a long shift first, and a shift has only a
    // handful of groups.
    static const QString sql = QStringLiteral(
        "SELECT type, invoiceId, rowid, total, cash, ePayment, tax, paid FROM sales "
        "WHERE user = ? AND createdAt >= ? AND createdAt <= ? AND syncStatus != -2");
    // Each amount is kept as a signed sum and as a sum of sizes, since the sign is settled only at
    // the end. Two refunds stored as -5.00 and 5.00 give total 0 and totalSize 10, which becomes
    // -1000 cents.
    struct Sums {
        QString type;
        bool noType = false;               // a group apart from an empty type
        std::optional<QString> invoiceId;  // a refund's sale; its type is read once below
        long long count = 0, firstRow = 0;
        double total = 0, totalSize = 0, cash = 0, cashSize = 0, ePayment = 0, ePaymentSize = 0, tax = 0, taxSize = 0,
               paid = 0, paidSize = 0;
    };
    // Documents by type; refunds also by the sale they refund, so that the sale's type
    // groups them as the report needs.
    std::vector<Sums> sums;
    // Holds positions in sums, not pointers, because sums may move its elements as it grows.
    std::unordered_map<std::string, std::size_t> byKey;
    const std::string refundTypes[] = {ss(storedType(DocumentType::Return)), ss(storedType(DocumentType::CreditNote))};
    std::string key;
    database().each(sql, {jText(shift.user), jText(shift.started.toIso()), jText(end.toIso())},
                    [&](const SqliteDatabase::Row& row) {
        // A missing type is a group of its own, apart from an empty one.
        const bool noType = row.isNull(0);
        key = noType ? std::string(1, '\1') : row.text(0);
        // Taken before the sale's id is appended, so the key can be split again. A type of 6 bytes
        // with sale "A1" makes a 9-byte key: type, a zero byte, then the id from position 7. A
        // refund without a sale id keeps the bare type as its key.
        const std::size_t typeLength = key.size();
        if (key == refundTypes[0] || key == refundTypes[1]) {
            const std::string invoice = row.text(1);
            if (!invoice.empty()) {
                key += '\0';
                key += invoice;
            }
        }
        // Read as a double, which is exact for whole numbers up to 2^53.
        const auto rowId = static_cast<long long>(row.real(2));
        auto it = byKey.find(key);
        if (it == byKey.end()) {
            Sums fresh{.type = noType ? QString() : QString::fromStdString(key.substr(0, typeLength)), .noType = noType,
                       .firstRow = rowId};
            if (key.size() > typeLength) fresh.invoiceId = QString::fromStdString(key.substr(typeLength + 1));
            it = byKey.emplace(key, sums.size()).first;
            sums.push_back(std::move(fresh));
        }
        // Taken only after the push_back above, which could leave an earlier reference dangling.
        Sums& s = sums[it->second];
        // A NULL amount adds nothing, but its document is still counted.
        const auto add = [&row](int column, double& sum, double& size) {
            if (row.isNull(column)) return;
            const double v = row.real(column);
            sum += v;
            size += std::abs(v);
        };
        ++s.count;
        s.firstRow = std::min(s.firstRow, rowId);
        add(3, s.total, s.totalSize);
        add(4, s.cash, s.cashSize);
        add(5, s.ePayment, s.ePaymentSize);
        add(6, s.tax, s.taxSize);
        add(7, s.paid, s.paidSize);
    });

    // The refunded sales' types, read once for all of them.
    Json sources = Json::array();
    // A sale can appear twice, once for each refund type; the IN list is not affected by that.
    for (const Sums& s : sums)
        if (s.invoiceId) sources.push_back(jText(*s.invoiceId));
    QHash<QString, std::optional<QString>> sourceTypes;
    if (!sources.empty())
        database().each(QStringLiteral("SELECT id, type FROM sales WHERE id IN (SELECT value FROM json_each(?))"), {sources},
                        [&](const SqliteDatabase::Row& row) {
            const auto type = row.optionalText(1);
            sourceTypes.insert(QString::fromStdString(row.text(0)),
                               type ? std::optional<QString>(QString::fromStdString(*type)) : std::nullopt);
        });

    // Refunds of different sales of one type make one group.
    std::vector<ShiftDocuments> groups;
    // Runs parallel to groups: the same index is the same group in both.
    std::vector<Sums> merged;
    QHash<QString, std::size_t> groupOf;
    for (Sums& s : sums) {
        // A sale that is not stored here and one without a type both give none, and so share a
        // group with refunds that name no sale.
        const std::optional<QString> sourceType = s.invoiceId ? sourceTypes.value(*s.invoiceId) : std::nullopt;
        // The marker characters keep a missing type apart from an empty one, and an unknown sale
        // type apart from a known but empty one.
        const QString key = (s.noType ? QString(QChar(2)) : s.type) + QChar(0) + (sourceType ? QChar(1) + *sourceType : QString());
        const auto it = groupOf.constFind(key);
        if (it == groupOf.cend()) {
            groupOf.insert(key, merged.size());
            merged.push_back(s);
            groups.push_back(ShiftDocuments{.user = shift.user, .type = s.type, .sourceType = sourceType});
            continue;
        }
        Sums& m = merged[*it];
        m.count += s.count;
        m.firstRow = std::min(m.firstRow, s.firstRow);
        m.total += s.total;
        m.totalSize += s.totalSize;
        m.cash += s.cash;
        m.cashSize += s.cashSize;
        m.ePayment += s.ePayment;
        m.ePaymentSize += s.ePaymentSize;
        m.tax += s.tax;
        m.taxSize += s.taxSize;
        m.paid += s.paid;
        m.paidSize += s.paidSize;
    }
    for (std::size_t i = 0; i < groups.size(); ++i) {
        ShiftDocuments& group = groups[i];
        const Sums& m = merged[i];
        // A refund is counted as minus its size; other documents keep their stored sign. Rounding
        // comes after the summing, so binary fractions do not show: 0.1 + 0.2 times 100 is
        // slightly over 30 and rounds to 30.
        const bool refund = SessionUtils::isRefund(group.type);
        // Signed as the shift counts it, in cents.
        const auto cents = [refund](double sum, double size) { return std::llround((refund ? -size : sum) * 100); };
        group.count = m.count;
        group.total = cents(m.total, m.totalSize);
        group.cash = cents(m.cash, m.cashSize);
        group.ePayment = cents(m.ePayment, m.ePaymentSize);
        group.tax = cents(m.tax, m.taxSize);
        group.paid = cents(m.paid, m.paidSize);
        // The sum with the signs as stored, also for refunds: -5.00 and 5.00 give 0 here but -1000
        // in total.
        group.storedTotal = std::llround(m.total * 100);
    }
    // In the order the documents were written; the user's name as on the first of them.
    std::vector<std::size_t> order(groups.size());
    // Positions are sorted instead of the groups, so that groups and merged stay in step. No two
    // groups tie, as each row belongs to one group.
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return merged[a].firstRow < merged[b].firstRow; });
    std::vector<ShiftDocuments> ordered;
    ordered.reserve(groups.size());
    for (std::size_t i : order) ordered.push_back(std::move(groups[i]));
    if (!ordered.empty()) {
        // The first group in order holds the lowest rowid of all the documents, so one name serves
        // every group.
        const long long firstRow = merged[order.front()].firstRow;
        if (const auto row = database().queryOne(QStringLiteral("SELECT userName FROM sales WHERE rowid = ?"), {Json(firstRow)})) {
            const QString name = Read::lenientText(*row, "userName");
            for (ShiftDocuments& group : ordered) group.userName = name;
        }
    }
    return ordered;
}

QStringList SessionHelper::validateSession(const Session& session) const
{
    // Collects all the errors instead of stopping at the first, so insertShift can report them
    // together.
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
    // A refusal leaves the transaction uncommitted, and its reason is dropped: the caller only
    // sees that there is no shift.
    Outcome<Session> opened = insertShift(session);
    if (!opened) return std::nullopt;
    tx.commit();
    return *opened;
}

// Builds the row from the whole record, so pass a session read from the table with its changes
// made, as rollShift does. It begins no transaction of its own.
std::optional<Session> SessionHelper::updateSession(const Session& session)
{
    if (!session.id) return std::nullopt;
    Json row = session.toMap();
    stampWrite(row);
    return updateAndReread<Session>(kTable, row);
}

Outcome<Session> SessionHelper::openShift(const User& actor, const User& owner, const DateTime& started)
{
    // Opening one's own shift needs no role here; opening it for someone else needs
    // "closeSession".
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
    // Needed even for the actor's own shift. rollShift takes no actor, so the role has to be
    // checked before it.
    if (auto refused = missingRole(actor, {QStringLiteral("closeSession")})) return *refused;
    return rollShift(shiftId, end, nextOwner);
}

Outcome<Session> SessionHelper::rollShift(const QString& shiftId, const DateTime& end, const User& nextOwner)
{
    // Covers both the close and the open: if the next shift is refused, the close is not committed
    // either.
    SqliteDatabase::Transaction tx(database());
    // Another till's shift is that till's to close.
    std::optional<Session> closed = findOwnSession(shiftId);
    if (!closed) return Refusal{RefusalCode::RecordMissing};
    // A shift closed twice would lose the time it really ended.
    if (closed->finished || end < closed->started) return Refusal{RefusalCode::ShiftInvalid};
    // An end equal to the start passes the check above and gives a shift of zero length.
    closed->finished = end;
    if (!updateSession(*closed)) return Refusal{RefusalCode::RecordMissing};
    // Must follow the close: when the next owner is the same user, insertShift would otherwise
    // find the old shift still open and refuse. The new shift starts at the moment the old one
    // ends, leaving no gap.
    Outcome<Session> next =
        insertShift(Session{.user = idText(nextOwner.id), .userName = nextOwner.name, .started = end});
    if (next) tx.commit();
    return next;
}

// On the caller's transaction.
Outcome<Session> SessionHelper::insertShift(const Session& shift)
{
    // Used only to name the record in the error reports.
    const QString reportedId = idText(shift.id);
    const QStringList errors = validateSession(shift);
    if (!errors.isEmpty()) {
        reportValidationError(kTable, reportedId, errors.join(QStringLiteral(", ")));
        return Refusal{RefusalCode::ShiftInvalid};
    }
    // Looks at this device's shifts only, so an open shift of the user on another till does not
    // block this one.
    if (getUserActiveSession(shift.user)) {
        reportValidationError(kTable, reportedId, QStringLiteral("User already has an active session"));
        return Refusal{RefusalCode::ShiftAlreadyOpen, {shift.userName}};
    }
    Json row = shift.toMap();
    // Set from this till whatever the given shift carries, so that ownShifts finds the row later.
    row["device"] = ss(thisDevice());
    stampWrite(row);
    std::optional<Session> stored = insertAndReread<Session>(kTable, row);
    if (!stored) return Refusal{RefusalCode::RecordMissing};
    return *stored;
}

}  // namespace korval

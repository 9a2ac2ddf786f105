/*
 * Gives the table helpers their shared reads, removals, write stamps, refusals and reports. The
 * reads that take a table or column name check it with requireIdentifier before joining it into
 * the SQL, while values are bound as parameters. Changes are announced through an optional
 * listener, from inside the open transaction where there is one; problems go to that listener or,
 * without one, to the log. Methods named refused... return nothing when the write may go on.
 */
#include "korval_pos/services/helpers/data_access_helper.h"

#include "korval_pos/services/sync/sync_log_service.h"
#include "korval_shared/utils/date_time.h"
#include "korval_shared/utils/log.h"
#include "korval_shared/utils/value_readers.h"

#include <QSet>

namespace korval {

namespace {
// Host parameters per IN list; well below SQLite's limit and a list screen's page.
constexpr int kLinesPerQuery = 500;
}  // namespace

// The listener may be null: announcing and refreshing then do nothing, and reports fall back to
// the log.
DataAccessHelper::DataAccessHelper(SqliteDatabase& database, DatabaseListener* listener)
    : m_database(database), m_listener(listener)
{
}

// SQL cannot bind a table or column name as a parameter, so names are joined into the text and
// must be checked first. Throws before any statement runs.
void DataAccessHelper::requireIdentifier(const QString& name)
{
    if (!SqliteDatabase::isPlainIdentifier(name))
        throw std::invalid_argument("not a plain SQL identifier: " + name.toStdString());
}

// The condition and order come in as SqlText and are joined in as they stand. Arguments are bound
// by position: the filter's first, then limit, then offset, in the order of their question marks.
std::vector<Json> DataAccessHelper::selectRows(const QString& table, const Filter& filter, const Page& page) const
{
    requireIdentifier(table);
    QString sql = QStringLiteral("SELECT * FROM ") + table;
    std::vector<Json> args;
    // Without a condition the filter's arguments are dropped too, since no placeholder would take
    // them.
    if (filter.where && !filter.where->isEmpty()) {
        sql += QStringLiteral(" WHERE ") + filter.where->text();
        args = filter.args;
    }
    if (page.orderBy && !page.orderBy->isEmpty()) sql += QStringLiteral(" ORDER BY ") + page.orderBy->text();
    // SQLite accepts OFFSET only after LIMIT, and a negative limit means no limit: an offset of 50
    // alone becomes LIMIT -1 OFFSET 50.
    if (page.limit || page.offset) {
        sql += QStringLiteral(" LIMIT ?");
        args.emplace_back(page.limit ? *page.limit : -1);
        if (page.offset) {
            sql += QStringLiteral(" OFFSET ?");
            args.emplace_back(*page.offset);
        }
    }
    return database().query(sql, args);
}

// Applies the filter just as selectRows does, so a page and its total agree.
long long DataAccessHelper::countRows(const QString& table, const Filter& filter) const
{
    requireIdentifier(table);
    QString sql = QStringLiteral("SELECT COUNT(*) AS n FROM ") + table;
    std::vector<Json> args;
    if (filter.where && !filter.where->isEmpty()) {
        sql += QStringLiteral(" WHERE ") + filter.where->text();
        args = filter.args;
    }
    const auto row = database().queryOne(sql, args);
    return row ? (*row)["n"].get<long long>() : 0;
}

std::optional<Json> DataAccessHelper::selectById(const QString& table, const QString& id) const
{
    requireIdentifier(table);
    return database().queryOne(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE id = ? LIMIT 1"),
                               {jText(id)});
}

// True when a row holds the value; a null value matches nothing, as SQL equality is not true for
// NULL. A non-empty exceptId leaves that row out, so that a record being edited does not find
// itself.
bool DataAccessHelper::existsValue(const QString& table, const QString& column, const Json& value,
                                   const QString& exceptId) const
{
    requireIdentifier(table);
    requireIdentifier(column);
    const QString sql = QStringLiteral("SELECT 1 FROM ") + table + QStringLiteral(" WHERE ") + column + QStringLiteral(" = ?");
    if (exceptId.isEmpty()) return database().queryOne(sql + QStringLiteral(" LIMIT 1"), {value}).has_value();
    return database().queryOne(sql + QStringLiteral(" AND id <> ? LIMIT 1"), {value, jText(exceptId)}).has_value();
}

// Reads the lines of many parents in batches and groups them by parent id: 1200 different ids take
// three queries, of 500, 500 and 200. A parent without lines has no entry in the result, so
// callers must not expect one.
QHash<QString, std::vector<Json>> DataAccessHelper::selectLines(const QString& lineTable, const QString& parentColumn,
                                                                const QStringList& parentIds) const
{
    requireIdentifier(lineTable);
    requireIdentifier(parentColumn);
    QHash<QString, std::vector<Json>> out;
    QStringList ids;
    ids.reserve(parentIds.size());
    QSet<QString> seen;
    seen.reserve(parentIds.size());
    // Duplicates go before the batching: an id that fell into two batches would have its lines
    // read and added twice. It also keeps each parent within one query, whose rowid order then
    // holds for all its lines.
    for (const QString& id : parentIds) {
        if (seen.contains(id)) continue;
        seen.insert(id);
        ids.append(id);
    }
    for (qsizetype start = 0; start < ids.size(); start += kLinesPerQuery) {
        const QStringList chunk = ids.mid(start, kLinesPerQuery);
        std::vector<Json> args;
        args.reserve(static_cast<std::size_t>(chunk.size()));
        for (const QString& id : chunk) args.push_back(jText(id));
        // rowid order is the order the lines were written in, as a per-parent read gives.
        const QString sql = QStringLiteral("SELECT * FROM ") + lineTable + QStringLiteral(" WHERE ") + parentColumn +
                            QStringLiteral(" IN (") + SqlText::placeholders(static_cast<int>(chunk.size())).text() +
                            QStringLiteral(") ORDER BY rowid");
        for (Json& row : database().query(sql, args)) {
            const Json& parent = row[ss(parentColumn)];
            // The result is keyed by text, so a line whose parent value is not text is left out.
            if (!parent.is_string()) continue;
            // The key is copied out of the row before push_back takes the row's contents, as
            // parent refers into that row.
            out[qs(parent.get<std::string>())].push_back(std::move(row));
        }
    }
    return out;
}

// Overwrites both fields whatever the row held, so call it after the row is filled from a model
// and just before the write.
void DataAccessHelper::stampWrite(Json& row, int syncStatus)
{
    row["syncStatus"] = syncStatus;
    row["lastModified"] = ss(DateTime::now().toIso());
}

// Throws for an id that is missing, not text or empty, so that no change is announced under a
// blank id.
QString DataAccessHelper::rowId(const Json& row)
{
    const auto it = row.find("id");
    if (it == row.end() || !it->is_string() || it->get<std::string>().empty())
        throw std::invalid_argument("a written row needs a text id");
    return qs(it->get<std::string>());
}

// The listener runs at once, within the caller's transaction if one is open; markThenRemove relies
// on this to announce before it commits.
void DataAccessHelper::announce(const QString& table, const QString& id, RecordOp operation) const
{
    if (m_listener && m_listener->onRecordChanged) m_listener->onRecordChanged(RecordChange{table, id, operation});
}

// Stamps the row with syncStatus -1 and then deletes it, both in one transaction. An id that
// matches no row announces nothing and returns 0.
int DataAccessHelper::markThenRemove(const QString& table, const QString& id)
{
    SqliteDatabase::Transaction tx(database());
    Json mark = Json::object();
    stampWrite(mark, -1);
    database().update(table, mark, QStringLiteral("id = ?"), {jText(id)});
    const int removed = database().remove(table, QStringLiteral("id = ?"), {jText(id)});
    if (removed > 0) announce(table, id, RecordOp::Delete);
    tx.commit();
    return removed;
}

// Announces nothing and opens no transaction of its own; both are left to the caller. A filter
// without a condition is passed on as an empty one, without its arguments.
int DataAccessHelper::removeWhere(const QString& table, const Filter& filter)
{
    if (!filter.where || filter.where->isEmpty()) return database().remove(table, QString(), {});
    return database().remove(table, filter.where->text(), filter.args);
}

// Meant to be asked before a write: where the system lets an open file be removed, writes to it
// still succeed but are lost once it is closed.
std::optional<Refusal> DataAccessHelper::refusedFileGone() const
{
    if (!database().fileMoved()) return std::nullopt;
    logLine(QStringLiteral("[database] ") + database().path() + QStringLiteral(" was removed or replaced while open: nothing saved"));
    return Refusal{RefusalCode::ShopFileReplaced};
}

// Returns the first closed or locked period that holds the day, with the period's name and the day
// as arguments for the message. With a period stored as ending at 00:00 on the 31st, a document of
// 15:00 on the 31st is refused, though its time is later than the stored end.
std::optional<Refusal> DataAccessHelper::refusedInClosedPeriod(const DateTime& when) const
{
    // Compared by calendar day: a period's stored end is 00:00 of its last day, and the
    // whole of that day is the period's.
    const QDate day = when.toLocal().date();
    for (const Json& row : database().query(QStringLiteral("SELECT periodName, startDate, endDate FROM financial_periods "
                                                           "WHERE status IN ('closed', 'locked')"))) {
        const std::optional<DateTime> start = DateTime::parse(Read::lenientText(row, "startDate"));
        const std::optional<DateTime> end = DateTime::parse(Read::lenientText(row, "endDate"));
        // A period with an unreadable start or end has no range to compare, so it refuses nothing.
        if (!start || !end) continue;
        if (start->toLocal().date() <= day && day <= end->toLocal().date())
            return Refusal{RefusalCode::DateInClosedPeriod,
                           {Read::lenientText(row, "periodName"), day.toString(QStringLiteral("yyyy-MM-dd"))}};
    }
    return std::nullopt;
}

void DataAccessHelper::reportValidationError(const QString& table, const QString& recordId,
                                             const QString& message) const
{
    // An empty id belongs to a record that has not been stored yet.
    const QString id = recordId.isEmpty() ? QStringLiteral("new") : recordId;
    if (DatabaseListener* l = listener()) l->notifyValidationError(table, id, message);
    else logLine(QStringLiteral("Validation Error - %1[%2]: %3").arg(table, id, message));
}

// An empty result lets the write go on. Otherwise the problems are reported together as one
// message and returned as refusals for the caller to pass up.
std::optional<Refusals> DataAccessHelper::refusedValues(const QString& table, const QString& recordId,
                                                        const WriteProblems& problems) const
{
    if (problems.empty()) return std::nullopt;
    reportValidationError(table, recordId, problems.logText());
    return problems.refusals();
}

// Reports twice: as a validation error and as a warning in the sync log. For table "items" and id
// "7" the warning starts with "items/7 ".
void DataAccessHelper::leaveOutFromCloud(const QString& table, const QString& recordId, const QString& reason) const
{
    const QString message = QStringLiteral("Left out from the cloud: ") + reason;
    reportValidationError(table, recordId, message);
    SyncLogService::instance().warning(QStringLiteral("%1/%2 ").arg(table, recordId) + message);
}

// The refusal's first argument is taken as the account's name or number, empty if there is none.
// Codes outside the account rules are logged by their number.
QString DataAccessHelper::accountRuleLogText(const Refusal& refusal)
{
    const QString named = refusal.args.isEmpty() ? QString() : refusal.args.front();
    switch (refusal.code) {
    case RefusalCode::AccountMissing: return QStringLiteral("no account of the chart is \"%1\"").arg(named);
    case RefusalCode::AccountIsHeading: return QStringLiteral("the account %1 is a heading").arg(named);
    case RefusalCode::AccountTwiceInEntry: return QStringLiteral("the account %1 is named twice").arg(named);
    case RefusalCode::AccountHasPostings: return QStringLiteral("the account %1 has postings").arg(named);
    default: return QStringLiteral("refusal %1").arg(static_cast<int>(refusal.code));
    }
}

void DataAccessHelper::reportBusinessLogicError(const QString& message) const
{
    if (DatabaseListener* l = listener()) l->notifyBusinessLogicError(message);
    else logLine(QStringLiteral("Business Logic Error: ") + message);
}

void DataAccessHelper::logReadFailure(const QString& prefix, const QString& error) { logLine(prefix + error); }

// Deletes a row on the cloud's behalf, without the stamp and the Delete announcement of
// markThenRemove. The optional callback runs after the delete and before the commit, even when no
// row matched.
void DataAccessHelper::removeServerRow(const QString& table, const QString& id, const std::function<void()>& announce)
{
    database().writeFromCloud([&] {
        SqliteDatabase::Transaction tx(database());
        database().remove(table, QStringLiteral("id = ?"), {jText(id)});
        if (announce) announce();
        tx.commit();
    });
}

void DataAccessHelper::refreshAfterCommit(const QString& table)
{
    // Many writes of one transaction (a batch of the cloud's pushes) refresh once.
    database().afterCommitOnce(QStringLiteral("refresh:") + table, [l = m_listener, table] {
        if (l) l->notifyUIUpdate(table);
    });
}

}  // namespace korval

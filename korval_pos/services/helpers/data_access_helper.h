#pragma once
// The shape every data-access class shares: how a filter reaches SQLite, how rows
// become records, how a write is stamped, re-read and announced, how a refused write is
// reported and how deletes work.
//
// Every multi-statement write runs in one SqliteDatabase::Transaction (they nest as
// savepoints): a document with its lines, stock, movements, postings, counter advances
// and upload-queue rows commits together or not at all. Announcements are made inside
// that transaction; what changes memory (caches, the current device) waits for afterCommit.
#include "korval_pos/services/helpers/sql_filter.h"
#include "korval_pos/services/helpers/write_problems.h"
#include "korval_pos/services/listeners/database_listener.h"
#include "korval_pos/services/sqlite_database.h"
#include "korval_shared/utils/date_time.h"
#include "korval_shared/utils/outcome.h"
#include "korval_shared/utils/json.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace korval {

// The text of a record id, whichever way the record holds it.
inline QString idText(const QString& id) { return id; }
inline QString idText(const std::optional<QString>& id) { return id.value_or(QString()); }

class DataAccessHelper {
public:
    // `listener` may be none for the classes that only hold the database; they announce
    // nothing.
    DataAccessHelper(SqliteDatabase& database, DatabaseListener* listener);
    virtual ~DataAccessHelper() = default;
    DataAccessHelper(const DataAccessHelper&) = delete;
    DataAccessHelper& operator=(const DataAccessHelper&) = delete;

    SqliteDatabase& database() const { return m_database; }

protected:
    DatabaseListener* listener() const { return m_listener; }

    // --- reads -------------------------------------------------------------------
    // SELECT * with the filter and the page; without an order the order is SQLite's.
    std::vector<Json> selectRows(const QString& table, const Filter& filter, const Page& page = {}) const;
    // SELECT COUNT(*) with the same condition.
    long long countRows(const QString& table, const Filter& filter) const;
    // The row whose "id" is the given id.
    std::optional<Json> selectById(const QString& table, const QString& id) const;
    // Some row has exactly this value in the column (case-sensitive); a row whose id is
    // `exceptId` (the one being edited) does not count.
    bool existsValue(const QString& table, const QString& column, const Json& value,
                     const QString& exceptId = {}) const;

    // Lines of many parents at once: one query per page of parents (not one per parent),
    // each parent's lines in row order. Parents without lines are absent from the result.
    QHash<QString, std::vector<Json>> selectLines(const QString& lineTable, const QString& parentColumn,
                                                  const QStringList& parentIds) const;

    template <class R>
    static std::vector<R> toRecords(const std::vector<Json>& rows)
    {
        std::vector<R> out;
        out.reserve(rows.size());
        for (const Json& row : rows) out.push_back(R::fromMap(row));
        return out;
    }

    // Puts into each parent its lines read from lineTable by parentColumn, read with
    // readLine (usually L::fromMap).
    template <class P, class L, class ReadLine>
    void attachLines(std::vector<P>& parents, const QString& lineTable, const QString& parentColumn,
                     std::vector<L> P::*lines, ReadLine readLine) const
    {
        QStringList ids;
        for (const P& p : parents) ids.append(idText(p.id));
        const auto byParent = selectLines(lineTable, parentColumn, ids);
        for (P& p : parents) {
            const auto it = byParent.constFind(idText(p.id));
            (p.*lines).clear();
            if (it == byParent.constEnd()) continue;
            for (const Json& row : *it) (p.*lines).push_back(readLine(row));
        }
    }

    // --- writes ------------------------------------------------------------------
    // The write stamps: "syncStatus" and "lastModified" (now, ISO-8601 local time).
    static void stampWrite(Json& row, int syncStatus = 0);
    // The row's "id" as text; a row without a text id is a programming error.
    static QString rowId(const Json& row);

    // Tells the listener's subscribers that a record of the table was written; call it
    // inside the write's transaction, after the write.
    void announce(const QString& table, const QString& id, RecordOp operation) const;

    // Inserts the row (plain INSERT: a constraint violation reaches the caller), re-reads
    // it by its id, builds the record and announces its creation, all in one
    // transaction. None when the re-read finds nothing (then nothing is announced).
    template <class R>
    std::optional<R> insertAndReread(const QString& table, const Json& row)
    {
        SqliteDatabase::Transaction tx(database());
        database().insert(table, row);
        std::optional<R> record = rereadAndAnnounce<R>(table, rowId(row), RecordOp::Create);
        tx.commit();
        return record;
    }

    // Rewrites the whole row (every key of `row`) where "id" is the row's id, re-reads it
    // and announces the update, in one transaction. None when no row has that id.
    template <class R>
    std::optional<R> updateAndReread(const QString& table, const Json& row)
    {
        const QString id = rowId(row);
        SqliteDatabase::Transaction tx(database());
        if (database().update(table, row, QStringLiteral("id = ?"), {jText(id)}) == 0) return std::nullopt;
        std::optional<R> record = rereadAndAnnounce<R>(table, id, RecordOp::Update);
        tx.commit();
        return record;
    }

    // Mark, then remove: "syncStatus" -1 and "lastModified" now, then DELETE, then the
    // deletion announced when a row was removed; one transaction. Rows removed.
    int markThenRemove(const QString& table, const QString& id);
    // A deletion pushed by the cloud: the row goes in one transaction, nothing is queued
    // back; `announce` runs inside the transaction after the removal.
    void removeServerRow(const QString& table, const QString& id, const std::function<void()>& announce = {});
    // Screens showing `table` are refreshed, once, when the outermost transaction commits.
    void refreshAfterCommit(const QString& table);
    // Remove only (local tables). Rows removed.
    int removeWhere(const QString& table, const Filter& filter);

    // A closed (or locked) financial period's figures stay as they were closed: a local
    // document dated on one of its days is refused (DateInClosedPeriod, the period's name
    // and the day). None when the day lies in no closed period.
    std::optional<Refusal> refusedInClosedPeriod(const DateTime& when) const;
    // The shop file was removed or replaced while open (SqliteDatabase::fileMoved): a
    // document written now would be lost with the unlinked file (ShopFileReplaced).
    std::optional<Refusal> refusedFileGone() const;

    // --- reporting ---------------------------------------------------------------
    // "Validation Error - <table>[<id>]: <message>"; an empty id reads "new".
    void reportValidationError(const QString& table, const QString& recordId, const QString& message) const;
    void reportBusinessLogicError(const QString& message) const;
    // A document the cloud pushed that breaks a rule the local writers keep: left out,
    // reported as a validation error of the table and written to the sync log.
    void leaveOutFromCloud(const QString& table, const QString& recordId, const QString& reason) const;
    // The account rules' refusals as the log words them (the account as named).
    static QString accountRuleLogText(const Refusal& refusal);
    // A record's values that break their rules (RecordValues): reported as one
    // validation error of the table and given back; none when they pass.
    std::optional<Refusals> refusedValues(const QString& table, const QString& recordId,
                                          const WriteProblems& problems) const;

    // The reads that do not fail: the error is logged after `prefix` and the empty
    // result is returned.
    template <class Fn>
    static auto catchingRead(const QString& prefix, Fn&& fn) -> decltype(fn())
    {
        try {
            return fn();
        } catch (const std::exception& e) {
            logReadFailure(prefix, QString::fromUtf8(e.what()));
        }
        return decltype(fn())();
    }

    static void requireIdentifier(const QString& name);

private:
    template <class R>
    std::optional<R> rereadAndAnnounce(const QString& table, const QString& id, RecordOp operation)
    {
        const std::optional<Json> stored = selectById(table, id);
        if (!stored) return std::nullopt;
        R record = R::fromMap(*stored);
        announce(table, id, operation);
        return record;
    }

    static void logReadFailure(const QString& prefix, const QString& error);

    SqliteDatabase& m_database;
    DatabaseListener* m_listener;
};

}  // namespace korval

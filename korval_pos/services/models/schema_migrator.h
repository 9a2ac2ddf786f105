#pragma once
// Opening a database at the declared schema: a new file gets every table and index
// at schema version 1; every start then adds what an older file lacks. Nothing is
// dropped, renamed or altered in place, apart from an index whose uniqueness
// differs from its declaration, which is built again.
#include "korval_pos/services/models/schema_model.h"
#include "korval_pos/services/table_definitions.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace korval {

class SqliteDatabase;

// A file whose schema version is above this application's: a newer version of the
// application wrote it, and this one neither opens nor changes it.
class DatabaseTooNewError : public std::runtime_error {
public:
    explicit DatabaseTooNewError(int storedVersion);
    int storedVersion() const { return m_storedVersion; }

private:
    int m_storedVersion;
};

class SchemaMigrator {
public:
    static constexpr int kSchemaVersion = 1;

    // What the database service runs right after opening the file: the declared
    // tables, schema version 1, then the migration, then the search indexes and the
    // kept counts. Errors
    // are not caught: they reach the caller, which should close the database. A
    // failure in the version step
    // leaves the file as it was (user_version 0, so the next start creates again).
    static void initSchema(SqliteDatabase& db);
    static void initSchema(SqliteDatabase& db, const std::vector<DatabaseTable>& tables);
    // The same, telling how many of its pieces (the tables, each search index, each kept
    // count) are done after each; a piece found up to date takes no time.
    using Pieces = std::function<void(int done, int of)>;
    static void initSchema(SqliteDatabase& db, const Pieces& pieces);

    // Throws DatabaseTooNewError for a version above kSchemaVersion; none (no file) and
    // older versions pass. Run on the file before it is opened for writing.
    static void refuseNewer(std::optional<int> storedVersion);

    // The version step alone: when user_version is not 1, in one exclusive
    // transaction, creates every table when it is 0, and sets it to 1. A version above 1
    // throws DatabaseTooNewError and changes nothing.
    static void openVersioned(SqliteDatabase& db, const std::vector<DatabaseTable>& tables);
    // Brings the open file to the declared tables, statement by statement.
    static void autoMigrate(SqliteDatabase& db, const std::vector<DatabaseTable>& tables);

    // Builds the item search index again, from the stored items and in one transaction,
    // when it cannot be trusted (searchIndexProblem): a new file, one written before the
    // index existed, an object of another kind or with other columns than declared, an
    // index that lost rows. A sound index is left alone. A read-only file keeps its
    // index as it is (logged).
    static void ensureItemSearchIndex(SqliteDatabase& db);
    // The same for any search index beside the tables (the item search, the sales search).
    // `rowsCounted`: false leaves the row counts of a large table (more than
    // kCountedAtOpen rows) to the check that runs beside the application.
    static void ensureSearchIndex(SqliteDatabase& db, const TableDefinitions::SearchIndex& index, bool rowsCounted = true);
    // Why the stored index cannot be trusted, or empty: each declared object stored as
    // declared; a content row per source row and an indexed document per content row
    // (counts); for a small index also FTS5's own "integrity-check" against the content.
    static QString searchIndexProblem(SqliteDatabase& db, const TableDefinitions::SearchIndex& index,
                                      bool rowsCounted = true);
    // Counting a million rows three times takes a start-up a quarter of a second: above
    // this many rows (by the largest rowid, read at once) the counts wait for the check
    // beside the application (untrustedSearchIndexes).
    static constexpr long long kCountedAtOpen = 50000;
    // The prefixes of the search indexes that cannot be trusted, counts included: what
    // the integrity check finds on its own read-only connection.
    static QStringList untrustedSearchIndexes(SqliteDatabase& db);
    // Creates a kept count with its triggers, counted once from the stored rows, when
    // any of its objects is missing or not as declared (in one transaction; a read-only
    // file keeps what it has, logged). A sound one is left alone: no row is read.
    static void ensureKeptCount(SqliteDatabase& db, const TableDefinitions::KeptCount& count);

private:
    static void createTable(SqliteDatabase& db, const DatabaseTable& table);
    static void dropSearchTable(SqliteDatabase& db, const QString& name);
};

}  // namespace korval

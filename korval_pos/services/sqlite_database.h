#pragma once
// Thin RAII wrapper over one SQLite connection. Values always travel as bound
// parameters; table and column names (which come from code) are checked to be
// plain identifiers before they are written into SQL.
//
// Not thread-safe: one thread at a time uses a connection.
#include "korval_shared/utils/json.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace korval {

class SqliteError : public std::runtime_error {
public:
    SqliteError(int code, const std::string& message) : std::runtime_error(message), m_code(code) {}
    // The SQLite result code (SQLITE_CONSTRAINT, SQLITE_ERROR, ...), extended where SQLite gives one.
    int code() const { return m_code; }
    // The primary result code (low byte of the extended code).
    int primaryCode() const { return m_code & 0xff; }

private:
    int m_code;
};

// A transaction refused because the file was removed or replaced under the connection.
class ShopFileGone : public SqliteError {
public:
    ShopFileGone();
};

class SqliteDatabase {
public:
    // Opens or creates the file (and its folder); journal_mode=WAL, synchronous=FULL,
    // foreign_keys off. The file and its WAL are readable by their owner only (a new
    // folder is owner-only too). A file its owner made read-only is opened read-only
    // (isReadOnly) and left exactly as it is. Throws SqliteError when the file cannot be
    // opened.
    static std::unique_ptr<SqliteDatabase> open(const QString& path);
    // The user_version of an existing file, read without changing anything in it (no
    // journal mode is set); none when there is no file. Throws SqliteError when the
    // file cannot be read as a database.
    static std::optional<int> userVersionOf(const QString& path);
    // A connection that only reads the existing file, changing nothing in it (no journal
    // mode, no rights). Throws SqliteError when it cannot be opened.
    static std::unique_ptr<SqliteDatabase> openReadOnly(const QString& path);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    QString path() const { return m_path; }

    // One statement; each "?" gets the next argument. Rows it returns are dropped.
    void execute(const QString& sql, const std::vector<Json>& args = {});
    // Several statements without arguments (DDL, pragmas).
    void executeScript(const QString& sql);
    // Rows as Json objects with the columns in result order: INTEGER -> integer,
    // REAL -> real, TEXT -> string, NULL -> null, BLOB -> base64 string.
    std::vector<Json> query(const QString& sql, const std::vector<Json>& args = {});
    std::optional<Json> queryOne(const QString& sql, const std::vector<Json>& args = {});
    // The current row of `each`, by column index, for large reads that would spend more
    // on a Json object per row than on the reading itself.
    class Row {
    public:
        explicit Row(sqlite3_stmt* stmt) : m_stmt(stmt) {}
        bool isNull(int column) const;
        // Text as stored (a number in its SQLite text form); empty for NULL.
        std::string text(int column) const;
        std::optional<std::string> optionalText(int column) const;
        // The same text as a QString, decoded once.
        QString qText(int column) const;
        // The stored bytes, valid until the next row; no data at all for NULL.
        std::string_view textView(int column) const;
        // A number; a text that reads as one gives it, anything else 0.
        double real(int column) const;

    private:
        sqlite3_stmt* m_stmt;
    };
    void each(const QString& sql, const std::vector<Json>& args, const std::function<void(const Row&)>& row);

    long long lastInsertRowId() const;
    int changes() const;

    // Statements run on this connection so far (each one stepped, transaction control
    // and every statement of a script included): what a piece of work costs the
    // database, for tests that keep it in bounds.
    std::uint64_t statementsRun() const { return m_statementsRun; }

    enum class Conflict { Abort, Replace, Ignore };
    // Columns are the row's keys in order; an empty row inserts the defaults.
    void insert(const QString& table, const Json& row, Conflict conflict = Conflict::Abort);
    // An empty where clause touches every row. Returns the number of rows changed.
    int update(const QString& table, const Json& values, const QString& where, const std::vector<Json>& whereArgs);
    int remove(const QString& table, const QString& where, const std::vector<Json>& whereArgs);

    int userVersion();
    void setUserVersion(int version);

    // "ok", or the problems PRAGMA quick_check reports, one per line.
    QString quickCheck();
    // PRAGMA integrity_check: quick_check's page checks, and every index against its table.
    QString integrityCheck();
    // The file could only be opened for reading (its rights, a read-only medium).
    bool isReadOnly() const;
    // The file at path() is no longer the one this connection opened (removed, or another
    // put in its place): what would be written goes to a file nobody opens again. The
    // outermost transaction refuses to begin then (ShopFileGone).
    bool fileMoved() const;
    // Stops the statement running on this connection (it fails with SQLITE_INTERRUPT);
    // the one call another thread may make.
    void interrupt();

    // Nesting transaction scope: the outermost one is BEGIN IMMEDIATE (or EXCLUSIVE) ...
    // COMMIT, inner ones are SAVEPOINTs. A scope left without commit() (an exception)
    // is rolled back. Scopes must end in the reverse order of their start.
    class Transaction {
    public:
        enum class Mode { Immediate, Exclusive };  // of the outermost scope only
        explicit Transaction(SqliteDatabase& db, Mode mode = Mode::Immediate);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

        void commit();
        bool committed() const { return m_done; }

    private:
        SqliteDatabase& m_db;
        int m_level;
        bool m_done = false;
    };

    // Runs fn after the outermost transaction commits (at once when none is open).
    // Dropped when the scope it was registered in, or any scope around it, rolls back.
    void afterCommit(std::function<void()> fn);
    // The same, once per key: a callback whose key is already waiting (in this scope or
    // one around it, which commit with it) is dropped, as the waiting one does its work.
    void afterCommitOnce(const QString& key, std::function<void()> fn);
    bool inTransaction() const { return !m_pendingByLevel.empty(); }

    // Where a write comes from. fn runs as the cloud's own write: what it stores is the
    // cloud's copy, which is never queued back for upload. The origin covers the writes
    // fn makes itself; an event loop run inside fn serves the user, whose writes are
    // local. Calls nest; failures of fn reach the caller.
    void writeFromCloud(const std::function<void()>& fn);
    bool writingFromCloud() const;
    int cloudWriteDepth() const { return int(m_cloudWriteLoopLevels.size()); }

    sqlite3* handle() { return m_db; }

    // Plain identifier: a letter or underscore, then letters, digits or underscores.
    static bool isPlainIdentifier(const QString& name);

private:
    friend class SqliteCursor;
    explicit SqliteDatabase(sqlite3* db, const QString& path);

    struct CachedStatement {
        sqlite3_stmt* stmt = nullptr;
        std::list<std::string>::iterator lruPos;
    };
    sqlite3_stmt* prepare(const std::string& sql);
    // `argsOutlive`: the arguments stay alive and unchanged until the statement is reset,
    // so SQLite may read their texts in place instead of copying each one.
    void bindAll(sqlite3_stmt* stmt, const std::vector<Json>& args, bool argsOutlive = false);
    [[noreturn]] void fail(int code) const;
    static std::string quoted(const QString& identifier);

    void beginLevel(Transaction::Mode mode);
    void commitLevel(int level);
    void rollbackLevel(int level) noexcept;
    void runCallbacks(std::vector<std::function<void()>> callbacks);
    // A fixed statement of the connection's own (transaction control), through the cache.
    void run(const std::string& sql);
    void executeUtf8(const std::string& sql, const std::vector<Json>& args);

    sqlite3* m_db = nullptr;
    QString m_path;
    std::unordered_map<std::string, CachedStatement> m_cache;
    std::list<std::string> m_lru;  // most recently used first
    // One list of afterCommit callbacks per open transaction level.
    std::vector<std::vector<std::function<void()>>> m_pendingByLevel;
    std::vector<std::vector<QString>> m_pendingKeysByLevel;  // the afterCommitOnce keys of each level
    std::vector<int> m_cloudWriteLoopLevels;  // the event-loop level of each open cloud write
    std::uint64_t m_statementsRun = 0;
};

}  // namespace korval

#include "korval_pos/services/sqlite_database.h"
#include "korval_pos/services/sqlite_log.h"

#include "korval_shared/utils/app_paths.h"
#include "korval_shared/utils/log.h"
#include "korval_shared/utils/value_readers.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <limits>

namespace korval {

namespace {

// Enough for every statement the data layer writes; text built per call (IN lists)
// would otherwise grow the cache without bound.
constexpr std::size_t kStatementCacheSize = 256;
constexpr int kBusyTimeoutMs = 5000;

// Resets a cached statement however the call ends, so it can be reused.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* stmt) : m_stmt(stmt) {}
    ~StatementUse()
    {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

private:
    sqlite3_stmt* m_stmt;
};

bool onlyBlanksAndSemicolons(const char* p)
{
    for (; p && *p; ++p) {
        const char c = *p;
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != ';') return false;
    }
    return true;
}

std::string savepointName(int level) { return "korval_sp_" + std::to_string(level); }

// Letters, digits and "_" only: a name that can be put into SQL text as it is. Checked on
// the UTF-8 bytes, so a row's keys need no round trip through QString.
bool plainName(std::string_view name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

std::string quotedName(const std::string& name)
{
    if (!plainName(name)) throw SqliteError(SQLITE_MISUSE, "not a plain table or column name: \"" + name + "\"");
    return "\"" + name + "\"";
}

Json columnValue(sqlite3_stmt* stmt, int i)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        return Json(static_cast<std::int64_t>(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT:
        return Json(sqlite3_column_double(stmt, i));
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        return Json(std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, i))));
    }
    case SQLITE_BLOB: {
        const void* data = sqlite3_column_blob(stmt, i);
        const int size = sqlite3_column_bytes(stmt, i);
        const QByteArray bytes = QByteArray::fromRawData(static_cast<const char*>(data), size);
        return Json(bytes.toBase64().toStdString());
    }
    default:
        return Json(nullptr);
    }
}

// Before SQLite's first use: no allocation statistics, which take a process-wide lock
// on every allocation and are read by nothing here. Once SQLite is running the setting
// is refused, harmlessly.
void configureSqliteOnce()
{
    static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    (void)configured;
}

}  // namespace

std::unique_ptr<SqliteDatabase> SqliteDatabase::open(const QString& path)
{
    configureSqliteOnce();
    const QFileInfo info(path);
    if (!makeOwnerOnlyFolder(info.absolutePath()))
        throw SqliteError(SQLITE_CANTOPEN, "cannot create the folder " + ss(info.absolutePath()));

    // A file its owner made read-only is opened for reading only, whoever runs the
    // application (root could write it all the same): its rights are the owner's word.
    const bool ownerReadOnly = info.exists() && !(QFile::permissions(path) & QFileDevice::WriteOwner);
    // Created owner-only; SQLite gives its WAL and shared-memory files the same rights.
    // Existing ones lose group and other rights only.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const QString file = path + QLatin1String(suffix);
        if (QFileInfo::exists(file) || (*suffix == 0 && !ownerReadOnly)) makeOwnerOnlyFile(file);
    }

    sqlite3* db = nullptr;
    const QByteArray file = path.toUtf8();
    // One thread uses a connection (this class and its statement cache are not shared):
    // SQLite's own lock on every call would guard nothing.
    const int flags = (ownerReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(file.constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        throw SqliteError(rc, message);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);

    std::unique_ptr<SqliteDatabase> result(new SqliteDatabase(db, path));
    // A file that is not a database fails here, before anything is written to it. One
    // that cannot be written keeps the journal mode it has.
    if (result->isReadOnly()) result->executeScript(QStringLiteral("SELECT count(*) FROM sqlite_master;"));
    // Savepoints keep the pages they change in memory: past a small size SQLite would
    // otherwise write them to a temporary file, opened and removed again by every document.
    else {
        result->executeScript(QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=OFF; "
                                             "PRAGMA temp_store=MEMORY;"));
        result->executeScript(QStringLiteral("PRAGMA journal_size_limit=%1;").arg(kLogSizeLimit));
    }
    return result;
}

void checkpointLog(const QString& path, int patienceMs)
{
    configureSqliteOnce();
    sqlite3* db = nullptr;
    const QByteArray file = path.toUtf8();
    // A first read tells the new connection that the file keeps a log. No busy handler:
    // with a reader or writer in the way the checkpoint copies what it may and returns.
    // The copy goes without the cut, which never holds the till's commits back; the cut
    // takes the writer's lock, and a cut that still had pages to copy held the till's next
    // sale for the copy and two syncs of the disk. So it is tried only once the copy has
    // left nothing, and holds the lock for the cut alone; otherwise the copy is tried again
    // between the till's commits.
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr) == SQLITE_OK) {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            int logged = 0, copied = 0;
            const int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logged, &copied);
            if (rc != SQLITE_OK && rc != SQLITE_BUSY) break;
            if (rc == SQLITE_OK && copied == logged &&
                sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) != SQLITE_BUSY)
                break;
            if (waited.elapsed() >= patienceMs) break;
            QThread::msleep(5);
        }
    }
    sqlite3_close(db);
}

std::optional<int> SqliteDatabase::userVersionOf(const QString& path)
{
    configureSqliteOnce();
    if (!QFileInfo::exists(path)) return std::nullopt;
    sqlite3* db = nullptr;
    const QByteArray file = path.toUtf8();
    int rc = sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &stmt, nullptr);
    int version = 0;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            version = sqlite3_column_int(stmt, 0);
            rc = SQLITE_OK;
        }
    }
    const std::string message = rc == SQLITE_OK ? std::string() : db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    const int code = rc == SQLITE_OK ? SQLITE_OK : db ? sqlite3_extended_errcode(db) : rc;
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    if (rc != SQLITE_OK) throw SqliteError(code, message);
    return version;
}

std::unique_ptr<SqliteDatabase> SqliteDatabase::openReadOnly(const QString& path)
{
    configureSqliteOnce();
    sqlite3* db = nullptr;
    const QByteArray file = path.toUtf8();
    const int rc = sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK) {
        const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        throw SqliteError(rc, message);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    return std::unique_ptr<SqliteDatabase>(new SqliteDatabase(db, path));
}

SqliteDatabase::SqliteDatabase(sqlite3* db, const QString& path) : m_db(db), m_path(path) {}

SqliteDatabase::~SqliteDatabase()
{
    for (auto& [sql, cached] : m_cache) sqlite3_finalize(cached.stmt);
    // An open transaction is rolled back by closing.
    sqlite3_close_v2(m_db);
}

void SqliteDatabase::fail(int code) const
{
    const int extended = m_db ? sqlite3_extended_errcode(m_db) : code;
    throw SqliteError(extended ? extended : code, m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(code));
}

sqlite3_stmt* SqliteDatabase::prepare(const std::string& sql)
{
    if (auto it = m_cache.find(sql); it != m_cache.end()) {
        m_lru.splice(m_lru.begin(), m_lru, it->second.lruPos);
        return it->second.stmt;
    }
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v3(m_db, sql.c_str(), static_cast<int>(sql.size() + 1), SQLITE_PREPARE_PERSISTENT,
                                      &stmt, &tail);
    if (rc != SQLITE_OK) fail(rc);
    if (!stmt) throw SqliteError(SQLITE_MISUSE, "empty SQL statement");
    if (!onlyBlanksAndSemicolons(tail)) {
        sqlite3_finalize(stmt);
        // Only the first statement would run; the rest would be silently lost.
        throw SqliteError(SQLITE_MISUSE, "more than one SQL statement; use executeScript: " + sql);
    }
    if (m_cache.size() >= kStatementCacheSize) {
        const std::string oldest = m_lru.back();
        m_lru.pop_back();
        sqlite3_finalize(m_cache[oldest].stmt);
        m_cache.erase(oldest);
    }
    m_lru.push_front(sql);
    m_cache.emplace(sql, CachedStatement{stmt, m_lru.begin()});
    return stmt;
}

void SqliteDatabase::bindAll(sqlite3_stmt* stmt, const std::vector<Json>& args, bool argsOutlive)
{
    const auto lifetime = argsOutlive ? SQLITE_STATIC : SQLITE_TRANSIENT;
    const int expected = sqlite3_bind_parameter_count(stmt);
    if (expected != static_cast<int>(args.size()))
        throw SqliteError(SQLITE_RANGE, "statement takes " + std::to_string(expected) + " arguments, " +
                                            std::to_string(args.size()) + " given: " + sqlite3_sql(stmt));
    for (int i = 0; i < expected; ++i) {
        const Json& v = args[static_cast<std::size_t>(i)];
        const int index = i + 1;
        int rc = SQLITE_OK;
        switch (v.type()) {
        case Json::value_t::null:
        case Json::value_t::discarded:
            rc = sqlite3_bind_null(stmt, index);
            break;
        case Json::value_t::boolean:
            rc = sqlite3_bind_int(stmt, index, v.get<bool>() ? 1 : 0);
            break;
        case Json::value_t::number_integer:
            rc = sqlite3_bind_int64(stmt, index, v.get<std::int64_t>());
            break;
        case Json::value_t::number_unsigned: {
            const auto u = v.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                throw SqliteError(SQLITE_RANGE, "integer argument " + std::to_string(index) + " is too large");
            rc = sqlite3_bind_int64(stmt, index, static_cast<std::int64_t>(u));
            break;
        }
        case Json::value_t::number_float:
            rc = sqlite3_bind_double(stmt, index, v.get<double>());
            break;
        case Json::value_t::string: {
            const auto& s = v.get_ref<const std::string&>();
            rc = sqlite3_bind_text64(stmt, index, s.data(), s.size(), lifetime, SQLITE_UTF8);
            break;
        }
        case Json::value_t::binary: {
            const auto& b = v.get_binary();
            rc = sqlite3_bind_blob64(stmt, index, b.data(), b.size(), SQLITE_TRANSIENT);
            break;
        }
        case Json::value_t::object:
        case Json::value_t::array: {
            // Structured values are kept as their JSON text.
            const std::string text = dumpJson(v);
            rc = sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
        if (rc != SQLITE_OK) fail(rc);
    }
}

void SqliteDatabase::execute(const QString& sql, const std::vector<Json>& args) { executeUtf8(ss(sql), args); }

void SqliteDatabase::executeUtf8(const std::string& sql, const std::vector<Json>& args)
{
    sqlite3_stmt* stmt = prepare(sql);
    StatementUse use(stmt);
    bindAll(stmt, args, true);
    ++m_statementsRun;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) fail(rc);
}

void SqliteDatabase::executeScript(const QString& sql)
{
    const QByteArray text = sql.toUtf8();
    const char* next = text.constData();
    while (next && *next) {
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        int rc = sqlite3_prepare_v2(m_db, next, -1, &stmt, &tail);
        if (rc != SQLITE_OK) fail(rc);
        next = tail;
        if (!stmt) continue;  // blanks or a comment
        ++m_statementsRun;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) {
            const int code = sqlite3_extended_errcode(m_db);
            const std::string message = sqlite3_errmsg(m_db);
            sqlite3_finalize(stmt);
            throw SqliteError(code, message);
        }
        sqlite3_finalize(stmt);
    }
}

void SqliteDatabase::run(const std::string& sql)
{
    sqlite3_stmt* stmt = prepare(sql);
    StatementUse use(stmt);
    ++m_statementsRun;
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) fail(rc);
}

std::vector<Json> SqliteDatabase::query(const QString& sql, const std::vector<Json>& args)
{
    sqlite3_stmt* stmt = prepare(ss(sql));
    StatementUse use(stmt);
    bindAll(stmt, args, true);
    ++m_statementsRun;

    const int columnCount = sqlite3_column_count(stmt);
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(columnCount));
    for (int i = 0; i < columnCount; ++i) names.emplace_back(sqlite3_column_name(stmt, i));

    std::vector<Json> rows;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        Json row = Json::object();
        row.get_ref<Json::object_t&>().reserve(static_cast<std::size_t>(columnCount));
        for (int i = 0; i < columnCount; ++i) row[names[static_cast<std::size_t>(i)]] = columnValue(stmt, i);
        rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) fail(rc);
    return rows;
}

bool SqliteDatabase::Row::isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }

std::string_view SqliteDatabase::Row::textView(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return text ? std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column))) : std::string_view();
}

std::string SqliteDatabase::Row::text(int column) const { return std::string(textView(column)); }

QString SqliteDatabase::Row::qText(int column) const
{
    const std::string_view text = textView(column);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::optional<std::string> SqliteDatabase::Row::optionalText(int column) const
{
    if (isNull(column)) return std::nullopt;
    return text(column);
}

double SqliteDatabase::Row::real(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_stmt, column);
    case SQLITE_TEXT:
        return Read::parseReal(QString::fromStdString(text(column))).value_or(0.0);
    default:
        return 0.0;
    }
}

void SqliteDatabase::each(const QString& sql, const std::vector<Json>& args, const std::function<void(const Row&)>& row)
{
    sqlite3_stmt* stmt = prepare(ss(sql));
    StatementUse use(stmt);
    bindAll(stmt, args, true);
    ++m_statementsRun;
    const Row current(stmt);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) row(current);
    if (rc != SQLITE_DONE) fail(rc);
}

std::optional<Json> SqliteDatabase::queryOne(const QString& sql, const std::vector<Json>& args)
{
    sqlite3_stmt* stmt = prepare(ss(sql));
    StatementUse use(stmt);
    bindAll(stmt, args, true);
    ++m_statementsRun;
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) fail(rc);
    Json row = Json::object();
    const int columnCount = sqlite3_column_count(stmt);
    // Room for every column at once: a row of a wide table otherwise grows its object
    // seven times.
    row.get_ref<Json::object_t&>().reserve(static_cast<std::size_t>(columnCount));
    for (int i = 0; i < columnCount; ++i) row[sqlite3_column_name(stmt, i)] = columnValue(stmt, i);
    return row;
}

long long SqliteDatabase::lastInsertRowId() const { return sqlite3_last_insert_rowid(m_db); }

int SqliteDatabase::changes() const { return sqlite3_changes(m_db); }

bool SqliteDatabase::isPlainIdentifier(const QString& name) { return plainName(ss(name)); }

std::string SqliteDatabase::quoted(const QString& identifier) { return quotedName(ss(identifier)); }

void SqliteDatabase::insert(const QString& table, const Json& row, Conflict conflict)
{
    if (!row.is_object()) throw SqliteError(SQLITE_MISUSE, "a row to insert must be a JSON object");
    std::string sql = "INSERT ";
    if (conflict == Conflict::Replace) sql += "OR REPLACE ";
    else if (conflict == Conflict::Ignore) sql += "OR IGNORE ";
    sql += "INTO " + quoted(table);
    std::vector<Json> args;
    if (row.empty()) {
        sql += " DEFAULT VALUES";
    } else {
        std::string columns;
        std::string marks;
        args.reserve(row.size());
        for (const auto& [key, value] : row.items()) {
            if (!args.empty()) {
                columns += ", ";
                marks += ", ";
            }
            columns += quotedName(key);
            marks += "?";
            args.push_back(value);
        }
        sql += " (" + columns + ") VALUES (" + marks + ")";
    }
    executeUtf8(sql, args);
}

int SqliteDatabase::update(const QString& table, const Json& values, const QString& where,
                           const std::vector<Json>& whereArgs)
{
    if (!values.is_object() || values.empty())
        throw SqliteError(SQLITE_MISUSE, "an update needs a JSON object with at least one column");
    std::string sql = "UPDATE " + quoted(table) + " SET ";
    std::vector<Json> args;
    args.reserve(values.size() + whereArgs.size());
    for (const auto& [key, value] : values.items()) {
        if (!args.empty()) sql += ", ";
        sql += quotedName(key) + " = ?";
        args.push_back(value);
    }
    if (!where.isEmpty()) sql += " WHERE " + ss(where);
    args.insert(args.end(), whereArgs.begin(), whereArgs.end());
    executeUtf8(sql, args);
    return changes();
}

int SqliteDatabase::remove(const QString& table, const QString& where, const std::vector<Json>& whereArgs)
{
    std::string sql = "DELETE FROM " + quoted(table);
    if (!where.isEmpty()) sql += " WHERE " + ss(where);
    executeUtf8(sql, whereArgs);
    return changes();
}

int SqliteDatabase::userVersion()
{
    const auto row = queryOne(QStringLiteral("PRAGMA user_version"));
    return row ? static_cast<int>(row->begin()->get<std::int64_t>()) : 0;
}

void SqliteDatabase::setUserVersion(int version)
{
    executeScript(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

namespace {
QStringList sqliteCheckRows(const std::vector<Json>& rows)
{
    QStringList problems;
    for (const Json& row : rows) {
        const Json& value = row.begin().value();
        problems << (value.is_string() ? qs(value.get<std::string>()) : qs(dumpJson(value)));
    }
    return problems;
}
}  // namespace

QString SqliteDatabase::integrityCheck()
{
    return sqliteCheckRows(query(QStringLiteral("PRAGMA integrity_check"))).join(QLatin1Char('\n'));
}

QString SqliteDatabase::quickCheck()
{
    return sqliteCheckRows(query(QStringLiteral("PRAGMA quick_check"))).join(QLatin1Char('\n'));
}

bool SqliteDatabase::isReadOnly() const { return sqlite3_db_readonly(m_db, "main") == 1; }

void SqliteDatabase::interrupt() { sqlite3_interrupt(m_db); }

// ---- transactions ----

bool SqliteDatabase::fileMoved() const
{
    int moved = 0;
    // One stat of the path against the open file's inode; memory databases answer no.
    if (sqlite3_file_control(m_db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK) return false;
    return moved != 0;
}

ShopFileGone::ShopFileGone()
    : SqliteError(SQLITE_READONLY_DBMOVED, "the database file was removed or replaced while it was open")
{
}

void SqliteDatabase::beginLevel(Transaction::Mode mode)
{
    const int level = static_cast<int>(m_pendingByLevel.size()) + 1;
    // Committed into an unlinked file, a document would be said saved and then lost.
    if (level == 1 && fileMoved()) throw ShopFileGone();
    if (level == 1)
        run(mode == Transaction::Mode::Exclusive ? "BEGIN EXCLUSIVE" : "BEGIN IMMEDIATE");
    else
        run("SAVEPOINT " + savepointName(level));
    m_pendingByLevel.emplace_back();
    m_pendingKeysByLevel.emplace_back();
}

void SqliteDatabase::commitLevel(int level)
{
    if (level != static_cast<int>(m_pendingByLevel.size()))
        throw SqliteError(SQLITE_MISUSE, "a transaction was committed while an inner one is still open");
    // After some errors (a full disk, an I/O error) SQLite rolls the whole
    // transaction back by itself; reporting success then would lose data silently.
    if (sqlite3_get_autocommit(m_db))
        throw SqliteError(SQLITE_ABORT, "the transaction was already rolled back by SQLite");
    if (level == 1) {
        run("COMMIT");
        auto callbacks = std::move(m_pendingByLevel.back());
        m_pendingByLevel.pop_back();
        m_pendingKeysByLevel.pop_back();
        runCallbacks(std::move(callbacks));
    } else {
        run("RELEASE " + savepointName(level));
        auto callbacks = std::move(m_pendingByLevel.back());
        m_pendingByLevel.pop_back();
        auto& parent = m_pendingByLevel.back();
        for (auto& fn : callbacks) parent.push_back(std::move(fn));
        auto keys = std::move(m_pendingKeysByLevel.back());
        m_pendingKeysByLevel.pop_back();
        m_pendingKeysByLevel.back().insert(m_pendingKeysByLevel.back().end(), keys.begin(), keys.end());
    }
}

void SqliteDatabase::rollbackLevel(int level) noexcept
{
    if (level < 1 || level > static_cast<int>(m_pendingByLevel.size())) return;
    // Inner scopes still open are undone with this one.
    m_pendingByLevel.resize(static_cast<std::size_t>(level));
    m_pendingKeysByLevel.resize(static_cast<std::size_t>(level));
    const std::string sql = level == 1 ? std::string("ROLLBACK")
                                       : "ROLLBACK TO " + savepointName(level) + "; RELEASE " + savepointName(level);
    m_statementsRun += level == 1 ? 1 : 2;
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        // Nothing to undo when SQLite has already rolled back by itself.
        if (!sqlite3_get_autocommit(m_db) || level == 1)
            logLine(QStringLiteral("[database] rollback failed: ") + QString::fromUtf8(error ? error : "unknown error"));
        sqlite3_free(error);
    }
    m_pendingByLevel.pop_back();
    m_pendingKeysByLevel.pop_back();
}

void SqliteDatabase::runCallbacks(std::vector<std::function<void()>> callbacks)
{
    // The data is committed: a failing callback must not make the commit look failed
    // nor stop the callbacks after it.
    for (auto& fn : callbacks) {
        try {
            fn();
        } catch (const std::exception& e) {
            logLine(QStringLiteral("[database] after-commit action failed: ") + QString::fromUtf8(e.what()));
        }
    }
}

void SqliteDatabase::afterCommit(std::function<void()> fn)
{
    if (!fn) return;
    if (!inTransaction()) {
        runCallbacks({std::move(fn)});
        return;
    }
    m_pendingByLevel.back().push_back(std::move(fn));
}

void SqliteDatabase::afterCommitOnce(const QString& key, std::function<void()> fn)
{
    if (!fn) return;
    for (const auto& keys : m_pendingKeysByLevel)
        if (std::find(keys.begin(), keys.end(), key) != keys.end()) return;
    if (inTransaction()) m_pendingKeysByLevel.back().push_back(key);
    afterCommit(std::move(fn));
}

namespace {
int currentLoopLevel() { return QThread::currentThread()->loopLevel(); }
}  // namespace

void SqliteDatabase::writeFromCloud(const std::function<void()>& fn)
{
    m_cloudWriteLoopLevels.push_back(currentLoopLevel());
    try {
        fn();
    } catch (...) {
        m_cloudWriteLoopLevels.pop_back();
        throw;
    }
    m_cloudWriteLoopLevels.pop_back();
}

bool SqliteDatabase::writingFromCloud() const
{
    return !m_cloudWriteLoopLevels.empty() && m_cloudWriteLoopLevels.back() == currentLoopLevel();
}

SqliteDatabase::Transaction::Transaction(SqliteDatabase& db, Mode mode)
    : m_db(db), m_level(static_cast<int>(db.m_pendingByLevel.size()) + 1)
{
    m_db.beginLevel(mode);
}

SqliteDatabase::Transaction::~Transaction()
{
    if (!m_done) m_db.rollbackLevel(m_level);
}

void SqliteDatabase::Transaction::commit()
{
    if (m_done) throw SqliteError(SQLITE_MISUSE, "the transaction has already been committed");
    m_db.commitLevel(m_level);
    m_done = true;
}

}  // namespace korval

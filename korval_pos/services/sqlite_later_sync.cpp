#include "korval_pos/services/sqlite_later_sync.h"

#include "korval_pos/services/sqlite_database.h"

#include <QtGlobal>

#include <sqlite3.h>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <optional>
#endif

namespace korval {

namespace {
#ifdef Q_OS_UNIX
// The log whose name was last flushed with its folder. A new log file (the first commit
// after it was removed) needs its folder flushed once, or a power cut could lose the
// file's name with everything in it; SQLite does the same at its own first sync of a
// new log. A file is known by its inode and birth time, as a removed log's inode is
// soon given to the next one.
struct LogIdentity {
    unsigned long long device = 0, inode = 0;
    long long bornSeconds = 0;
    unsigned bornNanos = 0;
    bool operator==(const LogIdentity&) const = default;
};
std::mutex g_namedLogMutex;
std::optional<LogIdentity> g_namedLog;

// None where the system keeps no birth time: the folder is then flushed every time.
std::optional<LogIdentity> identityOf(int fd)
{
    struct statx info {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &info) != 0 || !(info.stx_mask & STATX_BTIME))
        return std::nullopt;
    return LogIdentity{(static_cast<unsigned long long>(info.stx_dev_major) << 32) | info.stx_dev_minor, info.stx_ino,
                       info.stx_btime.tv_sec, info.stx_btime.tv_nsec};
}

bool flushFolderOf(const std::string& file)
{
    const std::size_t slash = file.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : file.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
    if (fd < 0) return false;
    const bool flushed = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    return flushed;
}

bool flushLog(const std::string& file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    // No log: the last connection folded it into the database file, which SQLite
    // flushed before removing it.
    if (fd < 0) return errno == ENOENT;
    bool flushed = ::fdatasync(fd) == 0;
    const int error = errno;
    const std::optional<LogIdentity> identity = identityOf(fd);
    ::close(fd);
    errno = error;
    if (!flushed) return false;
    const std::lock_guard lock(g_namedLogMutex);
    if (identity && identity == g_namedLog) return true;
    flushed = flushFolderOf(file);
    if (flushed) g_namedLog = identity;
    return flushed;
}
#endif
}  // namespace

SqliteLaterSync::SqliteLaterSync(SqliteDatabase& db) : m_db(db)
{
#ifdef Q_OS_UNIX
    // Only around a whole transaction: the level a commit uses is the one set when it runs.
    if (db.inTransaction() || db.isReadOnly()) return;
    const auto mode = db.queryOne(QStringLiteral("SELECT (SELECT journal_mode FROM pragma_journal_mode) AS journal, "
                                                 "(SELECT synchronous FROM pragma_synchronous) AS level"));
    if (!mode || mode->value("journal", std::string()) != "wal" || mode->value("level", 0LL) != 2) return;
    const char* main = sqlite3_db_filename(db.handle(), "main");
    const char* log = main && *main ? sqlite3_filename_wal(main) : nullptr;
    if (!log || !*log) return;
    m_logFile = log;
    db.execute(QStringLiteral("PRAGMA synchronous=NORMAL"));
    m_deferring = true;
#endif
}

SqliteLaterSync::~SqliteLaterSync()
{
    if (!m_deferring) return;
    try {
        m_db.execute(QStringLiteral("PRAGMA synchronous=FULL"));
    } catch (...) {
        // Setting a level fails only on a connection already broken.
    }
}

std::function<bool()> SqliteLaterSync::syncStep() const
{
#ifdef Q_OS_UNIX
    if (m_deferring) return [file = m_logFile] { return flushLog(file); };
#endif
    return [] { return true; };
}

}  // namespace korval

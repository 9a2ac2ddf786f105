#pragma once
// PRAGMA integrity_check of a database file over a read-only connection of its own, on a
// thread of its own at the lowest priority (the till's threads come first): it reads every
// page and compares every index with its table, which for a shop of a million sales takes
// seconds, so it runs once the window shows instead of before it. The row counts of the
// large search indexes, left out at opening, are checked there too. The answer comes
// back on the thread that started the check, through that thread's event loop.
#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace korval {

class SqliteDatabase;

// Whether a database file needs the whole-file check, from a record kept beside it
// ("<file>-health", JSON): when a check last found it whole, and the file's modification
// time when the application last closed it. The check is due when none found it whole
// in the last day, when the last session stopped without closing the file (the record
// says it is open), and when the file was changed or replaced outside the application
// (its time is not the one recorded). A record that cannot be read or written makes
// every start check.
//
// The record also keeps what the file held when it was last closed (its size, its time
// and the shop's document counters) and the last check's problems until a check finds
// the file whole: a damaged file is checked at every start, and said until somebody
// answers it; a file that lost what it held since (emptied, or an older copy put in its
// place) is found before anything is written to it.
class FileHealth {
public:
    // What is wrong with the file, for the user to answer.
    enum class Problem {
        None,
        Damaged,  // a check found problems (detail: its report), not answered yet
        Emptied,  // closed with data, now empty
        Older,    // its counters or its time are behind those it was closed with
        Missing,  // closed with data, now gone (detail: the size it had)
    };
    // What the user chose: a copy of the file beside it, the newest sound backup beside
    // it in its place (the file as it is kept beside), or the file as it is.
    enum class Choice { Export, RestoreBackup, CarryOn };

    // Read before the file is opened.
    FileHealth(QString databasePath, const QDateTime& now);
    ~FileHealth();  // closed(), once the file has been closed, when opened() was said
    FileHealth(const FileHealth&) = delete;
    FileHealth& operator=(const FileHealth&) = delete;

    bool checkDue() const { return m_due; }
    Problem problem() const { return m_problem; }
    QString problemDetail() const { return m_detail; }
    // Damaged so that SQLite cannot read what it held (detail: SQLite's words): it is not
    // opened, and carrying on with it is no answer.
    bool unreadable() const { return m_unreadable; }
    // A sound copy was put in its place: nothing of the file before is said again, and the
    // copy is checked whole at its next start. The counters the record last knew (and
    // `seen`, those of the file it replaced, when they could be read) stay as
    // countersFloor() until the copy's counters are raised to them.
    void restored(const QJsonObject& seen = {});
    // The file is open for writing: a stop before it is closed leaves the record saying so.
    void opened();
    // A whole check answered "ok".
    void checked(const QDateTime& now);
    // A whole check found problems: kept, and said, until a check finds none. A report
    // other than the one answered is said again.
    void failed(const QString& report);
    // The counters of the shop's documents as the file holds them now, kept when it closes.
    void noteCounters(const QJsonObject& counters) { m_counters = counters; }
    // The user's answer to problem(): for a file that lost its history, the file as it
    // is becomes the one the record knows. Choice::Export leaves the problem standing.
    void answered();
    // The document counters a file opened now must reach (key: counter, value: the last
    // number given), so that numbers given before are not given again: kept from a
    // restore, or from carrying on with an older copy, until countersRaised().
    QJsonObject countersFloor() const { return m_countersFloor; }
    void countersRaised();

    // The counters a file holds: the device row's four document counters, read on a
    // read-only connection of its own; empty when none can be read.
    // `error` (when given) gets SQLite's words when the file cannot be read.
    static QJsonObject countersOf(const QString& databasePath, QString* error = nullptr);
    static QString recordPath(const QString& databasePath) { return databasePath + QStringLiteral("-health"); }

private:
    void write(bool closed);

    QString m_path;
    QDateTime m_checkedAt;  // UTC; invalid when none is known
    bool m_due = true;
    bool m_open = false;
    Problem m_problem = Problem::None;
    QString m_detail;
    bool m_unreadable = false;
    QString m_damage;          // the last check's problems; empty once one found none
    QString m_damageAnswered;  // the report somebody answered
    // What the file held at its last clean close: size in bytes, time, counters.
    qint64 m_closedSize = -1;
    QString m_closedStamp;
    QJsonObject m_closedCounters;
    QJsonObject m_counters;  // noted while open, kept at close
    QJsonObject m_countersFloor;
    qint64 m_openedSize = -1;  // the size it had when opened for writing
};

// Copies of the shop file kept beside it, owner-only, named by kind and time:
// "tolva-daily-20250312-142501.db" after a check found the file whole (the newest few
// kept), "tolva-backup-…" before the cloud's reset, "tolva-copy-…" exported by hand.
namespace ShopFileCopies {
// The whole database open on `db`, through SQLite's backup API; the copy's path. Throws
// SqliteError, leaving no copy.
QString write(SqliteDatabase& db, const QString& kind);
// The file's bytes as they are, for a file SQLite cannot read (with its write-ahead log,
// when it has one); the copy's path. Throws std::runtime_error.
QString writeBytes(const QString& path, const QString& kind);
// Removes all but the newest `keep` copies of a kind.
void prune(const QString& path, const QString& kind, int keep);
struct Found {
    QString path;
    QDateTime madeAt;  // local time, from its name
};
// The newest copy beside the file, of any kind, that PRAGMA integrity_check finds whole.
std::optional<Found> newestSound(const QString& path);
}  // namespace ShopFileCopies

class IntegrityCheck {
public:
    // report: "ok", the problems found (one per line), or the error that stopped the
    // check; untrustedIndexes: the prefixes of the search indexes that cannot be trusted.
    using Done = std::function<void(const QString& report, const QStringList& untrustedIndexes)>;

    // keepCopies: after a check that finds the file whole, a copy of it is written beside
    // it on the check's thread and connection (ShopFileCopies, kind "daily"), the newest
    // `keepCopies` kept; none when 0.
    explicit IntegrityCheck(QString path, int keepCopies = 0);
    // Stops a check still running and waits for its thread; its answer is dropped.
    ~IntegrityCheck();
    IntegrityCheck(const IntegrityCheck&) = delete;
    IntegrityCheck& operator=(const IntegrityCheck&) = delete;

    // Starts the check once the event loop turns (after what is already queued, such as
    // showing the window); `done` runs on this thread. Once per object.
    void start(Done done);
    // Once `done` runs: the copy written after a whole check, or why none could be.
    QString keptCopy() const { return m_keptCopy; }
    QString copyError() const { return m_copyError; }

private:
    void run();

    QString m_path;
    int m_keepCopies;
    QString m_keptCopy;
    QString m_copyError;
    Done m_done;
    QObject m_receiver;  // the answer's way back; gone with this object
    std::mutex m_lock;   // guards m_connection and m_stopped between the two threads
    SqliteDatabase* m_connection = nullptr;
    bool m_stopped = false;
    std::thread m_thread;
};

}  // namespace korval

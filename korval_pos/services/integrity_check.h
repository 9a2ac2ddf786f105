#pragma once
// PRAGMA quick_check of a database file over a read-only connection of its own, on a
// thread of its own: it reads every page, which for a shop of a million sales takes
// seconds, so it runs once the window shows instead of before it. The row counts of the
// large search indexes, left out at opening, are checked there too. The answer comes
// back on the thread that started the check, through that thread's event loop.
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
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
class FileHealth {
public:
    // Read before the file is opened.
    FileHealth(QString databasePath, const QDateTime& now);
    ~FileHealth();  // closed(), once the file has been closed, when opened() was said
    FileHealth(const FileHealth&) = delete;
    FileHealth& operator=(const FileHealth&) = delete;

    bool checkDue() const { return m_due; }
    // The file is open for writing: a stop before it is closed leaves the record saying so.
    void opened();
    // A whole check answered "ok".
    void checked(const QDateTime& now);

    static QString recordPath(const QString& databasePath) { return databasePath + QStringLiteral("-health"); }

private:
    void write(bool closed);

    QString m_path;
    QDateTime m_checkedAt;  // UTC; invalid when none is known
    bool m_due = true;
    bool m_open = false;
};

class IntegrityCheck {
public:
    // report: "ok", the problems found (one per line), or the error that stopped the
    // check; untrustedIndexes: the prefixes of the search indexes that cannot be trusted.
    using Done = std::function<void(const QString& report, const QStringList& untrustedIndexes)>;

    explicit IntegrityCheck(QString path);
    // Stops a check still running and waits for its thread; its answer is dropped.
    ~IntegrityCheck();
    IntegrityCheck(const IntegrityCheck&) = delete;
    IntegrityCheck& operator=(const IntegrityCheck&) = delete;

    // Starts the check once the event loop turns (after what is already queued, such as
    // showing the window); `done` runs on this thread. Once per object.
    void start(Done done);

private:
    void run();

    QString m_path;
    Done m_done;
    QObject m_receiver;  // the answer's way back; gone with this object
    std::mutex m_lock;   // guards m_connection and m_stopped between the two threads
    SqliteDatabase* m_connection = nullptr;
    bool m_stopped = false;
    std::thread m_thread;
};

}  // namespace korval

#pragma once
// PRAGMA quick_check of a database file over a read-only connection of its own, on a
// thread of its own: it reads every page, which for a shop of a million sales takes
// seconds, so it runs once the window shows instead of before it. The row counts of the
// large search indexes, left out at opening, are checked there too. The answer comes
// back on the thread that started the check, through that thread's event loop.
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace korval {

class SqliteDatabase;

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

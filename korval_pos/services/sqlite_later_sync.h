#pragma once
// For a writer that answers only once its commit is on disk, and would rather wait for
// the disk on another thread than on the one that writes. While a `SqliteLaterSync`
// lives, commits on the connection leave the write-ahead log unsynced (synchronous=
// NORMAL: the file stays sound, a power cut may lose the newest commits); `syncStep()`
// gives a step that flushes the log, to run on any thread before anything is answered.
// Where that cannot be done (no write-ahead log, a level other than FULL, a platform
// without a way to flush the log from outside), nothing changes: commits sync as always
// and the step has nothing to do.
#include <functional>
#include <string>

namespace korval {

class SqliteDatabase;

class SqliteLaterSync {
public:
    explicit SqliteLaterSync(SqliteDatabase& db);
    ~SqliteLaterSync();
    SqliteLaterSync(const SqliteLaterSync&) = delete;
    SqliteLaterSync& operator=(const SqliteLaterSync&) = delete;

    // Makes every commit made so far durable; true when it did, or had nothing to do
    // (false leaves the system's reason in errno). Touches the log file only, never the
    // connection: safe on any thread, and after this object is gone.
    std::function<bool()> syncStep() const;
    bool deferring() const { return m_deferring; }

private:
    SqliteDatabase& m_db;
    bool m_deferring = false;
    std::string m_logFile;
};

}  // namespace korval

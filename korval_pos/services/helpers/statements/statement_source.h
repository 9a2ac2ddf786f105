#pragma once
// What a statement reads away from the UI thread: a connection of its own to
// the shop's file, a ledger holding the chart as the cache held it when the statement
// was asked for, and the ledger's reader over that connection. The snapshot is taken on
// the thread that owns the cache; the source is opened and used on a worker thread and
// shares nothing with the UI thread's connection.
#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/helpers/accounting/ledger_reader.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace korval {

class StatementSource {
public:
    struct Snapshot {
        QString path;
        std::vector<Account> chart;
        // The connection may write the file's caches (the general ledger's blocks of
        // lines), never a document: without it, every read of a long account walks it anew.
        bool keepsCaches = false;
    };
    static Snapshot snapshotOf(const Ledger& ledger);

    // Throws SqliteError when the file cannot be opened.
    explicit StatementSource(const Snapshot& snapshot);
    StatementSource(const StatementSource&) = delete;
    StatementSource& operator=(const StatementSource&) = delete;

    const Ledger& ledger() const { return m_ledger; }
    const LedgerReader& reader() const { return m_reader; }
    // For the helpers that take the database, the ledger and its reader, used to read only
    // (the connection refuses writes unless the snapshot keeps caches).
    SqliteDatabase& database() { return *m_database; }
    Ledger& ledger() { return m_ledger; }
    LedgerReader& reader() { return m_reader; }
    // The one call another thread may make: the read running on the connection fails.
    void interrupt() { m_database->interrupt(); }

private:
    std::unique_ptr<SqliteDatabase> m_database;
    Ledger m_ledger;
    LedgerReader m_reader;
};

// Builds statements on the worker threads of Qt's pool, one source each. Only the newest
// run answers: a new run, or the worker's end, drops the one still going and interrupts
// its read. The answer comes back on the worker object's thread, through its event loop.
class StatementWorker : public QObject {
    Q_OBJECT
public:
    // The document's bytes; throws on failure.
    using Build = std::function<QByteArray(StatementSource& source)>;
    struct Answer {
        QByteArray bytes;
        bool failed = false;
        QString error;  // for the log
    };

    explicit StatementWorker(QObject* parent = nullptr);
    ~StatementWorker() override;

    void run(StatementSource::Snapshot snapshot, Build build, std::function<void(const Answer&)> done);
    // A run whose answer is a value rather than a document: `done` gets it, or none with
    // the error when the read threw.
    template <class Value>
    void read(StatementSource::Snapshot snapshot, std::function<Value(StatementSource& source)> read,
              std::function<void(Value* value, const QString& error)> done)
    {
        // Written on the worker before the run ends, read here after its answer.
        auto held = std::make_shared<std::optional<Value>>();
        run(
            std::move(snapshot),
            [held, read = std::move(read)](StatementSource& source) {
                held->emplace(read(source));
                return QByteArray();
            },
            [held, done = std::move(done)](const Answer& answer) {
                done(answer.failed || !held->has_value() ? nullptr : &held->value(), answer.error);
            });
    }
    // The run still going never answers.
    void drop();
    bool isRunning() const { return m_running != nullptr; }

private:
    struct Run;
    std::shared_ptr<Run> m_running;
};

}  // namespace korval

/*
 * Opens a statement's own connection and runs its build on a pool thread, then hands the answer to
 * the worker object. The object and the pool job share one Run, whose lock guards both the dropped
 * flag and the pointer to the open source. Dropping a run sets the flag and interrupts a source
 * already open; the job checks the flag before and after opening. An exception in the job becomes
 * a failed answer.
 */
#include "korval_pos/services/helpers/statements/statement_source.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <mutex>

namespace korval {

StatementSource::Snapshot StatementSource::snapshotOf(const Ledger& ledger)
{
    // keepsCaches stays false here, so the source opens read-only unless the caller sets it.
    return {ledger.database().path(), ledger.accounts()};
}

StatementSource::StatementSource(const Snapshot& snapshot)
    : m_database(snapshot.keepsCaches ? SqliteDatabase::open(snapshot.path) : SqliteDatabase::openReadOnly(snapshot.path)),
      m_ledger(*m_database, nullptr),
      m_reader(*m_database)
{
    m_ledger.accounts() = snapshot.chart;
}

// Shared by the worker object and the thread building: whether the run still counts,
// and the source to interrupt when it stops counting.
struct StatementWorker::Run {
    std::mutex lock;
    bool dropped = false;
    StatementSource* source = nullptr;

    void stop()
    {
        std::lock_guard<std::mutex> guard(lock);
        dropped = true;
        // Called under the lock, so the source cannot be destroyed during the interrupt.
        if (source) source->interrupt();
    }
};

namespace {

StatementWorker::Answer failedAnswer(QString error) { return {QByteArray(), true, std::move(error)}; }

}  // namespace

StatementWorker::StatementWorker(QObject* parent) : QObject(parent) {}

StatementWorker::~StatementWorker() { drop(); }

void StatementWorker::drop()
{
    if (m_running) m_running->stop();
    m_running.reset();
}

void StatementWorker::run(StatementSource::Snapshot snapshot, Build build, std::function<void(const Answer&)> done)
{
    drop();
    auto run = std::make_shared<Run>();
    m_running = run;
    auto* watcher = new QFutureWatcher<Answer>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, run, done = std::move(done)] {
        watcher->deleteLater();
        // A dropped run's watcher still finishes; this comparison discards its answer.
        if (m_running != run) return;
        // Cleared before done is called, so done sees no run going and may start the next.
        m_running.reset();
        done(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run([run, snapshot = std::move(snapshot), build = std::move(build)]() -> Answer {
        try {
            {
                std::lock_guard<std::mutex> guard(run->lock);
                if (run->dropped) return {};
            }
            StatementSource source(snapshot);
            {
                // Check and pointer share one lock: a stop is either seen here or finds the source
                // to interrupt.
                std::lock_guard<std::mutex> guard(run->lock);
                if (run->dropped) return {};
                run->source = &source;
            }
            // Forgotten before the source closes, whatever the build does.
            struct Forget {
                Run& run;
                ~Forget()
                {
                    std::lock_guard<std::mutex> guard(run.lock);
                    run.source = nullptr;
                }
            } forget{*run};
            return {build(source), false, {}};
        } catch (const std::exception& e) {
            return failedAnswer(QString::fromUtf8(e.what()));
        } catch (...) {
            return failedAnswer(QStringLiteral("unknown error"));
        }
    }));
}

}  // namespace korval

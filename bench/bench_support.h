#pragma once
// What the benchmark programs share: the bare SQLite statement of the raw baselines (the
// floor the application's own data access is measured against), the application's store
// on a file of its own, and the program's main.
#include "korval_pos/services/database_service.h"
#include "korval_pos/services/sqlite_database.h"
#include "korval_shared/utils/json.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace korval::bench {

// Turns the event loop until `done`, asleep between events as an application's idle
// loop is. (processEvents with a time limit never sleeps: a wait made of it spins, and
// takes the cores from the workers it waits for, most of all from a check at the lowest
// priority.)
template <class Done>
void sleepUntil(Done done, int timeoutMs = 30000)
{
    QElapsedTimer clock;
    clock.start();
    QTimer wake;  // to look at the clock while nothing else comes
    wake.start(20);
    while (!done()) {
        if (clock.elapsed() > timeoutMs) throw std::runtime_error("no answer came");
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

// The text typed into a field key by key, `paceMs` apart, the event loop turning (asleep)
// between keys as a person's typing leaves it; the longest a key's events held the thread
// (ms).
inline double typeInto(QObject* field, const QString& text, int paceMs)
{
    qint64 longest = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i > 0) {
            QElapsedTimer paused;
            paused.start();
            sleepUntil([&] { return paused.elapsed() >= paceMs; });
        }
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(text[i]));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(text[i]));
        QElapsedTimer held;
        held.start();
        QCoreApplication::sendEvent(field, &press);
        QCoreApplication::sendEvent(field, &release);
        longest = std::max(longest, held.nsecsElapsed());
    }
    return double(longest) / 1e6;
}

// A 2 ms timer on the UI thread from its making: the longest gap between its beats is the
// longest the thread could not have drawn a frame.
class Heartbeat {
public:
    Heartbeat()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(2);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { beat(); });
        m_clock.start();
        m_timer.start();
    }
    void beat()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }
    double elapsedMs() const { return double(m_clock.nsecsElapsed()) / 1e6; }
    // Up to now: a gap still open counts.
    double longestGapMs()
    {
        beat();
        return double(m_longest) / 1e6;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// "?1, ?2, ..., ?n": an IN list of bound values.
inline std::string placeholders(int n)
{
    std::string out;
    for (int i = 1; i <= n; ++i) out += (i > 1 ? ", ?" : "?") + std::to_string(i);
    return out;
}

struct Statement {
    Statement(sqlite3* db, const std::string& sql)
    {
        if (sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(int i, const Json& v)
    {
        if (v.is_null()) sqlite3_bind_null(stmt, i);
        else if (v.is_number_integer() || v.is_boolean()) sqlite3_bind_int64(stmt, i, v.get<long long>());
        else if (v.is_number()) sqlite3_bind_double(stmt, i, v.get<double>());
        else {
            const std::string& t = v.get_ref<const std::string&>();
            sqlite3_bind_text(stmt, i, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        }
    }
    // A statement that returns no rows.
    void run()
    {
        if (sqlite3_step(stmt) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(sqlite3_db_handle(stmt)));
        sqlite3_reset(stmt);
    }
    // Reads every column of every row, as turning rows into records must; rows read.
    int drain() { return int(drainKeeping(-1).size()); }
    // The same, keeping the text of column `keep` of each row (an empty text for each
    // row when `keep` is -1).
    std::vector<std::string> drainKeeping(int keep)
    {
        std::vector<std::string> kept;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
            const unsigned char* text = keep >= 0 ? sqlite3_column_text(stmt, keep) : nullptr;
            kept.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
        }
        sqlite3_reset(stmt);
        return kept;
    }
    // The index of the result column of that name.
    int column(const char* name) const
    {
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
            if (std::string(sqlite3_column_name(stmt, c)) == name) return c;
        throw std::runtime_error(std::string("no column ") + name);
    }
    // Binds the texts to ?1, ?2, ...; the placeholders after them to NULL.
    void bindAll(const std::vector<std::string>& texts, int placeholders)
    {
        for (int i = 0; i < placeholders; ++i) {
            if (i < int(texts.size()))
                sqlite3_bind_text(stmt, i + 1, texts[std::size_t(i)].data(), int(texts[std::size_t(i)].size()), SQLITE_TRANSIENT);
            else
                sqlite3_bind_null(stmt, i + 1);
        }
    }

    sqlite3_stmt* stmt = nullptr;
};

// Resident memory of this process in MB: now ("VmRSS") or at its peak since the last
// resetPeakMemory() ("VmHWM").
inline double residentMB(const char* field = "VmRSS:")
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field)) return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

inline void resetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly)) refs.write("5");
}

// Counters of the memory a benchmark's loop took: "peak_MB", the process at its peak
// during the loop, and "grew_MB", that peak over what the process held before it.
class PeakMemory {
public:
    PeakMemory() : m_before(residentMB()) { resetPeakMemory(); }
    void report(benchmark::State& state) const
    {
        const double peak = residentMB("VmHWM:");
        state.counters["peak_MB"] = peak;
        state.counters["grew_MB"] = peak - m_before;
    }

private:
    double m_before;
};

// The application's store on a new file in a temporary folder, filled by `fill` in one
// transaction on first use and kept for the whole program: its benchmarks share it.
inline DatabaseService& sharedStore(const std::function<void(DatabaseService&)>& fill = {})
{
    struct Store {
        QTemporaryDir dir;
        std::unique_ptr<DatabaseService> service;
    };
    static Store* store = [&] {
        auto* s = new Store;
        s->service = DatabaseService::openAt(s->dir.filePath(QStringLiteral("tolva.db")));
        if (fill) {
            SqliteDatabase::Transaction tx(s->service->database());
            fill(*s->service);
            tx.commit();
            // Into the file, as a shop's own file is between sessions.
            s->service->database().executeScript(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);"));
        }
        return s;
    }();
    return *store->service;
}

// The program's main: the benchmarks under an `App` (offscreen when it shows anything),
// with the cloud off so that nothing goes out; `prepare` readies the application first.
template <class App = QCoreApplication>
int runBenchmarks(int argc, char** argv, const std::function<void(App&)>& prepare = {})
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("KORVAL_CLOUD_URL", "off");
    App app(argc, argv);
    if (prepare) prepare(app);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace korval::bench

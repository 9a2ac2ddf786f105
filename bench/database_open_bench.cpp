// Start-up of the data layer and of the window. Opening a shop of 100,000 and of a
// million sales (checked whole earlier that day, so not read whole again; the schema
// found up to date, the data access built, the device and the open shift loaded) beside
// an empty shop and beside a bare open of the same file; the whole-file check, which the
// first start of a day runs beside the window; then the first window over the opened
// service (start-up, the main window built and shown, events processed until it is on
// the screen, offscreen), and the two together as the shopkeeper waits through them.
// The files are warm in the page cache, as on a second start. Beside them, the older
// cases: a file migrated by the first start after an update, and a new installation.
//
// Measured 2026-12-17, pinned to two cores, medians of 3 interleaved repetitions, load
// 5.4-5.8 (wall; CPU in brackets):
//   open, a day's later start:  empty 9.35 ms (7.61), 100k 13.4 (11.4), 1M 8.67 (8.10);
//                               bare open 2.4-3.0 ms
//   open to the first window:   empty 14.9 ms, 100k 15.9, 1M 17.3
//   whole-file check (once a day and after an unclean stop, on its own connection and
//   thread beside the window): 100k 812 ms, 1M 8.2 s (the 1M file is 4.5 GB; SQLite's
//   quick_check alone takes 6.8 s of a core on it in the sqlite3 shell)
//   found up to date 7.4 ms; migrated from before the list's marks 504 ms; new file 29 ms
// The first start after the update (100,000 and a million sales from before the list's
// marks and the ledger's checkpoints; 3 postings a sale): BM_StartWindowWhileUpgrading,
// in this process, to the start window's first paint, with the longest UI gap while the
// file is brought up to date beside it (and how many gaps passed 50 ms) and the opening's
// hold of the UI thread after it (until 2026-12-18 it went on to the sign-in, as
// BM_FirstStartAfterUpgrade); BM_FirstStartAfterUpgrade, from the launch of the
// application's binary to its first paint and to its sign-in taking a key;
// BM_MigrateOlderFileWithCheckpoints is that bringing up to date alone.
//
// Measured 2026-12-18 (taskset -c 6,7 shared with other developers' compilers, medians
// of 3 interleaved repetitions; load 18.8 to 14.4, the whole check 18 to 24):
//   whole-file check: 100k 1.64 s wall, 0.85 s CPU; 1M 13.5 s wall, 9.6 s CPU (at the
//   lowest priority on busy cores its wall time is mostly waiting)
//   bringing the older file up to date: 100k 1.16 s (0.55 s CPU), 1M 13.8 s (9.7 s CPU)
//   first start after the update, 100k: first paint 3.4 ms, longest UI gap 14 ms (9.5,
//   14, 105), opening's hold 29 ms, first input answered after 1.34 s
//   first start after the update, 1M: first paint 3.0 ms, longest UI gap 104 ms (103,
//   104, 212), opening's hold 16 ms, first input answered after 14.4 s (11.7 to 16.3);
//   again at load 22.5 to 23: first paint 2.0 ms, longest gap 41.6 ms (28, 42, 55; gaps
//   over 50 ms: 0, 2, 0), hold 15.6 ms, first input after 8.8 s (7.8 to 10.0)
// Measured again 2026-12-18 to the sign-in taking a key (taskset -c 4,5, load 22, three
// runs, medians), 100k: first paint 1.8 ms, longest UI gap 28 ms (24 to 145), hold 77 ms,
// the key taken after 8.4 s (7.7 to 9.4), 4.4 s of the process's CPU (3.2 to 5.2); the
// work copy has no health record, so the whole-file check runs beside the first window.
// From the launch of the binary (taskset -c 4,5, two runs of three at load 18 to 27 and
// 36 to 37, medians of six; checked: the file closed cleanly and checked that day; none:
// no record, the whole check starts beside the first window): 100k checked first paint
// 368 ms, key taken after 6.2 s, 2.0 s CPU; 100k none 310 ms, 5.7 s, 4.8 s; 1M checked
// 300 ms, 18.1 s (15.7 to 26.1), 10.8 s CPU; 1M none 284 ms, 20.1 s (17.6 to 26.1), 14.9 s.
// The UI thread does nothing meanwhile but the heartbeat and two progress texts: a bare
// 2 ms sleep loop pinned to the same cores at the same load (20) had a longest gap of
// 21, 40 and 125 ms in three runs of 12 s: gaps of that size are the shared machine's.
#include "bench/bench_support.h"
#include "bench/shop_files.h"
#include "korval_pos/main_window.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/providers/app_startup.h"
#include "korval_pos/providers/update_checker.h"
#include "korval_pos/screens/start/start_progress_window.h"
#include "korval_pos/services/cloud_status.h"
#include "korval_pos/services/integrity_check.h"
#include "korval_pos/services/lan/primary_server_service.h"
#include "korval_pos/services/models/schema_migrator.h"
#include "korval_pos/services/sqlite_database.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/utils/local_shared.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFutureWatcher>
#include <QProcess>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <QTemporaryDir>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <map>
#include <memory>

namespace {

using namespace korval;

QTemporaryDir& scratch()
{
    static QTemporaryDir dir(QDir(bench::shopsFolder()).filePath(QStringLiteral("work-XXXXXX")));
    return dir;
}

// The whole-file check of an opened shop, waited for; its report.
QString wholeCheck(DatabaseService& service)
{
    service.openReport.integrityChecked = false;
    service.checkIntegrity();
    bench::sleepUntil([&] { return service.openReport.integrityChecked; }, 3'600'000);
    return service.openReport.integrity;
}

// A copy of the kept shop for this program: start-up may write to it. Checked whole once,
// as the first start of the day does, so that the starts measured are the day's later
// ones, which do not read the whole file.
QString shopCopy(long long sales)
{
    static std::map<long long, QString> copies;
    auto it = copies.find(sales);
    if (it == copies.end()) {
        it = copies.emplace(sales, bench::workCopy(bench::salesShop(sales),
                                                    scratch().filePath(QStringLiteral("shop-%1.db").arg(sales))))
                 .first;
        auto service = DatabaseService::openAt(it->second);
        if (wholeCheck(*service) != QLatin1String("ok")) throw std::runtime_error("the shop's file is not whole");
        ShopFileCopies::prune(it->second, QStringLiteral("daily"), 0);  // its sound copy: gigabytes, unused here
    }
    return it->second;
}

struct Opened {
    std::unique_ptr<DatabaseService> service;
    std::unique_ptr<LocalShared> settings;
};

std::map<long long, Opened>& openedShops()
{
    // Kept to the end: the services outlive the application object.
    static auto* shops = new std::map<long long, Opened>;
    return *shops;
}

Opened& opened(long long sales)
{
    Opened& o = openedShops()[sales];
    if (!o.service) {
        o.service = DatabaseService::openAt(shopCopy(sales));
        o.settings = std::make_unique<LocalShared>(scratch().filePath(QStringLiteral("store-%1.tw").arg(sales)));
        o.settings->load();
    }
    return o;
}

// One session holds the file at a time, as in a shop: a file another one holds open
// would be checked whole at each start.
void closeOpened(long long sales)
{
    if (auto it = openedShops().find(sales); it != openedShops().end()) it->second.service.reset();
}

void BM_OpenShop(benchmark::State& state)
{
    const QString path = shopCopy(state.range(0));
    closeOpened(state.range(0));
    for (auto _ : state) {
        auto service = DatabaseService::openAt(path);
        // Not read whole: it was checked today and closed since.
        if (service->openReport.fullCheckDue)
            throw std::runtime_error("the shop was not opened as a day's later start opens it");
        state.PauseTiming();
        service.reset();
        state.ResumeTiming();
    }
}

// The same file opened bare: the connection, the journal mode and the schema version.
void BM_RawOpen(benchmark::State& state)
{
    const QByteArray path = QFile::encodeName(shopCopy(state.range(0)));
    for (auto _ : state) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open the shop");
        bench::sqlOrThrow(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;");
        bench::Statement version(db, "PRAGMA user_version");
        if (version.drain() != 1) throw std::runtime_error("no schema version");
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
}

// Start-up over the service, the main window built and shown, events processed until
// it is on the screen; then everything closed again (untimed).
void showFirstWindow(benchmark::State& state, DatabaseService& service, LocalShared& settings)
{
    AppServices services = startApplication({}, settings, service, PrimaryServerService::instance());
    auto window = std::make_unique<MainWindow>(*services.app, *services.printing, services.initialRoute,
                                               services.updateChecker.get());
    window->showCentredMaximized();
    while (!window->windowHandle() || !window->windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
    state.PauseTiming();
    window.reset();
    services = AppServices();
    PrimaryServerService::instance().stop();
    CloudStatus::setConnectedProbe({});
    service.alertCenter.reset();  // start-up makes it again, as on every start
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    state.ResumeTiming();
}

// The whole-file check, as the first start of a day and a start after an unclean stop
// run it beside the window (on its own connection and thread).
// Beside its wall time, the CPU it takes ("check_cpu_s", the process's while the UI
// thread sleeps waiting for it): on a busy machine the check at the lowest priority
// waits for every other program, so its wall time says more of the machine than of it.
void BM_WholeCheck(benchmark::State& state)
{
    Opened& shop = opened(state.range(0));
    const auto processCpu = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    };
    double cpu = 0;
    for (auto _ : state) {
        const double before = processCpu();
        if (wholeCheck(*shop.service) != QLatin1String("ok")) throw std::runtime_error("the shop's file is not whole");
        cpu += processCpu() - before;
        state.PauseTiming();
        ShopFileCopies::prune(shop.service->database().path(), QStringLiteral("daily"), 0);
        state.ResumeTiming();
    }
    state.counters["check_cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}

// From the opened service to the first window on the screen.
void BM_FirstWindow(benchmark::State& state)
{
    Opened& shop = opened(state.range(0));
    for (auto _ : state) showFirstWindow(state, *shop.service, *shop.settings);
}

// The whole start the shopkeeper waits through: the shop opened, then its first window.
void BM_StartToFirstWindow(benchmark::State& state)
{
    const QString path = shopCopy(state.range(0));
    Opened& shop = opened(state.range(0));  // the settings of a shop started before
    closeOpened(state.range(0));
    for (auto _ : state) {
        auto service = DatabaseService::openAt(path);
        showFirstWindow(state, *service, *shop.settings);
        state.PauseTiming();
        service.reset();
        state.ResumeTiming();
    }
}

// ---- an update's migration and a new installation ----------------------------------------

// The shop of 100,000 or of a million sales from before order types, the open-order
// index, the kept count and the marks; made once from the kept shop.
const QString& olderShop(long long sales = 100'000)
{
    static auto* made = new std::map<long long, QString>;
    QString& older = (*made)[sales];
    if (older.isEmpty()) {
        older = scratch().filePath(QStringLiteral("older-%1.db").arg(sales));
        bench::workCopy(bench::salesShop(sales), older);
        auto db = SqliteDatabase::open(older);
        // The indexes and triggers over the columns go first: a column they use cannot be dropped.
        db->executeScript(QStringLiteral(
            "DROP TRIGGER sales_listed_count_insert; DROP TRIGGER sales_listed_count_delete; "
            "DROP TRIGGER sales_listed_count_update; DROP TABLE sales_listed_count; "
            "DROP TRIGGER sales_list_marks_split; DROP TRIGGER sales_list_marks_insert; "
            "DROP TRIGGER sales_list_marks_delete; DROP TRIGGER sales_list_marks_update; DROP TABLE sales_list_marks; "
            "DROP INDEX idx_sales_open; DROP INDEX idx_sales_listed_ids; DROP INDEX idx_sales_createdAt; "
            "DROP INDEX idx_sales_listed_amounts; "
            "ALTER TABLE sales DROP COLUMN status; ALTER TABLE sales DROP COLUMN orderType; "
            "PRAGMA wal_checkpoint(TRUNCATE);"));
    }
    return older;
}

// Every start: open and find the file up to date (reads only).
void BM_OpenUpToDate(benchmark::State& state)
{
    const QString path = shopCopy(100'000);
    for (auto _ : state) {
        auto db = SqliteDatabase::open(path);
        SchemaMigrator::initSchema(*db);
        benchmark::DoNotOptimize(db.get());
    }
}

// First start after an update: two columns added, four indexes built, the listed
// documents counted and the list's marks laid over 100k sales.
void BM_OpenAndMigrateOlderFile(benchmark::State& state)
{
    const QString work = scratch().filePath(QStringLiteral("work.db"));
    for (auto _ : state) {
        state.PauseTiming();
        bench::workCopy(olderShop(), work);
        state.ResumeTiming();
        auto db = SqliteDatabase::open(work);
        SchemaMigrator::initSchema(*db);
        benchmark::DoNotOptimize(db.get());
    }
}

// The same older file, also from before the ledger's checkpoints: what the first start
// after the update brings up to date before it opens (prepareShopFile, the
// schema then the checkpoints, on a connection of its own). No bare side: the work is
// the migration's own statements and one INSERT ... SELECT per checkpoint, already the
// shortest road; the figure says how long the start window shows.
void BM_MigrateOlderFileWithCheckpoints(benchmark::State& state)
{
    const QString work = scratch().filePath(QStringLiteral("work-checkpoints.db"));
    for (auto _ : state) {
        state.PauseTiming();
        bench::workCopy(olderShop(state.range(0)), work);
        {
            auto db = SqliteDatabase::open(work);
            db->executeScript(QStringLiteral("DELETE FROM ledger_checkpoint_sums; DELETE FROM ledger_checkpoints; "
                                             "PRAGMA wal_checkpoint(TRUNCATE);"));
        }
        state.ResumeTiming();
        prepareShopFile(work, [](PrepareStep) {});
    }
}

// The older file as the first start after the update finds it, at `path`: also from
// before the ledger's checkpoints; with `closedChecked`, closed cleanly by the older
// version after a check found it whole that day (its record beside it), else with no
// record, so that the whole-file check runs beside the first window.
void olderFileAt(long long sales, const QString& path, bool closedChecked)
{
    bench::workCopy(olderShop(sales), path);
    {
        auto db = SqliteDatabase::open(path);
        db->executeScript(QStringLiteral("DELETE FROM ledger_checkpoint_sums; DELETE FROM ledger_checkpoints; "
                                         "PRAGMA wal_checkpoint(TRUNCATE);"));
    }
    ShopFileCopies::prune(path, QStringLiteral("daily"), 0);
    if (!closedChecked) return;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    FileHealth health(path, now);
    health.opened();
    health.checked(now);
    health.noteCounters(FileHealth::countersOf(path));
}  // the record says: closed as it is

// The start window while the older file is brought up to date, in this process as main()
// runs it (clock started as the window is made): its first paint, the longest gap of a
// 2 ms heartbeat on the UI thread while the preparation runs on a worker (the bar's steps
// and pieces told as in main()), and the opening's hold of the UI thread after it.
void BM_StartWindowWhileUpgrading(benchmark::State& state)
{
    const QString work = scratch().filePath(QStringLiteral("work-start.db"));
    double firstPaint = 0, gap = 0, hold = 0;
    int stalls = 0;  // gaps over 50 ms, in all
    for (auto _ : state) {
        state.PauseTiming();
        olderFileAt(state.range(0), work, true);
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        StartProgressWindow progress(false);
        progress.show();
        while (!progress.windowHandle() || !progress.windowHandle()->isExposed())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        progress.repaint();
        firstPaint = std::max(firstPaint, double(clock.nsecsElapsed()) / 1e6);
        qint64 last = clock.nsecsElapsed(), longest = 0;
        QTimer beat;
        beat.setTimerType(Qt::PreciseTimer);
        beat.setInterval(2);
        QObject::connect(&beat, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - last);
            if (now - last > 50'000'000) ++stalls;
            last = now;
        });
        beat.start();
        QFutureWatcher<void> prepared;
        prepared.setFuture(QtConcurrent::run([work, shown = &progress] {
            prepareShopFile(
                work,
                [shown](PrepareStep step) {
                    QMetaObject::invokeMethod(shown, [shown, step] { shown->showStep(step); }, Qt::QueuedConnection);
                },
                [shown](int done, int of) {
                    QMetaObject::invokeMethod(shown, [shown, done, of] { shown->showPieces(done, of); }, Qt::QueuedConnection);
                });
        }));
        bench::sleepUntil([&] { return prepared.isFinished(); }, 3'600'000);
        beat.stop();
        gap = std::max(gap, double(longest) / 1e6);
        // The opening runs on the UI thread, as in main(): the loop is held meanwhile.
        const qint64 openFrom = clock.nsecsElapsed();
        auto service = DatabaseService::openAt(work);
        hold = std::max(hold, double(clock.nsecsElapsed() - openFrom) / 1e6);
        state.PauseTiming();
        service.reset();
        state.ResumeTiming();
    }
    state.counters["first_paint_ms"] = firstPaint;
    state.counters["longest_gap_ms"] = gap;
    state.counters["gaps_over_50ms"] = stalls;
    state.counters["open_hold_ms"] = hold;
}

// The first start after the update as the shopkeeper waits through it, from the launch of
// the application's own binary (the clock started just before it is spawned) on the older
// file in its folder, offscreen, with the cloud off: the start window's first paint
// (first_paint_ms), the sign-in taking a key (the time reported: a key posted to its
// password field once it shows and read back from the field, KORVAL_START_PROBE in
// main.cpp) and the process's CPU by then, its workers' included (cpu_s). `checked` 1: the
// file was closed cleanly and found whole that day (the everyday update); 0: no record
// beside it, so the whole-file check and its sound copy run beside the first window.
void BM_FirstStartAfterUpgrade(benchmark::State& state)
{
    const QDir home(scratch().filePath(QStringLiteral("home")));
    const QString support = home.filePath(QStringLiteral("data/Korval/KorvalVendra"));
    const QString shopFile = QDir(support).filePath(QStringLiteral("tolva.db"));
    const QString probe = home.filePath(QStringLiteral("probe.txt"));
    double paint = 0, key = 0, cpu = 0;  // the last run's: one run a repetition
    for (auto _ : state) {
        state.PauseTiming();
        // A new installation's folder each time but for the shop file: no settings kept.
        QDir(home.filePath(QStringLiteral("data"))).removeRecursively();
        QDir(home.filePath(QStringLiteral("config"))).removeRecursively();
        QFile::remove(probe);
        if (!QDir().mkpath(support)) throw std::runtime_error("cannot make the support folder");
        olderFileAt(state.range(0), shopFile, state.range(1) == 1);
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("KORVAL_CLOUD_URL"), QStringLiteral("off"));
        env.insert(QStringLiteral("KORVAL_START_PROBE"), probe);
        app.setProcessEnvironment(env);
        app.setStandardOutputFile(home.filePath(QStringLiteral("app.log")), QIODevice::Append);
        app.setStandardErrorFile(home.filePath(QStringLiteral("app.log")), QIODevice::Append);
        state.ResumeTiming();
        const qint64 launched = std::chrono::nanoseconds(std::chrono::steady_clock::now().time_since_epoch()).count();
        app.start(QStringLiteral(KORVAL_APP_BINARY), {});
        bench::sleepUntil([&] { return app.state() == QProcess::NotRunning; }, 3'600'000);
        state.PauseTiming();
        // "paint <ns> <cpu s>", "key <ns> <cpu s>"
        QFile said(probe);
        std::map<QByteArray, std::pair<qint64, double>> at;
        if (said.open(QIODevice::ReadOnly))
            for (const QByteArray& line : said.readAll().split('\n'))
                if (const QList<QByteArray> w = line.split(' '); w.size() == 3) at[w[0]] = {w[1].toLongLong(), w[2].toDouble()};
        if (!at.count("paint") || !at.count("key"))
            throw std::runtime_error("the application ended before its sign-in took a key (see " +
                                     home.filePath(QStringLiteral("app.log")).toStdString() + ")");
        paint = double(at["paint"].first - launched) / 1e6;
        key = double(at["key"].first - launched) / 1e6;
        cpu = at["key"].second;
        state.SetIterationTime(key / 1e3);
        ShopFileCopies::prune(shopFile, QStringLiteral("daily"), 0);
        state.ResumeTiming();
    }
    state.counters["first_paint_ms"] = paint;
    state.counters["key_taken_ms"] = key;
    state.counters["cpu_s"] = cpu;
}

// A new installation: every table and index created.
void BM_CreateNewFile(benchmark::State& state)
{
    const QString work = scratch().filePath(QStringLiteral("new.db"));
    for (auto _ : state) {
        state.PauseTiming();
        for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(work + QLatin1String(suffix));
        state.ResumeTiming();
        auto db = SqliteDatabase::open(work);
        SchemaMigrator::initSchema(*db);
        benchmark::DoNotOptimize(db.get());
    }
}

void shops(benchmark::internal::Benchmark* b)
{
    b->ArgName("sales")->Arg(0)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Repetitions(3)
        ->ReportAggregatesOnly(true)->MinTime(0.2);
}

}  // namespace

BENCHMARK(BM_OpenShop)->Apply(shops);
BENCHMARK(BM_RawOpen)->Apply(shops);
BENCHMARK(BM_WholeCheck)->Apply(shops);
BENCHMARK(BM_FirstWindow)->Apply(shops);
BENCHMARK(BM_StartToFirstWindow)->Apply(shops);
BENCHMARK(BM_OpenUpToDate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndMigrateOlderFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MigrateOlderFileWithCheckpoints)->ArgName("sales")->Arg(100'000)->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_StartWindowWhileUpgrading)->ArgName("sales")->Arg(100'000)->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_FirstStartAfterUpgrade)->ArgNames({"sales", "checked"})->ArgsProduct({{100'000, 1'000'000}, {1, 0}})
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_CreateNewFile)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("XDG_DATA_HOME", scratch().filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", scratch().filePath(QStringLiteral("config")).toUtf8());
    return korval::bench::runBenchmarks<QApplication>(argc, argv, [](QApplication& app) {
        theme::apply(app);
        theme::installUiFonts();
    });
}

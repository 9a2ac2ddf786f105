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
// The first start after the update (BM_FirstStartAfterUpgrade, 100,000 and a million
// sales from before the list's marks and the ledger's checkpoints; 3 postings a sale) to
// the start window's first paint, with the longest UI gap while the file is brought up
// to date beside it (and how many gaps passed 50 ms), the opening's hold of the UI
// thread after it, and to the sign-in taking a key (until 2026-12-18: an event posted
// before the window showed, which said less than the wait); BM_MigrateOlderFileWithCheckpoints
// is that bringing up to date alone.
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
// The UI thread does nothing meanwhile but the heartbeat and two progress texts: a bare
// 2 ms sleep loop pinned to the same cores at the same load (20) had a longest gap of
// 21, 40 and 125 ms in three runs of 12 s: gaps of that size are the shared machine's.
#include "bench/bench_support.h"
#include "bench/shop_files.h"
#include "korval_pos/main_window.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/providers/app_startup.h"
#include "korval_pos/providers/update_checker.h"
#include "korval_pos/screens/start/login_screen.h"
#include "korval_pos/screens/start/start_progress_window.h"
#include "korval_pos/services/cloud_status.h"
#include "korval_pos/services/lan/primary_server_service.h"
#include "korval_pos/services/models/schema_migrator.h"
#include "korval_pos/services/sqlite_database.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/utils/local_shared.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFutureWatcher>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <QTemporaryDir>
#include <QWindow>

#include <benchmark/benchmark.h>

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
        // Opened for writing, and not read whole: it was checked today and closed since.
        if (service->openReport.readOnly || service->openReport.fullCheckDue)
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
void showFirstWindow(benchmark::State& state, DatabaseService& service, LocalShared& settings,
                     const std::function<void(MainWindow&)>& whenShown = {})
{
    AppServices services = startApplication({}, settings, service, PrimaryServerService::instance());
    auto window = std::make_unique<MainWindow>(*services.app, *services.printing, services.initialRoute,
                                               services.updateChecker.get());
    window->showCentredMaximized();
    while (!window->windowHandle() || !window->windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
    if (whenShown) whenShown(*window);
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

struct Files {
    QString current;  // the shop, up to date
    QString older;    // the same from before order types, the open-order index, the kept count and the marks
};

// Of the 100,000-sale shop and of the million-sale one, each made once.
Files& files(long long sales = 100'000)
{
    static auto* made = new std::map<long long, Files>;
    Files& out = (*made)[sales];
    if (out.older.isEmpty()) {
        out.current = shopCopy(sales);
        out.older = scratch().filePath(QStringLiteral("older-%1.db").arg(sales));
        bench::workCopy(out.current, out.older);
        auto db = SqliteDatabase::open(out.older);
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
    return out;
}

// Every start: open and find the file up to date (reads only).
void BM_OpenUpToDate(benchmark::State& state)
{
    const QString path = files().current;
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
    Files& f = files();
    const QString work = scratch().filePath(QStringLiteral("work.db"));
    for (auto _ : state) {
        state.PauseTiming();
        bench::workCopy(f.older, work);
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
    Files& f = files(state.range(0));
    const QString work = scratch().filePath(QStringLiteral("work-checkpoints.db"));
    for (auto _ : state) {
        state.PauseTiming();
        bench::workCopy(f.older, work);
        {
            auto db = SqliteDatabase::open(work);
            db->executeScript(QStringLiteral("DELETE FROM ledger_checkpoint_sums; DELETE FROM ledger_checkpoints; "
                                             "PRAGMA wal_checkpoint(TRUNCATE);"));
        }
        state.ResumeTiming();
        prepareShopFile(work, [](PrepareStep) {});
    }
}

// The first start after the update as main() runs it, its clock started as main() makes
// the start window: the start window shown (first paint), the older file brought up to
// date on a worker while a 2 ms heartbeat runs on the UI thread (longest_gap_ms; the bar's
// steps and pieces are told as in main()), then the shop opened and its first window
// shown, then the sign-in taking a key (first_input_ms: a key posted to its password
// field once it shows, read back from the field), with the process's CPU over all of it
// (cpu_s, the workers' included).
void BM_FirstStartAfterUpgrade(benchmark::State& state)
{
    Files& f = files(state.range(0));
    Opened& shop = opened(state.range(0));  // the settings of a shop started before
    closeOpened(state.range(0));
    const QString work = scratch().filePath(QStringLiteral("work-start.db"));
    double firstPaint = 0, gap = 0, hold = 0, input = 0, cpu = 0;
    int stalls = 0;  // gaps over 50 ms, in all
    const auto processCpu = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    };
    for (auto _ : state) {
        state.PauseTiming();
        bench::workCopy(f.older, work);
        {
            auto db = SqliteDatabase::open(work);
            db->executeScript(QStringLiteral("DELETE FROM ledger_checkpoint_sums; DELETE FROM ledger_checkpoints; "
                                             "PRAGMA wal_checkpoint(TRUNCATE);"));
        }
        state.ResumeTiming();
        const double cpuBefore = processCpu();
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
        // The first input: a key typed into the sign-in's password field once it shows,
        // posted as a key comes, behind whatever the UI thread is still doing.
        showFirstWindow(state, *service, *shop.settings, [&](MainWindow& window) {
            LoginScreen* login = nullptr;
            bench::sleepUntil(
                [&] {
                    login = window.findChild<LoginScreen*>();
                    return login && login->isVisible() && login->passwordField()->isVisible();
                },
                120'000);
            QLineEdit* field = login->passwordField();
            field->setFocus();
            QCoreApplication::postEvent(field, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
            bench::sleepUntil([&] { return field->text() == QLatin1String("a"); });
            input = std::max(input, double(clock.nsecsElapsed()) / 1e6);
            cpu = std::max(cpu, processCpu() - cpuBefore);
        });
        state.PauseTiming();
        service.reset();
        state.ResumeTiming();
    }
    state.counters["first_paint_ms"] = firstPaint;
    state.counters["longest_gap_ms"] = gap;
    state.counters["gaps_over_50ms"] = stalls;
    state.counters["open_hold_ms"] = hold;
    state.counters["first_input_ms"] = input;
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
BENCHMARK(BM_FirstStartAfterUpgrade)->ArgName("sales")->Arg(100'000)->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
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

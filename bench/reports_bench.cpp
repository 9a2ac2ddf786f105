// The reports as a person waits for them, each beside the same work done bare through
// the sqlite3 API: the sales report's figures over a year of 100,000 sales with 300,000
// lines over a catalogue of 20,000 items of three units, for its month of May (8,503
// sales) and for the whole year (the documents and their lines read, turned into
// records and summed in primary units), with the memory each takes at its peak; the
// sales report written as a PDF for the month and the year, with its memory; and the
// statement of an account with 50,000 earlier entries and 500 in the period (the
// opening as one sum, the period's rows with the other side of each).
//
// Measured (taskset -c 6,7, 7 repetitions interleaved at random, medians; load 7.4 to 6.8
// on 8 cores shared with other builds, so read the ratios rather than the times):
//   month, 8,503 sales:  report 208 ms, bare 174 ms (1.20x)
//   year, 100,000 sales: report 2,537 ms, bare 1,959 ms (1.30x)
//   memory: neither side grows in its loop at either size (grew_MB 0, peak_MB 47.2 at
//   both); the month's report held every sale before (+28 MB on the earlier shop of
//   10,000 sales), and the year +371 MB.
//   PDF, one run each: month 774 pages (3.1 MB file), year 9,091 pages (36.8 MB file,
//   34 s wall, 29 s CPU); peak_MB 52.4 at both, 5 MB over the process before the month.
// The till beside a year's report (BM_TillBesideYearReport), 2026-12-18, taskset -c 6,7
// shared with other developers' compilers, 3 repetitions, load 18 to 24, medians: a sale
// alone p50 3.79 ms, p99 19.5; beside the report p50 3.67, p99 24.2 (23.0 to 37.0; 203
// sales beside it); the log's largest size while the report read 29.8 MB (29.3 to 54.8),
// 0.11 MB as the report let go (its checkpoint cut it), 0.40 MB two sales later. In an
// earlier run (load 22; the bench then looked only one sale after the report, and had no
// alone side) the log was 16, 16 and 45.5 MB a sale after the report let go (peak 52 MB,
// sale p50 6.3 ms, p99 34.2): the report's own cut had given way to a sale being
// written, and the size limit had cut two of the three at the log's next start.
// Since 2026-12-18 the till is a real sale and the report the screen's worker with its PDF
// (below, on the 100,000-sale shop); taskset -c 6,7, load 25 to 28, three runs, medians:
// the report 112 s (9,091 pages); alone p50 15.7 ms, p99 114; beside p50 17.5 ms, p99 127,
// longest 955 ms (447 to 1,774); the log at most 35 MB, 0 MB after the figures' cut,
// 0.59 MB as the report let go, 1.65 MB two sales later. The longest sales wait for the
// disk (the log's sync at COMMIT, the database file's when a commit copies the log back;
// strace: fdatasync up to 1.32 s) and, on two shared cores, for a core; the report's cut
// held one sale 11 to 23 ms for its copy under the writer's lock, which it no longer
// takes before the copy is done (its truncation of the log still takes it: 12 to 201 ms
// at load 35). Again, load 29.6 to 36.3, medians of 3: alone p50
// 10.2 ms, beside p50 12.0, p99 98.7, longest 534 (381 to 862), busy waits 22 to 41 ms a
// run (bench/README.md).
#include "bench/bench_support.h"
#include "bench/shop_files.h"
#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/services/helpers/reports/account_statement_reader.h"
#include "korval_pos/services/helpers/reports/trade_report_reader.h"
#include "korval_shared/documents/invoice_a4.h"
#include "korval_shared/utils/sales_utils.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <thread>

#include <unistd.h>

namespace {

using namespace korval;
using korval::bench::Statement;

const User kReader{.id = QStringLiteral("u0"), .name = QStringLiteral("Reader"), .roles = {QStringLiteral("reports")}};

void fillShop(DatabaseService& service)
{
    SqliteDatabase& db = service.database();
    db.executeScript(QStringLiteral(
        // 20,000 items of three units each (a piece, a box of 6, a carton of 24).
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 59999) "
        "INSERT INTO item_units (id, item, name, qty) "
        "SELECT printf('u%05d-%d', i / 3, i % 3), printf('i%05d', i / 3), CASE i % 3 WHEN 0 THEN 'Piece' WHEN 1 THEN 'Box' "
        "ELSE 'Carton' END, CASE i % 3 WHEN 0 THEN 1 WHEN 1 THEN 6 ELSE 24 END FROM n;"
        // A sale every 315 seconds through 2024, a return every 50th.
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999) "
        "INSERT INTO sales (id, invoiceNo, user, userName, type, cash, ePayment, tax, discount, total, status, createdAt, "
        "syncStatus, lastModified) "
        "SELECT printf('s%05d', i), printf('%09d', i + 1), 'u' || (i % 3), 'User', "
        "CASE WHEN i % 50 = 0 THEN 'Return' ELSE 'Cash' END, 34.5, 0, 4.5, 0, 34.5, 'closed', "
        "strftime('%Y-%m-%dT%H:%M:%S.000', '2024-01-01', '+' || (i * 315) || ' seconds'), 0, '2024-05-01T00:00:00.000' FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 299999) "
        "INSERT INTO sales_items (id, invoiceId, item, name, unit, qty, price, tax, discount, syncStatus, lastModified) "
        "SELECT printf('l%06d', i), printf('s%05d', i / 3), printf('i%05d', (i * 7919) % 20000), 'Item', "
        "printf('u%05d-%d', (i * 7919) % 20000, (i / 7) % 3), 1 + i % 2, 10, 1.5, 0, 0, '2024-05-01T00:00:00.000' FROM n;"
        "INSERT INTO accounts (id, accountNo, name, type, subType, isPrimary, parentNo, balance, syncStatus, lastModified) VALUES "
        "('acc-a', '12101', 'Cash', 'debtor', 'cash', 0, NULL, 0, 0, '2024-01-01T00:00:00.000'), "
        "('acc-b', '421', 'Sales', 'creditor', 'trading', 0, NULL, 0, 0, '2024-01-01T00:00:00.000');"
        // 50,000 entries before May 2024, 500 in it; each debits cash and credits sales.
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 50499) "
        "INSERT INTO journal_entries (id, serialNo, date, type, user, userName, createdAt, syncStatus, lastModified) "
        "SELECT printf('j%06d', i), printf('%09d', i + 1), "
        "CASE WHEN i < 50000 THEN strftime('%Y-%m-%dT%H:%M:%S.000', '2020-01-01', '+' || (i * 40) || ' minutes') "
        "ELSE strftime('%Y-%m-%dT%H:%M:%S.000', '2024-05-01', '+' || ((i - 50000) * 80) || ' minutes') END, "
        "'manual', 'u0', 'Reader', '2024-01-01T00:00:00.000', 0, '2024-01-01T00:00:00.000' FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 50499) "
        "INSERT INTO journal_entry_lines (id, journalEntryId, accountId, accountNo, accountName, debit, credit) "
        "SELECT printf('ja%06d', i), printf('j%06d', i), 'acc-a', '12101', 'Cash', 10 + i % 7, 0 FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 50499) "
        "INSERT INTO journal_entry_lines (id, journalEntryId, accountId, accountNo, accountName, debit, credit) "
        "SELECT printf('jb%06d', i), printf('j%06d', i), 'acc-b', '421', 'Sales', 0, 10 + i % 7 FROM n;"));
}

DatabaseService& shop() { return bench::sharedStore(fillShop); }
TradeReportReader& tradeReports()
{
    static TradeReportReader reader(shop().database());
    return reader;
}
AccountStatementReader& statements()
{
    static AccountStatementReader reader(shop().database(), *shop().ledgerReader);
    return reader;
}

const TradeReportFilter kMay{.range = LedgerRange::days(QDate(2024, 5, 1), QDate(2024, 5, 31))};
const TradeReportFilter kYear{.range = LedgerRange::days(QDate(2024, 1, 1), QDate(2024, 12, 31))};
// Arg 0: the month, 1: the year.
const TradeReportFilter& period(const benchmark::State& state) { return state.range(0) == 0 ? kMay : kYear; }

// The period's documents, their total in cents and their goods in primary units with
// returns off, found by SQLite alone: what both sides must find.
struct Expected {
    long long documents = 0, totalCents = 0, pieces = 0;
};
Expected expected(const TradeReportFilter& filter)
{
    const auto docs = shop().database().queryOne(
        QStringLiteral("SELECT COUNT(*) AS n, SUM(ROUND(CASE WHEN type = 'Return' THEN -ABS(total) ELSE total END * 100)) AS t "
                       "FROM sales WHERE createdAt >= ? AND createdAt < ?"),
        {Json(ss(filter.range.from)), Json(ss(filter.range.to))});
    const auto lines = shop().database().queryOne(
        QStringLiteral("SELECT SUM(CASE WHEN d.type = 'Return' THEN -1 ELSE 1 END * l.qty * u.qty) AS n FROM sales d "
                       "JOIN sales_items l ON l.invoiceId = d.id JOIN item_units u ON u.id = l.unit "
                       "WHERE d.createdAt >= ? AND d.createdAt < ?"),
        {Json(ss(filter.range.from)), Json(ss(filter.range.to))});
    return {(*docs)["n"].get<long long>(), (*docs)["t"].get<long long>(), (*lines)["n"].get<long long>()};
}

void check(const Expected& want, long long documents, double total, double pieces, const char* side)
{
    if (documents != want.documents || std::llround(total * 100) != want.totalCents || std::llround(pieces) != want.pieces)
        throw std::runtime_error(std::string(side) + " does not hold the period's sales");
}

void BM_SalesReport(benchmark::State& state)
{
    shop();
    const Expected want = expected(period(state));
    SalesUtils report;
    const bench::PeakMemory memory;
    for (auto _ : state) {
        auto source = tradeReports().sales(kReader, period(state));
        if (!source) throw std::runtime_error("refused");
        report.generateFrom(*source, std::nullopt, std::nullopt);
        benchmark::DoNotOptimize(report.data.totalQty());
    }
    memory.report(state);
    state.counters["documents"] = report.data.count;
    check(want, report.data.count, report.data.total, report.data.totalQty(), "the report");
}

// The same period bare: the one query of documents and their lines with their units'
// factors, the same columns read, the figures summed as the report sums them.
void BM_RawSalesReport(benchmark::State& state)
{
    DatabaseService& service = shop();
    sqlite3* db = service.database().handle();
    Statement rows(db, "SELECT d.rowid, d.id, d.invoiceNo, d.customer, d.user, d.userName, d.type, d.cash, d.ePayment, d.tax, "
                       "d.discount, d.total, d.createdAt, l.rowid, l.unit, l.qty, u.qty FROM sales d "
                       "LEFT JOIN sales_items l ON l.invoiceId = d.id LEFT JOIN item_units u ON u.id = l.unit "
                       "WHERE d.createdAt >= ?1 AND d.createdAt < ?2 AND (d.status IS NULL OR d.status <> 'open') "
                       "ORDER BY d.createdAt, d.rowid, l.rowid");
    rows.bind(1, Json(ss(period(state).range.from)));
    rows.bind(2, Json(ss(period(state).range.to)));
    const Expected want = expected(period(state));
    double sum = 0, net = 0, pieces = 0;
    long long documents = 0;
    const bench::PeakMemory memory;
    for (auto _ : state) {
        sum = net = pieces = 0;
        documents = 0;
        long long current = -1;
        double sign = 1;
        while (sqlite3_step(rows.stmt) == SQLITE_ROW) {
            if (sqlite3_column_int64(rows.stmt, 0) != current) {
                current = sqlite3_column_int64(rows.stmt, 0);
                ++documents;
                for (int c : {1, 2, 3, 4, 5, 12}) benchmark::DoNotOptimize(sqlite3_column_text(rows.stmt, c));
                sign = std::string(reinterpret_cast<const char*>(sqlite3_column_text(rows.stmt, 6))) == "Return" ? -1 : 1;
                const double t = std::abs(sqlite3_column_double(rows.stmt, 11));
                sum += sign * t;
                net += sign * (t - std::abs(sqlite3_column_double(rows.stmt, 9)));
            }
            if (sqlite3_column_type(rows.stmt, 13) == SQLITE_NULL) continue;
            benchmark::DoNotOptimize(sqlite3_column_text(rows.stmt, 14));
            const double factor = sqlite3_column_type(rows.stmt, 16) == SQLITE_NULL ? 1 : sqlite3_column_double(rows.stmt, 16);
            pieces += sign * sqlite3_column_double(rows.stmt, 15) * factor;
        }
        sqlite3_reset(rows.stmt);
        benchmark::DoNotOptimize(sum);
    }
    memory.report(state);
    state.counters["documents"] = double(documents);
    check(want, documents, sum, pieces, "the bare read");
}

// The report as the screen makes it: its figures, then its pages written as the
// documents come again, "sheet_1.pdf" in a folder of its own.
void BM_SalesReportPdf(benchmark::State& state)
{
    shop();
    QTemporaryDir folder;
    qputenv("XDG_DATA_HOME", folder.path().toUtf8());
    const Device device{.shopName = QStringLiteral("Bench Market")};
    const QByteArray font = pdf::bundledFont(pdf::BundledFont::Regular);
    const DateTime start = *DateTime::local(2024, 5, 1), end = *DateTime::local(2024, 12, 31, 23, 59, 59);
    SalesUtils report;
    QString file;
    const bench::PeakMemory memory;
    for (auto _ : state) {
        auto source = tradeReports().sales(kReader, period(state));
        if (!source) throw std::runtime_error("refused");
        report.generateFrom(*source, std::nullopt, std::nullopt);
        file = InvoiceA4::createSalesReport(device, end, font, report, start, *source);
    }
    memory.report(state);
    state.counters["pages"] = double(report.data.count / int(InvoiceA4::kReportRowsPerPage) + 1);
    state.counters["file_MB"] = double(QFileInfo(file).size()) / (1024.0 * 1024.0);
}

// Where a sale's time goes, from SQLite's hooks on the till's connection and from the
// kernel: its COMMIT (the log written and synced), the log's copy into the file that a
// commit makes once the log holds 1,000 pages (SQLite's automatic checkpoint, done here
// by the same call, timed), the sleeps of SQLite's own busy handler (a lock another
// connection held; the same steps and the application's 5 s), the thread's CPU and its
// time waiting for a core. Slow sales are printed with their parts when
// $KORVAL_BENCH_SLOW_SALE_MS is set.
struct SaleParts {
    double wallMs = 0, commitMs = 0, copyMs = 0, busyMs = 0, sqlMs = 0, cpuMs = 0, queuedMs = 0;
};

class SaleClock {
public:
    explicit SaleClock(sqlite3* db)
    {
        sqlite3_trace_v2(db, SQLITE_TRACE_PROFILE, &SaleClock::profiled, this);
        sqlite3_wal_hook(db, &SaleClock::committed, this);
        sqlite3_busy_handler(db, &SaleClock::busy, this);
    }
    void begin()
    {
        m_parts = {};
        m_cpu = cpuMs();
        m_queued = queuedMs();
    }
    SaleParts end(double wallMs)
    {
        m_parts.wallMs = wallMs;
        m_parts.cpuMs = cpuMs() - m_cpu;
        m_parts.queuedMs = queuedMs() - m_queued;
        return m_parts;
    }

private:
    static int profiled(unsigned type, void* self, void* stmt, void* ns)
    {
        auto& parts = static_cast<SaleClock*>(self)->m_parts;
        const double ms = double(*static_cast<sqlite3_int64*>(ns)) / 1e6;
        const char* sql = type == SQLITE_TRACE_PROFILE ? sqlite3_sql(static_cast<sqlite3_stmt*>(stmt)) : nullptr;
        if (sql && std::string_view(sql) == "COMMIT") parts.commitMs += ms;
        parts.sqlMs += ms;
        return 0;
    }
    static int committed(void* self, sqlite3* db, const char* name, int pages)
    {
        if (pages < 1000) return SQLITE_OK;
        QElapsedTimer clock;
        clock.start();
        sqlite3_wal_checkpoint(db, name);
        static_cast<SaleClock*>(self)->m_parts.copyMs += double(clock.nsecsElapsed()) / 1e6;
        return SQLITE_OK;
    }
    static int busy(void* self, int count)
    {
        static constexpr int kDelays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
        static constexpr int kTotals[] = {0, 1, 3, 8, 18, 33, 53, 78, 103, 128, 178, 228};
        const int delay = count < 12 ? kDelays[count] : 100;
        const int prior = count < 12 ? kTotals[count] : kTotals[11] + 100 * (count - 11);
        if (prior >= 5000) return 0;
        QElapsedTimer clock;
        clock.start();
        usleep(unsigned(std::min(delay, 5000 - prior)) * 1000);
        static_cast<SaleClock*>(self)->m_parts.busyMs += double(clock.nsecsElapsed()) / 1e6;
        return 1;
    }
    static double cpuMs()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    }
    static double queuedMs()
    {
        std::ifstream in("/proc/thread-self/schedstat");
        double onCpu = 0, waiting = 0;
        in >> onCpu >> waiting;
        return waiting / 1e6;
    }
    SaleParts m_parts;
    double m_cpu = 0, m_queued = 0;
};

// A till selling beside a year's sales report as the report's screen makes it: on a
// worker, the figures of the year read (DetachedTradeReportReader), the log cut, then the
// pages read again and drawn into the PDF; meanwhile the UI thread sells a real ten-line
// sale (SalesHelper::createSale: stock, postings, counters) every 20 ms on the shop's own
// connection, 100 of them first with no report (the bare equivalent: the same till
// alone). On a copy of the sales shop of 100,000 sales (a sale a minute up to 2025-06-01),
// the report from 2024-06-01 to 2025-05-31 (every sale of it). Reported: the sale's p50,
// p99 and longest alone ("alone_") and beside the report ("sale_"), the sales beside it,
// the report's seconds and pages, and the log's size at its largest, once the figures
// were read ("wal_figures_MB", after the worker's cut), as the report let go ("wal_end_MB")
// and two sales later ("wal_after_MB"); the longest sale beside the report in parts
// (SaleClock: "longest_commit_ms", "longest_copy_ms", "longest_busy_ms", "longest_cpu_ms",
// "longest_queued_ms") and the busy handler's sleeps over every sale beside it
// ("busy_ms") and in the one that slept longest ("busy_longest_ms").
void BM_TillBesideYearReport(benchmark::State& state)
{
    static const QString copy = [] {
        static QTemporaryDir dir(QDir(bench::shopsFolder()).filePath(QStringLiteral("work-XXXXXX")));
        return bench::workCopy(bench::salesShop(100'000), dir.filePath(QStringLiteral("till-beside-report.db")));
    }();
    static std::unique_ptr<DatabaseService> service = [] {
        auto opened = DatabaseService::openAt(copy);
        opened->ledger().reloadAccounts();
        return opened;
    }();
    SalesHelper& sales = *service->salesHelper;
    static SaleClock saleClock(service->database().handle());
    const double slowMs = qEnvironmentVariableIntValue("KORVAL_BENCH_SLOW_SALE_MS");
    SaleParts longest;
    double busyBeside = 0, busiest = 0;
    const QString wal = copy + QStringLiteral("-wal");
    const auto walMB = [&] { return double(QFileInfo(wal).size()) / (1024.0 * 1024.0); };
    QTemporaryDir folder;
    qputenv("XDG_DATA_HOME", folder.path().toUtf8());
    const Device device{.shopName = QStringLiteral("Bench Market")};
    const QByteArray font = pdf::bundledFont(pdf::BundledFont::Regular);
    const User reader{.id = QStringLiteral("u0"), .name = QStringLiteral("Cashier 0"), .roles = {QStringLiteral("reports")}};
    const TradeReportFilter year{.range = LedgerRange::days(QDate(2024, 6, 1), QDate(2025, 5, 31))};
    const DateTime start = *DateTime::local(2024, 6, 1), end = *DateTime::local(2025, 5, 31, 23, 59, 59);
    std::vector<double> alone, waits;
    double walPeak = 0, walFigures = 0, walEnd = 0, walAfter = 0, reportSeconds = 0, pages = 0;
    static int round = 0;
    const auto sell = [&](std::vector<double>* into, bool beside) {
        std::vector<int> items;
        ++round;
        for (int i = 0; i < 10; ++i) items.push_back((round * 53 + i * 97) % bench::kShopItems);
        const Sell sale = bench::shopSale(items, 2);
        saleClock.begin();
        QElapsedTimer clock;
        clock.start();
        if (!sales.createSale(bench::shopCashier(0), sale)) throw std::runtime_error("sale refused");
        const SaleParts parts = saleClock.end(double(clock.nsecsElapsed()) / 1e6);
        if (into) into->push_back(parts.wallMs);
        if (beside) {
            busyBeside += parts.busyMs;
            busiest = std::max(busiest, parts.busyMs);
            if (parts.wallMs > longest.wallMs) longest = parts;
        }
        if (slowMs > 0 && parts.wallMs > slowMs)
            std::fprintf(stderr, "slow sale%s: %.1f ms; commit %.1f, log copied %.1f, busy %.1f, other SQL %.1f; CPU %.1f, "
                                 "waiting for a core %.1f\n",
                         beside ? " beside the report" : "", parts.wallMs, parts.commitMs, parts.copyMs, parts.busyMs,
                         parts.sqlMs - parts.commitMs, parts.cpuMs, parts.queuedMs);
    };
    const auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); };
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            sell(&alone, false);
            pause();
        }
        std::atomic<bool> done{false};
        std::atomic<double> figuresWal{0};
        QString failure;
        SalesUtils figures;
        const auto began = std::chrono::steady_clock::now();
        std::thread report([&] {
            try {
                const DetachedTradeReportReader detached(copy);
                auto source = detached.reader().sales(reader, year);
                if (!source) throw std::runtime_error("refused");
                figures.generateFrom(*source, std::nullopt, std::nullopt);
                detached.cutLog();
                figuresWal = walMB();
                InvoiceA4::createSalesReport(device, end, font, figures, start, *source);
            } catch (const std::exception& e) {
                failure = QString::fromUtf8(e.what());
            }
            done = true;
        });
        while (!done) {
            sell(&waits, true);
            walPeak = std::max(walPeak, walMB());
            pause();
        }
        report.join();
        if (!failure.isEmpty()) throw std::runtime_error(failure.toStdString());
        reportSeconds = std::max(reportSeconds, std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
        pages = double(figures.data.count / int(InvoiceA4::kReportRowsPerPage) + 1);
        walFigures = std::max(walFigures, figuresWal.load());
        walEnd = std::max(walEnd, walMB());
        sell(nullptr, false);
        sell(nullptr, false);
        walAfter = std::max(walAfter, walMB());
    }
    const auto at = [](std::vector<double> v, double q) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[std::min(v.size() - 1, std::size_t(q * double(v.size())))];
    };
    state.counters["alone_p50_ms"] = at(alone, 0.5);
    state.counters["alone_p99_ms"] = at(alone, 0.99);
    state.counters["alone_max_ms"] = at(alone, 1);
    state.counters["sale_p50_ms"] = at(waits, 0.5);
    state.counters["sale_p99_ms"] = at(waits, 0.99);
    state.counters["sale_max_ms"] = at(waits, 1);
    state.counters["sales"] = double(waits.size());
    state.counters["report_s"] = reportSeconds;
    state.counters["pages"] = pages;
    state.counters["wal_peak_MB"] = walPeak;
    state.counters["wal_figures_MB"] = walFigures;
    state.counters["wal_end_MB"] = walEnd;
    state.counters["wal_after_MB"] = walAfter;
    state.counters["longest_commit_ms"] = longest.commitMs;
    state.counters["longest_copy_ms"] = longest.copyMs;
    state.counters["longest_busy_ms"] = longest.busyMs;
    state.counters["longest_cpu_ms"] = longest.cpuMs;
    state.counters["longest_queued_ms"] = longest.queuedMs;
    state.counters["busy_ms"] = busyBeside;
    state.counters["busy_longest_ms"] = busiest;
}

void BM_AccountStatement(benchmark::State& state)
{
    shop();
    const Account cash{.id = QStringLiteral("acc-a"), .name = QStringLiteral("Cash"), .accountNo = QStringLiteral("12101"),
                       .type = QStringLiteral("debtor")};
    StatementUtils statement;
    for (auto _ : state) {
        if (!statements().read(kReader, cash, kMay.range, statement)) throw std::runtime_error("refused");
        benchmark::DoNotOptimize(statement.closingBalance);
    }
    if (statement.segments.size() != 500) throw std::runtime_error("the statement does not hold the period's rows");
}

// The same bare: one sum over the earlier postings, the period's postings of the
// account's documents in ledger order with the other side's name.
void BM_RawAccountStatement(benchmark::State& state)
{
    DatabaseService& service = shop();
    sqlite3* db = service.database().handle();
    Statement opening(db, "SELECT SUM(debit), SUM(credit) FROM ledger_postings WHERE accountId = ?1 AND date < ?2");
    Statement rows(db, "SELECT q.sourceId, q.serialNo, q.date, q.accountId, q.debit, q.credit, a.name FROM ledger_postings q "
                       "JOIN (SELECT DISTINCT sourceId FROM ledger_postings WHERE accountId = ?1 AND date >= ?2 AND date < ?3) t "
                       "ON q.sourceId = t.sourceId LEFT JOIN accounts a ON a.id = q.accountId "
                       "ORDER BY q.date, q.serialNo, q.sourceId, q.kind, q.lineRow");
    opening.bind(1, Json("acc-a"));
    opening.bind(2, Json(ss(kMay.range.from)));
    rows.bind(1, Json("acc-a"));
    rows.bind(2, Json(ss(kMay.range.from)));
    rows.bind(3, Json(ss(kMay.range.to)));
    long long running = 0;
    int own = 0;
    for (auto _ : state) {
        sqlite3_step(opening.stmt);
        running = sqlite3_column_int64(opening.stmt, 0) - sqlite3_column_int64(opening.stmt, 1);
        sqlite3_reset(opening.stmt);
        own = 0;
        while (sqlite3_step(rows.stmt) == SQLITE_ROW) {
            for (int c = 0; c < 7; ++c) benchmark::DoNotOptimize(sqlite3_column_text(rows.stmt, c));
            if (std::string(reinterpret_cast<const char*>(sqlite3_column_text(rows.stmt, 3))) == "acc-a") {
                running += sqlite3_column_int64(rows.stmt, 4) - sqlite3_column_int64(rows.stmt, 5);
                ++own;
            }
        }
        sqlite3_reset(rows.stmt);
        benchmark::DoNotOptimize(running);
    }
    if (own != 500) throw std::runtime_error("the bare read does not hold the period's rows");
}

BENCHMARK(BM_SalesReport)->ArgName("year")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSalesReport)->ArgName("year")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SalesReportPdf)->ArgName("year")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AccountStatement)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TillBesideYearReport)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_RawAccountStatement)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return korval::bench::runBenchmarks<QGuiApplication>(argc, argv); }

// Cost of posting a sale (checks, number, rows, stock, movements, journal entry,
// balances, queue rows, one transaction) in shops of 1,000, 100,000 and a million sales
// (2,000 items), beside writing the very rows that posting writes with bare SQLite
// statements in one transaction (raw_sale.h). The bare side writes on a copy of the same
// shop from which every trigger was dropped: the kept postings, the ledger's checkpoints
// and line blocks, the sales list's marks and counts and the search indexes are work
// the application's posting does and a bare write of the documents does not, so the
// ratio shows what they cost (the shortest correct road to the same documents is
// those rows alone). Posting ten lines should stay within 1.5 times the bare writes in
// wall time and twice them in CPU time. BM_CreateSaleVsRaw runs the two as pairs,
// alternating which goes first, and reports the medians of each pair's ratios (wall
// "x_wall", thread CPU "x_cpu") beside the medians of each side; its time column is the
// posting's wall time.
//
// Measured 2026-12-18 (taskset -c 6,7, other developers' compilers sharing those cores;
// 150 alternated pairs each, medians; load 19.5 to 17.6), posting against the bare
// writes on the copy without triggers, wall (CPU in brackets):
//   1,000 sales, 10 lines:      8.67 ms (2.84) against 7.96 (2.15): 1.08x wall, 1.29x CPU
//   100,000 sales, 1 line:     11.08 ms (2.22) against 7.93 (1.30): 1.34x, 1.68x
//   100,000 sales, 10 lines:   11.63 ms (2.90) against 8.37 (2.05): 1.35x, 1.55x
//   100,000 sales, 50 lines:   25.8 ms (6.92) against 27.9 (8.23):  0.86x, 0.98x
//   1,000,000 sales, 10 lines: 11.72 ms (3.40) against 8.71 (2.30): 1.33x, 1.55x
// The wall time is mostly the commit's flush (synchronous=FULL) on both sides; what the
// triggers cost shows in the CPU, about 0.6 to 1.1 ms a sale.
// BM_SaleBesideWholeCheck, when it stopped the check every 25 sales (400 sales in blocks
// of 25, same load): 100k alone p50 12.1 ms, p99 65.0, beside the check p50 12.0, p99
// 28.4; 1M alone 11.8 / 193, beside 9.5 / 251; no check ever ended within a block.
// Run to the check's end (2026-12-18, taskset -c 6,7, load 24 to 26, three runs, medians,
// 100k): the check 3.7 s wall (2.8 to 9.0), 100 sales beside it; alone p50 13.9 ms, p99
// 112; beside p50 12.7, p99 105; the log at most 53 MB (44 to 123) and 0.51 MB once the
// check answered (it cuts the log as it lets go of the file).
// With integrity_check and its sound copy, as a start runs it (2026-12-18, taskset -c 4,5,
// load 23 to 18, three runs, medians): 100k the check 14.8 s wall, 7.2 s CPU, 436 sales
// beside; alone p50 10.1 ms, p99 245; beside 7.4 / 118; the log at most 232 MB, 0.56 MB
// once answered. 1M: 317 s wall, 85 s CPU, 8,752 sales beside; alone 11.6 / 810; beside
// 9.3 / 114; the log at most 4.6 GB, 0.54 MB once answered (bench/README.md).
#include "bench/bench_support.h"
#include "bench/raw_sale.h"
#include "bench/shop_files.h"
#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/services/integrity_check.h"
#include "korval_shared/models/user.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <map>
#include <memory>
#include <stdexcept>

namespace {

using namespace korval;

struct Shop {
    std::unique_ptr<DatabaseService> service;
};

QTemporaryDir& scratch()
{
    static QTemporaryDir dir(QDir(bench::shopsFolder()).filePath(QStringLiteral("work-XXXXXX")));
    return dir;
}

// A copy of the kept shop of `sales`, open for the whole program.
DatabaseService& shop(long long sales)
{
    static auto* shops = new std::map<long long, std::unique_ptr<DatabaseService>>;
    auto& service = (*shops)[sales];
    if (!service) {
        service = DatabaseService::openAt(
            bench::workCopy(bench::salesShop(sales), scratch().filePath(QStringLiteral("shop-%1.db").arg(sales))));
        service->ledger().reloadAccounts();
    }
    return *service;
}

// Another copy of the same shop for the bare writes, without a trigger: only the
// documents' own rows are written there.
DatabaseService& bareShop(long long sales)
{
    static auto* shops = new std::map<long long, std::unique_ptr<DatabaseService>>;
    auto& service = (*shops)[sales];
    if (!service) {
        service = DatabaseService::openAt(
            bench::workCopy(bench::salesShop(sales), scratch().filePath(QStringLiteral("bare-%1.db").arg(sales))));
        service->ledger().reloadAccounts();
        for (const Json& trigger : service->database().query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger'")))
            service->database().executeScript(QStringLiteral("DROP TRIGGER \"%1\";").arg(QString::fromStdString(trigger["name"].get<std::string>())));
    }
    return *service;
}

Sell saleOf(int lines, int round)
{
    std::vector<int> items;
    for (int i = 0; i < lines; ++i) items.push_back((round * 53 + i * 97) % bench::kShopItems);
    return bench::shopSale(items, 2);
}

void BM_CreateSale(benchmark::State& state)
{
    SalesHelper& sales = *shop(state.range(0)).salesHelper;
    const int lines = static_cast<int>(state.range(1));
    int round = 0;
    for (auto _ : state) {
        const Sell sale = saleOf(lines, ++round);
        if (!sales.createSale(bench::shopCashier(0), sale)) throw std::runtime_error("sale refused");
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_RawInsertSameRows(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(1));
    bench::RawSale raw(bareShop(state.range(0)), bench::shopCashier(0), saleOf(lines, 0));
    for (auto _ : state) raw.post();
    state.SetItemsProcessed(state.iterations());
}

struct Timing {
    double wall = 0;  // seconds
    double cpu = 0;   // seconds of this thread
};

double threadCpu()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

template <class F>
Timing timed(F&& work)
{
    const double cpu = threadCpu();
    const auto start = std::chrono::steady_clock::now();
    work();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), threadCpu() - cpu};
}

double median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// One posting and one bare write per iteration, in alternating order.
void BM_CreateSaleVsRaw(benchmark::State& state)
{
    DatabaseService& service = shop(state.range(0));
    const int lines = static_cast<int>(state.range(1));
    bench::RawSale raw(bareShop(state.range(0)), bench::shopCashier(0), saleOf(lines, 0));
    SalesHelper& sales = *service.salesHelper;
    std::vector<double> postWall, postCpu, rawWall, rawCpu, xWall, xCpu;
    int round = 0;
    for (auto _ : state) {
        const Sell sale = saleOf(lines, ++round);
        const auto post = [&] {
            if (!sales.createSale(bench::shopCashier(0), sale)) throw std::runtime_error("sale refused");
        };
        Timing p, r;
        if (round % 2) {
            p = timed(post);
            r = timed([&] { raw.post(); });
        } else {
            r = timed([&] { raw.post(); });
            p = timed(post);
        }
        state.SetIterationTime(p.wall);
        postWall.push_back(p.wall);
        postCpu.push_back(p.cpu);
        rawWall.push_back(r.wall);
        rawCpu.push_back(r.cpu);
        xWall.push_back(p.wall / r.wall);
        xCpu.push_back(p.cpu / r.cpu);
    }
    state.counters["post_ms"] = median(postWall) * 1e3;
    state.counters["raw_ms"] = median(rawWall) * 1e3;
    state.counters["post_cpu_ms"] = median(postCpu) * 1e3;
    state.counters["raw_cpu_ms"] = median(rawCpu) * 1e3;
    state.counters["x_wall"] = median(xWall);
    state.counters["x_cpu"] = median(xCpu);
}

double salePercentile(std::vector<double> v, double q)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
}

double processCpu()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The till beside the whole-file check run to its end, as the first start of a day runs
// it (DatabaseService::checkIntegrity: the check, then the sound copy it keeps beside the
// file): a ten-line sale every 20 ms, 100 with no check, then from the check's start until
// its answer comes (on the UI thread, as the window gets it). Each side's p50 and p99 (the
// bare equivalent is the same till alone), the sales beside the check, the check's wall
// time and CPU (the process's but the UI thread's, where the till runs), the write-ahead
// log's largest size while it read and its size once the answer came (the check cuts it
// as it lets go of the file).
void BM_SaleBesideWholeCheck(benchmark::State& state)
{
    DatabaseService& service = shop(state.range(0));
    SalesHelper& sales = *service.salesHelper;
    const QString path = service.database().path();
    const QString wal = path + QStringLiteral("-wal");
    const auto walMB = [&] { return double(QFileInfo(wal).size()) / (1024.0 * 1024.0); };
    std::vector<double> alone, beside;
    double checkSeconds = 0, checkCpu = 0, walPeak = 0, walEnd = 0;
    int round = 0, besideCount = 0;
    const auto sell = [&](std::vector<double>& into) {
        const Sell sale = saleOf(10, ++round);
        const Timing t = timed([&] {
            if (!sales.createSale(bench::shopCashier(0), sale)) throw std::runtime_error("sale refused");
        });
        into.push_back(t.wall);
        return t.wall;
    };
    const auto pause = [] {
        QElapsedTimer paused;
        paused.start();
        bench::sleepUntil([&] { return paused.elapsed() >= 20; });
    };
    for (auto _ : state) {
        double wall = 0;
        for (int i = 0; i < 100; ++i) {
            wall += sell(alone);
            pause();
        }
        bool ended = false;
        const auto started = std::chrono::steady_clock::now();
        const double cpuFrom = processCpu() - threadCpu();
        service.openReport.integrityChecked = false;
        service.checkIntegrity([&] { ended = true; });
        while (!ended) {
            wall += sell(beside);
            ++besideCount;
            walPeak = std::max(walPeak, walMB());
            pause();
        }
        checkSeconds = std::max(checkSeconds, std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        checkCpu = std::max(checkCpu, processCpu() - threadCpu() - cpuFrom);
        if (service.openReport.integrity != QLatin1String("ok")) throw std::runtime_error("the shop's file is not whole");
        walEnd = std::max(walEnd, walMB());
        state.SetIterationTime(wall);
        state.PauseTiming();
        ShopFileCopies::prune(path, QStringLiteral("daily"), 0);  // gigabytes at a million sales
        state.ResumeTiming();
    }
    state.counters["alone_p50_ms"] = salePercentile(alone, 0.5) * 1e3;
    state.counters["alone_p99_ms"] = salePercentile(alone, 0.99) * 1e3;
    state.counters["beside_p50_ms"] = salePercentile(beside, 0.5) * 1e3;
    state.counters["beside_p99_ms"] = salePercentile(beside, 0.99) * 1e3;
    state.counters["sales_beside"] = benchmark::Counter(besideCount, benchmark::Counter::kAvgIterations);
    state.counters["check_s"] = checkSeconds;
    state.counters["check_cpu_s"] = checkCpu;
    state.counters["wal_peak_MB"] = walPeak;
    state.counters["wal_end_MB"] = walEnd;
}

void sizes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"sales", "lines"})
        ->Args({1'000, 10})
        ->Args({100'000, 1})
        ->Args({100'000, 10})
        ->Args({100'000, 50})
        ->Args({1'000'000, 10})
        ->Unit(benchmark::kMicrosecond);
}

}  // namespace

BENCHMARK(BM_CreateSale)->Apply(sizes)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_RawInsertSameRows)->Apply(sizes)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_CreateSaleVsRaw)->Apply(sizes)->UseManualTime()->Iterations(150)->Repetitions(1);
BENCHMARK(BM_SaleBesideWholeCheck)
    ->ArgNames({"sales"})
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3);

int main(int argc, char** argv) { return korval::bench::runBenchmarks(argc, argv); }

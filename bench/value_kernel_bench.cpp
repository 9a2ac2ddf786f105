// Cost of the value operations that every list and document runs per line.
#include "korval_shared/utils/bson_id.h"
#include "korval_shared/utils/date_time.h"
#include "korval_shared/utils/extensions.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <iterator>

static void BM_FormatCurrency(benchmark::State& state)
{
    double v = 1234.567;
    for (auto _ : state) {
        benchmark::DoNotOptimize(korval::DoubleActions::formatCurrency(v));
        v += 0.01;
    }
}
BENCHMARK(BM_FormatCurrency);

static void BM_RoundMoney(benchmark::State& state)
{
    double v = 2.675;
    for (auto _ : state) {
        benchmark::DoNotOptimize(korval::roundMoney(v));
        v += 0.001;
    }
}
BENCHMARK(BM_RoundMoney);

// Amounts whose half is decided in the last bits of the double, and a few plain ones.
static const double kHardCases[] = {1.005,     2.675,    -1.005,  0.125,       999.995, 1e12 + 0.005,
                                    -2.675,    0.015,    10.005,  1234567.895, 8.345,   -0.125,
                                    0.0049999, 19.99,    100.0,   -999.995};

static void BM_RoundMoneyHardCases(benchmark::State& state)
{
    for (auto _ : state)
        for (const double v : kHardCases) benchmark::DoNotOptimize(korval::roundMoney(v));
    state.SetItemsProcessed(state.iterations() * std::size(kHardCases));
}
BENCHMARK(BM_RoundMoneyHardCases);

static void BM_FormatCurrencyHardCases(benchmark::State& state)
{
    for (auto _ : state)
        for (const double v : kHardCases) benchmark::DoNotOptimize(korval::DoubleActions::formatCurrency(v));
    state.SetItemsProcessed(state.iterations() * std::size(kHardCases));
}
BENCHMARK(BM_FormatCurrencyHardCases);

// Baselines: rounding on the scaled double (wrong on halves) and printing two decimals
// with the C library into a QString, the least either operation must cost.
static void BM_RawRoundScaledHardCases(benchmark::State& state)
{
    for (auto _ : state)
        for (const double v : kHardCases) benchmark::DoNotOptimize(std::round(v * 100) / 100);
    state.SetItemsProcessed(state.iterations() * std::size(kHardCases));
}
BENCHMARK(BM_RawRoundScaledHardCases);

static void BM_RawPrintfHardCases(benchmark::State& state)
{
    char buffer[64];
    for (auto _ : state)
        for (const double v : kHardCases) {
            const int n = std::snprintf(buffer, sizeof buffer, "%.2f", v);
            benchmark::DoNotOptimize(QString::fromLatin1(buffer, n));
        }
    state.SetItemsProcessed(state.iterations() * std::size(kHardCases));
}
BENCHMARK(BM_RawPrintfHardCases);

static void BM_BsonId(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(korval::BsonId::generate());
}
BENCHMARK(BM_BsonId);

static void BM_IsoRoundTrip(benchmark::State& state)
{
    const auto now = korval::DateTime::now();
    for (auto _ : state) benchmark::DoNotOptimize(korval::DateTime::parse(now.toIso()));
}
BENCHMARK(BM_IsoRoundTrip);

BENCHMARK_MAIN();

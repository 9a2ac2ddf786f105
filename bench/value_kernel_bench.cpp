// Cost of the value operations that every list and document runs per line.
#include "korval_shared/utils/bson_id.h"
#include "korval_shared/utils/date_time.h"
#include "korval_shared/utils/extensions.h"

#include <benchmark/benchmark.h>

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

// Cost of printing a sale on an A4 printer: laying out and writing a 30-line tax
// invoice (three pages of 12, 12 and 6 lines, each with the whole header and totals).
#include "bench/bench_support.h"
#include "bench/document_fixtures.h"
#include "korval_shared/documents/invoice_a4.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace korval;
using bench::font;
using bench::sale;
using bench::shop;

void BM_A4Invoice3PagesWritten(benchmark::State& state)
{
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    const Device d = shop();
    const Sell s = sale(30);
    for (auto _ : state) benchmark::DoNotOptimize(InvoiceA4::createSell(d, font(), std::nullopt, s, 41));
}
BENCHMARK(BM_A4Invoice3PagesWritten)->Unit(benchmark::kMillisecond);

void BM_A4Invoice3PagesInMemory(benchmark::State& state)
{
    const Device d = shop();
    const Sell s = sale(30);
    for (auto _ : state) {
        pdf::Document doc = InvoiceA4::sellDocument(d, font(), std::nullopt, s, 41);
        benchmark::DoNotOptimize(doc.toPdf());
    }
}
BENCHMARK(BM_A4Invoice3PagesInMemory)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return korval::bench::runBenchmarks<QGuiApplication>(argc, argv); }

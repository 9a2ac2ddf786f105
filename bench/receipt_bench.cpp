// Cost of printing a sale on the roll: laying out and writing a 30-line 80 mm receipt
// (the step between the cashier's "save" and the printer), and the kitchen ticket.
#include "bench/bench_support.h"
#include "bench/document_fixtures.h"
#include "korval_shared/documents/invoice_80.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace korval;
using bench::font;
using bench::sale;
using bench::shop;

void BM_Receipt30LinesWritten(benchmark::State& state)
{
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    const Device d = shop();
    const Sell s = sale(30);
    for (auto _ : state) benchmark::DoNotOptimize(Invoice80::createSell(QStringLiteral("<svg/>"), d, font(), std::nullopt, s, 41));
}
BENCHMARK(BM_Receipt30LinesWritten)->Unit(benchmark::kMillisecond);

void BM_Receipt30LinesInMemory(benchmark::State& state)
{
    const Device d = shop();
    const Sell s = sale(30);
    for (auto _ : state) {
        pdf::Document doc = Invoice80::sellDocument(QStringLiteral("<svg/>"), d, font(), std::nullopt, s, 41);
        benchmark::DoNotOptimize(doc.toPdf());
    }
}
BENCHMARK(BM_Receipt30LinesInMemory)->Unit(benchmark::kMillisecond);

void BM_KitchenTicket(benchmark::State& state)
{
    const Device d = shop();
    const Sell s = sale(10);
    const std::vector<KitchenGroup> groups = {{QStringLiteral("المشويات"), s.items}};
    for (auto _ : state) QFile::remove(Invoice80::createKitchenOrder(s.customerName, d, font(), groups, 41));
}
BENCHMARK(BM_KitchenTicket)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return korval::bench::runBenchmarks<QGuiApplication>(argc, argv); }

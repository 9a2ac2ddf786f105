// Cost of printing a sale on the roll: laying out and writing an 80 mm receipt of 30
// and of 100 lines (the step between the cashier's "save" and the printer), beside Qt's
// own drawing of the same texts (raw_documents.h); and the kitchen ticket.
#include "bench/bench_support.h"
#include "bench/document_fixtures.h"
#include "bench/raw_documents.h"
#include "korval_shared/documents/invoice_80.h"
#include "korval_shared/documents/pdf_kit/tax_qr.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace korval;
using bench::font;
using bench::sale;
using bench::shop;

void BM_ReceiptWritten(benchmark::State& state)
{
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    const Device d = shop();
    const Sell s = sale(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(Invoice80::createSell(QStringLiteral("<svg/>"), d, font(), std::nullopt, s, 41));
}

void BM_ReceiptInMemory(benchmark::State& state)
{
    const Device d = shop();
    const Sell s = sale(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        pdf::Document doc = Invoice80::sellDocument(QStringLiteral("<svg/>"), d, font(), std::nullopt, s, 41);
        benchmark::DoNotOptimize(doc.toPdf());
    }
}

// The same texts drawn by QPainter on a QPdfWriter, in memory.
void BM_RawReceiptInMemory(benchmark::State& state)
{
    const Device d = shop();
    const Sell s = sale(static_cast<int>(state.range(0)));
    const QString family = bench::raw::family(font(), pdf::bundledFont(pdf::BundledFont::Bold));
    const QByteArray qr = taxQrPayload(taxQrFieldsOf(d, s)).toUtf8();
    for (auto _ : state) benchmark::DoNotOptimize(bench::raw::write(bench::raw::receipt(d, s, family), family, qr));
}

void BM_KitchenTicket(benchmark::State& state)
{
    const Device d = shop();
    const Sell s = sale(10);
    const std::vector<KitchenGroup> groups = {{QStringLiteral("المشويات"), s.items}};
    for (auto _ : state) QFile::remove(Invoice80::createKitchenOrder(s.customerName, d, font(), groups, 41));
}

void lines(benchmark::internal::Benchmark* b)
{
    b->ArgName("lines")->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->MinTime(0.1);
}

}  // namespace

BENCHMARK(BM_ReceiptWritten)->Apply(lines);
BENCHMARK(BM_ReceiptInMemory)->Apply(lines);
BENCHMARK(BM_RawReceiptInMemory)->Apply(lines);
BENCHMARK(BM_KitchenTicket)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return korval::bench::runBenchmarks<QGuiApplication>(argc, argv); }

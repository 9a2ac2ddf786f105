// Cost of printing a sale on an A4 printer: laying out and writing a tax invoice of 30
// lines (three pages of 12, 12 and 6 lines) and of 100 lines (nine pages), each page
// with the whole header and totals, beside Qt's own drawing of the same texts
// (raw_documents.h).
#include "bench/bench_support.h"
#include "bench/document_fixtures.h"
#include "bench/raw_documents.h"
#include "korval_shared/documents/invoice_a4.h"
#include "korval_shared/documents/pdf_kit/tax_qr.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace korval;
using bench::font;
using bench::sale;
using bench::shop;

void BM_A4InvoiceWritten(benchmark::State& state)
{
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    const Device d = shop();
    const Sell s = sale(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(InvoiceA4::createSell(d, font(), std::nullopt, s, 41));
}

void BM_A4InvoiceInMemory(benchmark::State& state)
{
    const Device d = shop();
    const Sell s = sale(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        pdf::Document doc = InvoiceA4::sellDocument(d, font(), std::nullopt, s, 41);
        benchmark::DoNotOptimize(doc.toPdf());
    }
}

// The same texts drawn by QPainter on a QPdfWriter, in memory.
void BM_RawA4InvoiceInMemory(benchmark::State& state)
{
    const Device d = shop();
    const Sell s = sale(static_cast<int>(state.range(0)));
    const QString family = bench::raw::family(font(), pdf::bundledFont(pdf::BundledFont::Bold));
    const QByteArray qr = taxQrPayload(taxQrFieldsOf(d, s)).toUtf8();
    for (auto _ : state) benchmark::DoNotOptimize(bench::raw::write(bench::raw::a4Invoice(d, s, family), family, qr));
}

void lines(benchmark::internal::Benchmark* b)
{
    b->ArgName("lines")->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->MinTime(0.1);
}

}  // namespace

BENCHMARK(BM_A4InvoiceWritten)->Apply(lines);
BENCHMARK(BM_A4InvoiceInMemory)->Apply(lines);
BENCHMARK(BM_RawA4InvoiceInMemory)->Apply(lines);

int main(int argc, char** argv) { return korval::bench::runBenchmarks<QGuiApplication>(argc, argv); }

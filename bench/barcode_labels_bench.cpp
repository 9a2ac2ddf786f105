// Cost of a run of barcode labels: writing 100 labels of 50 × 25 mm (an EAN-13 with the
// shop name, the item name and the price) to "barcode.pdf", beside Qt's own drawing of
// the same texts and bars on a QPdfWriter; and the dialog's preview of one label.
#include "bench/bench_support.h"
#include "bench/document_fixtures.h"
#include "bench/raw_documents.h"
#include "korval_shared/documents/invoice_80.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextLayout>

#include <zint.h>

#include <benchmark/benchmark.h>

namespace {

using namespace korval;
using bench::font;

BarcodeLabel barcodeLabelsBenchLabel(int copies)
{
    // The raw baseline types the price "12.50" into its own name line, so a change of price here
    // has to be made there too. The last of the 13 digits is the EAN-13 check digit of the first
    // twelve.
    return {.barcode = QStringLiteral("4006381333931"),
            .shopName = QStringLiteral("أسواق كورفال"),
            .copies = copies,
            .currency = QStringLiteral("ج.س"),
            .widthCm = 5,
            .heightCm = 2.5,
            .price = 12.5,
            .itemName = QStringLiteral("زيت زيتون")};
}

// The EAN-13's bars from libzint, scaled into the box.
void barcodeLabelsBenchBars(QPainter& painter, const QByteArray& value, const QRectF& box)
{
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    symbol->symbology = BARCODE_EANX;
    // Zint's codes below ZINT_ERROR are warnings and pass. The vector is asked for only once
    // encoding has succeeded, and the unique_ptr frees the symbol when this throws.
    if (ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(value.constData()), int(value.size())) >= ZINT_ERROR ||
        ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR)
        throw std::runtime_error(symbol->errtxt);
    // Only x and width are scaled; every bar takes the box's full height, whatever height Zint
    // gave it.
    const double sx = box.width() / symbol->vector->width;
    // Without a pen each bar is filled to its exact width; an outline would thicken it and narrow
    // the gaps.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (const zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next)
        painter.drawRect(QRectF(box.x() + r->x * sx, box.y(), r->width * sx, box.height()));
    // The caller draws the digits and the name after the bars with this painter, and text needs a
    // pen.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(Qt::black);
}

void BM_LabelsWritten(benchmark::State& state)
{
    QTemporaryDir dir;
    // Qt on Linux takes its data folder from this variable, so it is set before the first label is
    // written.
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    const BarcodeLabel label = barcodeLabelsBenchLabel(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(Invoice80::createBarcode(label, font()));
}

// The same page drawn by QPainter: texts laid out once, the bars from libzint, one page
// per label, written to a file.
void BM_RawLabelsWritten(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("barcode.pdf"));
    const BarcodeLabel label = barcodeLabelsBenchLabel(static_cast<int>(state.range(0)));
    const QString family = bench::raw::family(font());
    const QSizeF size(label.widthCm * 72 / 2.54, label.heightCm * 72 / 2.54);
    // Lays the text out as a single line, 4 points short of the page on either side: 5 cm is 141.7
    // points, so the line is 133.7 wide. Text that doesn't fit on that line is not drawn.
    const auto laidOut = [&](const QString& text, double px) {
        auto layout = std::make_shared<QTextLayout>(text, bench::raw::fontOf(family, px, true));
        layout->beginLayout();
        layout->createLine().setLineWidth(size.width() - 8);
        layout->endLayout();
        return layout;
    };
    for (auto _ : state) {
        // Laid out inside the timed loop, once per run of labels and then shared by all its pages.
        const auto shop = laidOut(label.shopName, 14);
        const auto digits = laidOut(label.barcode, 10);
        const auto name = laidOut(label.itemName + QStringLiteral("  12.50 ج.س"), 10);
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        {
            // This scope ends the painter and then the writer before the file is closed, so that
            // the PDF's ending reaches it.
            QPdfWriter writer(&out);
            // At 72 dpi one painter unit is one point, the unit of `size` and of the positions
            // below.
            writer.setResolution(72);
            writer.setPageLayout(QPageLayout(QPageSize(size, QPageSize::Point, QString(), QPageSize::ExactMatch),
                                             QPageLayout::Portrait, QMarginsF(), QPageLayout::Point));
            QPainter painter(&writer);
            for (int i = 0; i < label.copies; ++i) {
                // The writer opens with a page of its own, so 100 copies need 99 new pages.
                if (i > 0) writer.newPage();
                shop->draw(&painter, QPointF(4, 2));
                barcodeLabelsBenchBars(painter, label.barcode.toUtf8(), QRectF(12.5, 20, size.width() - 25, size.height() / 3));
                digits->draw(&painter, QPointF(4, 46));
                name->draw(&painter, QPointF(4, 56));
            }
        }
        out.close();
        benchmark::DoNotOptimize(out.size());
    }
}

void BM_LabelPreview(benchmark::State& state)
{
    const BarcodeLabel label = barcodeLabelsBenchLabel(1);
    for (auto _ : state) benchmark::DoNotOptimize(Invoice80::barcodePicture(label, font(), 3.78 / 2.8346));
}

void barcodeLabelsBenchCopies(benchmark::internal::Benchmark* b)
{
    b->ArgName("labels")->Arg(100)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->MinTime(0.1);
}

}  // namespace

BENCHMARK(BM_LabelsWritten)->Apply(barcodeLabelsBenchCopies);
BENCHMARK(BM_RawLabelsWritten)->Apply(barcodeLabelsBenchCopies);
// Takes no argument, as the function reads no range.
BENCHMARK(BM_LabelPreview)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return korval::bench::runBenchmarks<QGuiApplication>(argc, argv); }

// Cost of printing a sale on an A4 printer: laying out and writing a 30-line tax
// invoice (three pages of 12, 12 and 6 lines, each with the whole header and totals).
#include "korval_shared/utils/invoice_a4.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace korval;

Device shop()
{
    Device d;
    d.shopName = QStringLiteral("متجر كورفال");
    d.shopNameEn = QStringLiteral("Korval Market");
    d.address = QStringLiteral("الرياض، شارع الملك فهد");
    d.addressEn = QStringLiteral("King Fahd Road, Riyadh");
    d.taxNo = QStringLiteral("300000000000003");
    d.regNo = QStringLiteral("1010101010");
    d.contacts = {QStringLiteral("0500000001"), QStringLiteral("0500000002")};
    d.note = QStringLiteral("شكراً لزيارتكم");
    return d;
}

Sell sale(int lines)
{
    Sell s;
    s.invoiceNo = QStringLiteral("000000123");
    s.userName = QStringLiteral("Cashier One");
    s.type = QStringLiteral("Cash");
    s.customerName = QStringLiteral("محمد أحمد");
    s.customerTaxNo = QStringLiteral("311111111111113");
    for (int i = 0; i < lines; ++i) {
        SellItem l;
        l.name = i % 2 ? QStringLiteral("برجر لحم مشوي %1").arg(i) : QStringLiteral("Orange juice %1").arg(i);
        l.qty = 1 + i % 4;
        l.price = 10 + i;
        l.tax = l.price * 0.15;
        s.items.push_back(l);
        s.total += (l.price + l.tax) * l.qty;
        s.tax += l.tax * l.qty;
    }
    s.cash = s.total;
    return s;
}

const QByteArray& font()
{
    static const QByteArray bytes = pdf::bundledFont(pdf::BundledFont::Regular);
    return bytes;
}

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

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

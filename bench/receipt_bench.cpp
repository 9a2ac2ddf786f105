// Cost of printing a sale on the roll: laying out and writing a 30-line 80 mm receipt
// (the step between the cashier's "save" and the printer), and the kitchen ticket.
#include "korval_shared/utils/invoice_80.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace korval;

Device shop()
{
    Device d;
    d.shopName = QStringLiteral("مطعم كورفال");
    d.address = QStringLiteral("الرياض، شارع الملك فهد");
    d.taxNo = QStringLiteral("300000000000003");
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
    for (int i = 0; i < lines; ++i) {
        SellItem l;
        l.name = i % 2 ? QStringLiteral("برجر لحم مشوي %1").arg(i) : QStringLiteral("Orange juice %1").arg(i);
        l.unitName = i % 3 ? QStringLiteral("حبة") : QString();
        l.category = i % 2 ? QStringLiteral("grill") : QStringLiteral("drinks");
        l.qty = 1 + i % 4;
        l.price = 10 + i;
        l.tax = l.price * 0.15;
        s.items.push_back(l);
        s.total += l.totalPrice();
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

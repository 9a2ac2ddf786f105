// A barcode scanned on the sell screen, on a catalogue of 20,000 items with one to three
// units each: the barcode looked up, the line added to the active tab (or merged), the
// tab state told and the totals recomputed. Target: 16 ms at the median (one frame).
// Beside it, the same lookup as one indexed SELECT with a bare statement.
#include "bench/bench_support.h"
#include "korval_pos/providers/sell_tabs_provider.h"
#include "korval_pos/screens/sell_layouts/sell_item_input.h"

#include <QApplication>

#include <stdexcept>

namespace {

using namespace korval;

constexpr int kItems = 20000;
constexpr int kCartLines = 30;  // a busy cart; the tab is emptied after this many scans

// Item i has 1 + i % 3 units with the barcodes "<i>-<u>".
QString barcode(int item, int unit) { return QStringLiteral("%1-%2").arg(item).arg(unit); }

DatabaseService& shop()
{
    return korval::bench::sharedStore([](DatabaseService& service) {
        SqliteDatabase& db = service.database();
        db.execute(QStringLiteral("INSERT INTO categories (id, name, type, globalDiscountEnabled) VALUES ('c', 'Goods', "
                                  "'sellAndPurchase', 1)"));
        for (int i = 0; i < kItems; ++i) {
            const QString id = QStringLiteral("item-%1").arg(i);
            db.execute(QStringLiteral("INSERT INTO items (id, name, nameEn, unit, qty, taxPerc, category) "
                                      "VALUES (?, ?, ?, ?, 100, 15, 'c')"),
                       {jText(id), jText(QStringLiteral("Goods %1").arg(i)), jText(QStringLiteral("Goods %1").arg(i)),
                        jText(id + QStringLiteral("-0"))});
            for (int u = 0; u <= i % 3; ++u)
                db.execute(QStringLiteral("INSERT INTO item_units (id, item, name, serialNo, qty, price) "
                                          "VALUES (?, ?, 'Unit', ?, ?, 115)"),
                           {jText(id + QStringLiteral("-%1").arg(u)), jText(id), jText(barcode(i, u)), Json(u == 0 ? 1 : 12)});
        }
        // The shop's discount is on, so each new line also reads its category.
        service.device = Device{};
        service.device->globalDiscountPerc = 5;
    });
}

void BM_ScanToLine(benchmark::State& state)
{
    SellTabsProvider tabs;
    tabs.createTab();
    SellItemInput input(shop(), tabs);
    input.setErrorSink([](const QString& message) { throw std::runtime_error(message.toStdString()); });
    int n = 0;
    for (auto _ : state) {
        // Spread over the catalogue; every fifth scan repeats the previous code (a merge).
        const int item = (n % 5 == 4) ? ((n - 1) * 7919) % kItems : (n * 7919) % kItems;
        input.handleBarcode(barcode(item, n % (1 + item % 3)));
        benchmark::DoNotOptimize(tabs.activeTab()->grandTotal());
        if (++n % kCartLines == 0) {
            state.PauseTiming();
            tabs.clearActiveTab();
            state.ResumeTiming();
        }
    }
}

void BM_RawIndexedLookup(benchmark::State& state)
{
    sqlite3* db = shop().database().handle();
    korval::bench::Statement unit(db, "SELECT * FROM item_units WHERE serialNo = ? LIMIT 1");
    int n = 0;
    for (auto _ : state) {
        const int item = (n++ * 7919) % kItems;
        const QByteArray code = barcode(item, 0).toUtf8();
        sqlite3_bind_text(unit.stmt, 1, code.constData(), -1, SQLITE_TRANSIENT);
        if (unit.drain() != 1) throw std::runtime_error("barcode not found");
    }
}

}  // namespace

BENCHMARK(BM_ScanToLine)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RawIndexedLookup)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv) { return korval::bench::runBenchmarks<QApplication>(argc, argv); }

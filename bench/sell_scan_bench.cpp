// A barcode scanned on the sell screen, on a catalogue of 20,000 items with one to three
// units each: the barcode looked up, the line added to the active tab (or merged), the
// tab state told and the totals recomputed. Target: 16 ms at the median (one frame).
// Beside it, the same lookup as one indexed SELECT with a bare statement.
#include "korval_pos/providers/sell_tabs_provider.h"
#include "korval_pos/screens/sell_layouts/sell_item_input.h"
#include "korval_pos/services/database_service.h"
#include "korval_pos/services/sqlite_database.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <stdexcept>

namespace {

using namespace korval;

constexpr int kItems = 20000;
constexpr int kCartLines = 30;  // a busy cart; the tab is emptied after this many scans

struct Shop {
    QTemporaryDir dir;
    std::unique_ptr<DatabaseService> service;
};

// Item i has 1 + i % 3 units with the barcodes "<i>-<u>".
QString barcode(int item, int unit) { return QStringLiteral("%1-%2").arg(item).arg(unit); }

Shop& shop()
{
    static Shop* s = [] {
        auto* shop = new Shop;
        shop->service = DatabaseService::openAt(shop->dir.filePath(QStringLiteral("tolva.db")));
        SqliteDatabase& db = shop->service->database();
        SqliteDatabase::Transaction tx(db);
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
        tx.commit();
        // The shop's discount is on, so each new line also reads its category.
        shop->service->device = Device{};
        shop->service->device->globalDiscountPerc = 5;
        return shop;
    }();
    return *s;
}

void BM_ScanToLine(benchmark::State& state)
{
    SellTabsProvider tabs;
    tabs.createTab();
    SellItemInput input(*shop().service, tabs);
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
    sqlite3* db = shop().service->database().handle();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db, "SELECT * FROM item_units WHERE serialNo = ? LIMIT 1", -1, SQLITE_PREPARE_PERSISTENT, &stmt,
                           nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    int n = 0;
    for (auto _ : state) {
        const int item = (n++ * 7919) % kItems;
        const QByteArray code = barcode(item, 0).toUtf8();
        sqlite3_bind_text(stmt, 1, code.constData(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) != SQLITE_ROW) throw std::runtime_error("barcode not found");
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
}

}  // namespace

BENCHMARK(BM_ScanToLine)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RawIndexedLookup)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qputenv("KORVAL_CLOUD_URL", "off");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// A barcode scanned on the sell screen, on a catalogue of 20,000 items with one to three
// units each: the barcode looked up, the line added to the active tab (or merged), the
// tab state told and the totals recomputed. Target: 16 ms at the median (one frame).
// Beside it, the same work bare: the unit by its barcode, its item and the item's
// category read with bare statements, the line priced (tax out of the price, the
// shop's discount), added to a plain vector or merged into the same line, the totals
// summed.
#include "bench/bench_support.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/providers/sell_tabs_provider.h"
#include "korval_shared/utils/local_shared.h"
#include "korval_pos/screens/sell_layouts/sell_item_input.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace korval;
using korval::bench::Statement;

constexpr int kItems = 20000;
constexpr int kCartLines = 30;  // a busy cart; the tab is emptied after this many scans

// Item i has 1 + i % 3 units with the barcodes "<i>-<u>".
QString barcode(int item, int unit) { return QStringLiteral("%1-%2").arg(item).arg(unit); }

// The shop's discount is on, so each new line also reads its category.
const Device& shopRecord()
{
    static const Device record = [] {
        Device d;
        d.globalDiscountPerc = 5;
        return d;
    }();
    return record;
}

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
    });
}

void BM_ScanToLine(benchmark::State& state)
{
    DatabaseService& service = shop();
    // The shop's discount reaches the input through the app state.
    QTemporaryDir dir;
    LocalShared settings(dir.filePath(QStringLiteral("store.tw")));
    settings.load();
    AppProvider app;
    app.init(service, settings);
    app.setDevice(shopRecord());
    SellTabsProvider tabs;
    tabs.createTab();
    SellItemInput input(*service.itemHelper, *service.categoryHelper, tabs, app);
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

void BM_RawScanToLine(benchmark::State& state)
{
    sqlite3* db = shop().database().handle();
    Statement unit(db, "SELECT * FROM item_units WHERE serialNo = ? ORDER BY rowid LIMIT 1");
    Statement item(db, "SELECT * FROM items WHERE id = ?");
    Statement category(db, "SELECT * FROM categories WHERE id = ?");
    const auto column = [](Statement& st, const char* name) {
        for (int c = 0; c < sqlite3_column_count(st.stmt); ++c)
            if (std::strcmp(sqlite3_column_name(st.stmt, c), name) == 0) return c;
        throw std::runtime_error(std::string("no column ") + name);
    };
    const int unitId = column(unit, "id"), unitItem = column(unit, "item"), unitPrice = column(unit, "price"),
              unitMin = column(unit, "minSellPrice"), itemTax = column(item, "taxPerc"),
              itemCategory = column(item, "category"), categoryOn = column(category, "globalDiscountEnabled");
    const double discountPerc = shopRecord().globalDiscountPerc;
    struct Line {
        std::string item, unit;
        double qty = 0, price = 0, tax = 0, discount = 0;
    };
    std::vector<Line> lines;
    // Every column of the row read, as turning it into a record would.
    const auto readRow = [](Statement& st) {
        if (sqlite3_step(st.stmt) != SQLITE_ROW) return false;
        for (int c = 0; c < sqlite3_column_count(st.stmt); ++c) benchmark::DoNotOptimize(sqlite3_column_text(st.stmt, c));
        return true;
    };
    int n = 0;
    for (auto _ : state) {
        const int itemNo = (n % 5 == 4) ? ((n - 1) * 7919) % kItems : (n * 7919) % kItems;
        const QByteArray code = barcode(itemNo, n % (1 + itemNo % 3)).toUtf8();
        sqlite3_bind_text(unit.stmt, 1, code.constData(), int(code.size()), SQLITE_STATIC);
        if (!readRow(unit)) throw std::runtime_error("barcode not found");
        Line line{.item = reinterpret_cast<const char*>(sqlite3_column_text(unit.stmt, unitItem)),
                  .unit = reinterpret_cast<const char*>(sqlite3_column_text(unit.stmt, unitId)), .qty = 1};
        const double price = sqlite3_column_double(unit.stmt, unitPrice);
        const double minPrice = sqlite3_column_double(unit.stmt, unitMin);
        sqlite3_reset(unit.stmt);
        // The item comes with its unit, as the barcode lookup returns it.
        sqlite3_bind_text(item.stmt, 1, line.item.c_str(), -1, SQLITE_STATIC);
        if (!readRow(item)) throw std::runtime_error("item not found");
        const double rate = sqlite3_column_double(item.stmt, itemTax);
        const std::string categoryId = reinterpret_cast<const char*>(sqlite3_column_text(item.stmt, itemCategory));
        sqlite3_reset(item.stmt);
        const auto same = std::find_if(lines.begin(), lines.end(),
                                       [&](const Line& l) { return l.item == line.item && l.unit == line.unit; });
        if (same != lines.end()) {
            same->qty += 1;
        } else {
            sqlite3_bind_text(category.stmt, 1, categoryId.c_str(), -1, SQLITE_STATIC);
            const bool discounted = readRow(category) && sqlite3_column_int(category.stmt, categoryOn) != 0;
            sqlite3_reset(category.stmt);
            line.price = rate > 0 ? price * 100 / (rate + 100) : price;
            line.tax = price - line.price;
            if (discounted) {
                const double floorNet = rate > 0 ? minPrice * 100 / (rate + 100) : minPrice;
                line.discount = std::min(std::round(line.price * discountPerc) / 100, std::max(0.0, line.price - floorNet));
            }
            lines.push_back(std::move(line));
        }
        double total = 0;
        for (const Line& l : lines) total += std::round((l.price - l.discount + l.tax) * l.qty * 100) / 100;
        benchmark::DoNotOptimize(total);
        if (++n % kCartLines == 0) {
            state.PauseTiming();
            lines.clear();
            state.ResumeTiming();
        }
    }
}

}  // namespace

BENCHMARK(BM_ScanToLine)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RawScanToLine)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv) { return korval::bench::runBenchmarks<QApplication>(argc, argv); }

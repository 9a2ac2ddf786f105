// The restaurant's two heavy moments. Opening the tables picker over 100 tables, each
// with an open order of 20 lines: reading the tables with their orders and drawing the
// first frame; beside it, the same joined read as a bare SQLite statement. Saving the
// global discount over 500 categories: the device record and every category in one
// transaction, each category read, written and queued; beside it, the bare UPDATEs in
// one transaction. Targets: the picker within 30 ms and the save within 100 ms at the
// median.
#include "bench/bench_support.h"
#include "korval_pos/services/helpers/catalogue/category_helper.h"
#include "korval_pos/services/helpers/devices/device_helper.h"
#include "korval_pos/services/helpers/sales/restaurant_table_helper.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/widgets/tables/tables_grid_dialog.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/models/device.h"

#include <QApplication>
#include <QImage>

#include <stdexcept>
#include <utility>
#include <vector>

namespace {

using namespace korval;
using korval::bench::Statement;

constexpr int kTables = 100;
constexpr int kLines = 20;
constexpr int kCategories = 500;

void fill(DatabaseService& service)
{
    for (int t = 0; t < kTables; ++t) {
        const auto table = service.restaurantTableHelper->createRestaurantTable(
            RestaurantTable{.name = QStringLiteral("طاولة %1").arg(t + 1), .reorderIndex = t});
        std::vector<SellItem> lines;
        double total = 0;
        for (int l = 0; l < kLines; ++l) {
            lines.push_back(SellItem{.item = QStringLiteral("item-%1").arg(l), .name = QStringLiteral("Dish %1").arg(l),
                                     .unit = QStringLiteral("u"), .unitName = QStringLiteral("Plate"), .qty = static_cast<double>(1 + l % 3),
                                     .price = 4.5 + l});
            total += lines.back().qty * lines.back().price;
        }
        if (!service.salesHelper->upsertOpenSale(Sell{.type = QStringLiteral("sell"), .total = total, .tableId = table->id,
                                                      .tableName = table->name, .status = QStringLiteral("open"),
                                                      .items = lines}))
            throw std::runtime_error("an open order was not stored");
    }
    for (int c = 0; c < kCategories; ++c)
        if (!service.categoryHelper->createCategory(Category{.name = QStringLiteral("Category %1").arg(c, 3, 10, QLatin1Char('0'))}))
            throw std::runtime_error("a category was not stored");
    service.deviceHelper->createDevice(Device{.id = QStringLiteral("device-1")});
}

DatabaseService& store() { return korval::bench::sharedStore(fill); }

void BM_TablesGridDialogOpens(benchmark::State& state)
{
    DatabaseService& service = store();
    QImage frame(880, 640, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        TablesGridDialog dialog(service);
        dialog.resize(frame.size());
        dialog.render(&frame);
        if (dialog.tiles().size() != kTables || dialog.occupiedCount() != kTables) throw std::runtime_error("not every table");
    }
}

// The tables with their orders' totals and line counts, read bare: the floor of the read.
void BM_RawTablesWithOrders(benchmark::State& state)
{
    Statement read(store().database().handle(),
                   "SELECT t.*, o.id, o.total, (SELECT COUNT(*) FROM sales_items l WHERE l.invoiceId = o.id)"
                   " FROM restaurant_tables t LEFT JOIN sales o ON o.id = (SELECT s.id FROM sales s WHERE s.status = 'open'"
                   " AND s.tableId = t.id ORDER BY s.lastModified DESC LIMIT 1)"
                   " WHERE t.active = 1 ORDER BY t.active DESC, t.reorderIndex ASC, t.name ASC");
    for (auto _ : state)
        if (read.drain() != kTables) throw std::runtime_error("not every table");
}

std::vector<std::pair<QString, bool>> switches(bool on)
{
    std::vector<std::pair<QString, bool>> out;
    for (const Category& c : store().categoryHelper->findDiscountCategories()) out.emplace_back(*c.id, on);
    return out;
}

void BM_GlobalDiscountSave(benchmark::State& state)
{
    DatabaseService& service = store();
    const std::vector<std::pair<QString, bool>> rounds[2] = {switches(true), switches(false)};
    if (rounds[0].size() != kCategories) throw std::runtime_error("not every category");
    int round = 0;
    for (auto _ : state) {
        ++round;
        benchmark::DoNotOptimize(
            service.deviceHelper->saveGlobalDiscount(round % 2 ? 12.5 : 7.5, rounds[round % 2], *service.categoryHelper));
    }
}

// The same writes as bare statements in one transaction.
void BM_RawGlobalDiscountWrites(benchmark::State& state)
{
    SqliteDatabase& db = store().database();
    const std::vector<std::pair<QString, bool>> rounds[2] = {switches(true), switches(false)};
    Statement device(db.handle(), "UPDATE device SET globalDiscountPerc = ?, syncStatus = 0, lastModified = ?");
    Statement category(db.handle(), "UPDATE categories SET globalDiscountEnabled = ?, syncStatus = 0, lastModified = ? WHERE id = ?");
    const Json now = jText(DateTime::now().toIso());
    int round = 0;
    for (auto _ : state) {
        ++round;
        SqliteDatabase::Transaction tx(db);
        device.bind(1, round % 2 ? 12.5 : 7.5);
        device.bind(2, now);
        device.run();
        for (const auto& [id, on] : rounds[round % 2]) {
            category.bind(1, on ? 1 : 0);
            category.bind(2, now);
            category.bind(3, jText(id));
            category.run();
        }
        tx.commit();
    }
}

}  // namespace

BENCHMARK(BM_TablesGridDialogOpens)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RawTablesWithOrders)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_GlobalDiscountSave)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RawGlobalDiscountWrites)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    return korval::bench::runBenchmarks<QApplication>(argc, argv, [](QApplication& app) {
        theme::installUiFonts();
        theme::apply(app);
    });
}

// The restaurant's two heavy moments. Opening the tables picker over 100 tables, each
// with an open order of 20 lines: reading the tables with their orders and drawing the
// first frame; beside it, the same joined read as a bare SQLite statement and the same
// frame drawn by QPainter (the header texts and the tiles that show, each as the tile
// draws itself). Saving the global discount over 500 categories: the device record and
// every category in one transaction, each category read, written and queued; beside it,
// the bare UPDATEs and the same queue rows (each queued unless one waits already), in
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
#include "korval_shared/models/user.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace korval;
using korval::bench::Statement;

// Both picker benchmarks throw unless exactly this many tables come back, and the hand-drawn
// header prints the number too, so the data and the checks change together here.
constexpr int kTables = 100;
constexpr int kLines = 20;
constexpr int kCategories = 500;

// Takes the orders and makes the categories.
const User kManager{.id = QStringLiteral("bench-manager"),
                    .name = QStringLiteral("Manager"),
                    .roles = {QStringLiteral("sell"), QStringLiteral("inventoryManage"), QStringLiteral("posManage"),
                              QStringLiteral("settingsManage")}};

// Each table is created before its order because the order carries the table's id and name. The
// benchmarks reach this through store() ahead of their timed loops, so none of it counts in the
// results.
void fill(DatabaseService& service)
{
    for (int t = 0; t < kTables; ++t) {
        // reorderIndex follows creation, so the raw query lists table 2 before table 10; sorting
        // by name alone would put 10 first.
        const auto table = service.restaurantTableHelper->createRestaurantTable(kManager,
            RestaurantTable{.name = QStringLiteral("طاولة %1").arg(t + 1), .reorderIndex = t});
        std::vector<SellItem> lines;
        double total = 0;
        // Quantities cycle 1, 2, 3 and prices rise from 4.5, so the first lines add 4.5, 11 and
        // 19.5. All twenty come to 549.50, the amount each hand-drawn tile shows.
        for (int l = 0; l < kLines; ++l) {
            lines.push_back(SellItem{.item = QStringLiteral("item-%1").arg(l), .name = QStringLiteral("Dish %1").arg(l),
                                     .unit = QStringLiteral("u"), .unitName = QStringLiteral("Plate"), .qty = static_cast<double>(1 + l % 3),
                                     .price = 4.5 + l});
            total += lines.back().qty * lines.back().price;
        }
        if (!service.salesHelper->saveOpenOrder(kManager, Sell{.type = QStringLiteral("sell"), .total = total, .tableId = table->id,
                                                               .tableName = table->name, .status = QStringLiteral("open"),
                                                               .items = lines}))
            throw std::runtime_error("an open order was not stored");
    }
    for (int c = 0; c < kCategories; ++c)
        if (!service.categoryHelper->saveCategoryDetails(kManager, Category{.name = QStringLiteral("Category %1").arg(c, 3, 10, QLatin1Char('0'))}))
            throw std::runtime_error("a category was not stored");
    // The raw benchmark needs this record: it reads the device's id from the table, and its device
    // UPDATE has no WHERE clause.
    service.deviceHelper->createDevice(Device{.id = QStringLiteral("device-1")});
}

// All four benchmarks take their data from here, so an application run and its bare counterpart
// work on the same kind of filling.
DatabaseService& store() { return korval::bench::sharedStore(fill); }

void BM_TablesGridDialogOpens(benchmark::State& state)
{
    DatabaseService& service = store();
    // Same size and format as the bare benchmark's image, so both sides fill equally many pixels.
    // It is made once, outside the timing.
    QImage frame(880, 640, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // A new dialog for each pass, so building it and tearing it down are both timed along with
        // the drawing. It is never shown: render() paints it straight into the image.
        TablesGridDialog dialog(*service.restaurantTableHelper);
        dialog.resize(frame.size());
        dialog.render(&frame);
        // The loop itself runs no event loop, so a dialog that put off loading its tables would
        // fail here instead of looking fast. Every table has an open order, hence the same count
        // for occupied ones.
        if (dialog.tiles().size() != kTables || dialog.occupiedCount() != kTables) throw std::runtime_error("not every table");
    }
}

// The tables with their orders' totals and line counts, read bare, and the frame drawn
// by hand: the title, counters and filter tabs, then the tiles that fit, 140 px square,
// ten apart, as TableTile paints them.
void BM_RawTablesWithOrders(benchmark::State& state)
{
    // Prepared once, so only stepping is timed. The inner SELECT picks the open order modified
    // last, which keeps one row per table even if a table had several; the LEFT JOIN would keep a
    // table with none.
    Statement read(store().database().handle(),
                   "SELECT t.*, o.id, o.total, (SELECT COUNT(*) FROM sales_items l WHERE l.invoiceId = o.id)"
                   " FROM restaurant_tables t LEFT JOIN sales o ON o.id = (SELECT s.id FROM sales s WHERE s.status = 'open'"
                   " AND s.tableId = t.id ORDER BY s.lastModified DESC LIMIT 1)"
                   " WHERE t.active = 1 ORDER BY t.active DESC, t.reorderIndex ASC, t.name ASC");
    // t.* leaves the position of the name open, so it is looked up. The order's total and the line
    // count are the last two columns and are reached from the end, as columns - 2 and columns - 1.
    const int nameColumn = [&] {
        for (int c = 0; c < sqlite3_column_count(read.stmt); ++c)
            if (std::string(sqlite3_column_name(read.stmt, c)) == "name") return c;
        throw std::runtime_error("no name column");
    }();
    const int columns = sqlite3_column_count(read.stmt);
    QImage frame(880, 640, QImage::Format_ARGB32_Premultiplied);
    const QColor amber(0xB2, 0x6A, 0x00), grey(0x61, 0x61, 0x61), ink(0x21, 0x21, 0x21);
    constexpr int kSide = 140, kGap = 10, kTop = 150;
    struct Tile {
        QString name, total;
        int lines = 0;
    };
    // Kept outside the loop: clear() leaves the capacity, so later passes don't pay for growing
    // the vector again.
    std::vector<Tile> tiles;
    for (auto _ : state) {
        tiles.clear();
        // An error ends this loop just as the last row does; the count check after it catches a
        // short read. The text pointer lasts only until the next step, so it is copied into a
        // QString at once.
        while (sqlite3_step(read.stmt) == SQLITE_ROW)
            tiles.push_back({QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(read.stmt, nameColumn))),
                             QString::number(sqlite3_column_double(read.stmt, columns - 2), 'f', 2),
                             sqlite3_column_int(read.stmt, columns - 1)});
        // Without the reset the next pass would not start cleanly from the first row, and the
        // finished read would stay open while drawing.
        sqlite3_reset(read.stmt);
        if (tiles.size() != kTables) throw std::runtime_error("not every table");
        frame.fill(Qt::white);
        QPainter p(&frame);
        p.setRenderHint(QPainter::Antialiasing);
        QFont font = p.font();
        font.setPixelSize(20);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRect(20, 16, 600, 32), Qt::AlignLeading | Qt::AlignVCenter, QStringLiteral("Select Table"));
        font.setPixelSize(13);
        p.setFont(font);
        const QString labels[] = {QStringLiteral("Total: %1").arg(kTables), QStringLiteral("Available: 0"),
                                  QStringLiteral("Occupied: %1").arg(kTables), QStringLiteral("All"),
                                  QStringLiteral("Available"), QStringLiteral("Occupied")};
        // Counters (i below 3) sit at y 60 and tabs at y 100, but x keeps growing with i: the
        // first tab starts at 20 + 3 * 130 = 410.
        for (int i = 0; i < 6; ++i) p.drawText(QRect(20 + i * 130, i < 3 ? 60 : 100, 120, 28), Qt::AlignCenter, labels[i]);
        int x = 20, y = kTop;
        for (const Tile& t : tiles) {
            // y only grows, so the first tile below the frame ends the drawing. Rows start at 150,
            // 300, 450 and 600, and 750 is past 640: 20 of the 100 tiles are painted, the last row
            // cut off, though all 100 were read.
            if (y >= frame.height()) break;
            // The matching restore undoes the shift and also the amber brush set for the dot;
            // otherwise the next tile's outline would be filled with amber. The local font object
            // is not restored, so size and weight are set again wherever they change.
            p.save();
            p.translate(x, y);
            QPainterPath shape;
            // The inset of 1 keeps the 1.5 px outline, 0.75 to each side of the path, inside the
            // 140 px square.
            shape.addRoundedRect(QRectF(1, 1, kSide - 2, kSide - 2), 12, 12);
            p.fillPath(shape, QColor(0xFF, 0xF4, 0xE0));
            p.setPen(QPen(amber, 1.5));
            p.drawPath(shape);
            font.setPixelSize(22);
            font.setBold(false);
            p.setFont(font);
            p.drawText(QRect(10, 10, kSide - 20, 28), Qt::AlignLeading | Qt::AlignVCenter, QStringLiteral("🍽"));
            p.setBrush(amber);
            p.setPen(Qt::NoPen);
            p.drawEllipse(QPointF(kSide - 15, 24), 5, 5);
            font.setPixelSize(16);
            font.setBold(true);
            p.setFont(font);
            // The dot was drawn without a pen, and text needs one, so the colour must be set again
            // before the name.
            p.setPen(ink);
            const QRect nameRect(10, 48, kSide - 20, 24);
            p.drawText(nameRect, Qt::AlignCenter, QFontMetrics(font).elidedText(t.name, Qt::ElideRight, nameRect.width()));
            font.setPixelSize(15);
            p.setFont(font);
            p.setPen(amber);
            p.drawText(QRect(10, 78, kSide - 20, 22), Qt::AlignCenter, t.total);
            font.setPixelSize(12);
            font.setBold(false);
            p.setFont(font);
            p.setPen(grey);
            p.drawText(QRect(10, 102, kSide - 20, 20), Qt::AlignCenter, QStringLiteral("%1 Items").arg(t.lines));
            p.restore();
            x += kSide + kGap;
            // With 20 px kept free on the right, tiles start at x 20, 170, 320, 470 and 620; one
            // at 770 would end at 910, past 860, so each row holds five.
            if (x + kSide > frame.width() - 20) {
                x = 20;
                y += kSide + kGap;
            }
        }
    }
}

// Gives every category found the same switch. The lookup happens here, before the timed loops, so
// they measure the saving alone.
std::vector<std::pair<QString, bool>> switches(bool on)
{
    std::vector<std::pair<QString, bool>> out;
    for (const Category& c : store().categoryHelper->findDiscountCategories()) out.emplace_back(*c.id, on);
    return out;
}

void BM_GlobalDiscountSave(benchmark::State& state)
{
    DatabaseService& service = store();
    // Index 0 switches all on, index 1 all off. Round 1 saves 12.5 with all off, round 2 saves 7.5
    // with all on, so consecutive passes of a run write different values.
    const std::vector<std::pair<QString, bool>> rounds[2] = {switches(true), switches(false)};
    if (rounds[0].size() != kCategories) throw std::runtime_error("not every category");
    int round = 0;
    for (auto _ : state) {
        ++round;
        const auto saved =
            service.deviceHelper->saveGlobalDiscount(kManager, round % 2 ? 12.5 : 7.5, rounds[round % 2], *service.categoryHelper);
        if (!saved) throw std::runtime_error("the global discount was refused");
        benchmark::DoNotOptimize(saved);
    }
}

// The same writes as bare statements in one transaction: the device row, each category,
// and a queue row for each record written unless one waits already (as the service
// queues them) in the tables the application queues for this save.
void BM_RawGlobalDiscountWrites(benchmark::State& state)
{
    SqliteDatabase& db = store().database();
    const std::vector<std::pair<QString, bool>> rounds[2] = {switches(true), switches(false)};
    // One save by the application first shows which tables it queues.
    if (!store().deviceHelper->saveGlobalDiscount(kManager, 7.5, rounds[0], *store().categoryHelper))
        throw std::runtime_error("the global discount was refused");
    std::vector<std::string> queued;
    for (const Json& row : db.query(QStringLiteral("SELECT DISTINCT tableName FROM sync_queue")))
        queued.push_back(row["tableName"].get<std::string>());
    const auto queues = [&](const char* table) { return std::find(queued.begin(), queued.end(), table) != queued.end(); };
    if (!queues("categories")) throw std::runtime_error("the save queued no category");
    Statement device(db.handle(), "UPDATE device SET globalDiscountPerc = ?, syncStatus = 0, lastModified = ?");
    Statement category(db.handle(), "UPDATE categories SET globalDiscountEnabled = ?, syncStatus = 0, lastModified = ? WHERE id = ?");
    // Numbered parameters let the table and record id serve both the insert and the lookup with
    // one bind each. While a record's row waits, the statement inserts nothing and costs only the
    // lookup.
    Statement queue(db.handle(), "INSERT INTO sync_queue (tableName, recordId, operation, retryCount, createdAt) "
                                 "SELECT ?1, ?2, 'UPDATE', 0, ?3 WHERE NOT EXISTS "
                                 "(SELECT 1 FROM sync_queue WHERE tableName = ?1 AND recordId = ?2)");
    const Json deviceId = (*db.queryOne(QStringLiteral("SELECT id FROM device")))["id"];
    // Taken once, so formatting the time is not measured; every pass writes this same stamp.
    const Json now = jText(DateTime::now().toIso());
    int round = 0;
    for (auto _ : state) {
        ++round;
        // Without the transaction SQLite would commit each of up to 1002 statements by itself: two
        // for the device and two for each of 500 categories. The single commit falls inside the
        // timing.
        SqliteDatabase::Transaction tx(db);
        device.bind(1, round % 2 ? 12.5 : 7.5);
        device.bind(2, now);
        device.run();
        if (queues("device")) {
            queue.bind(1, Json("device"));
            queue.bind(2, deviceId);
            queue.bind(3, now);
            queue.run();
        }
        for (const auto& [id, on] : rounds[round % 2]) {
            category.bind(1, on ? 1 : 0);
            category.bind(2, now);
            category.bind(3, jText(id));
            category.run();
            queue.bind(1, Json("categories"));
            queue.bind(2, jText(id));
            queue.bind(3, now);
            queue.run();
        }
        tx.commit();
    }
}

}  // namespace

// Only aggregates of the five repetitions are printed, among them the median that the targets
// refer to.
BENCHMARK(BM_TablesGridDialogOpens)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RawTablesWithOrders)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_GlobalDiscountSave)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RawGlobalDiscountWrites)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    // Widgets and font drawing need a QApplication, not just a core application. The fonts and
    // theme are set in the callback because it is handed the application already built.
    return korval::bench::runBenchmarks<QApplication>(argc, argv, [](QApplication& app) {
        theme::installUiFonts();
        theme::apply(app);
    });
}

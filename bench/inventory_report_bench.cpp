// The inventory report of a year: 20,000 items holding 60,000 units, and 100,000 sales
// of 400,000 lines (every 50th a return) and 10,000 purchases of 40,000 lines, or four
// times as many of each. The figures as the screen asks for them (the items with their
// units, then the lines with their documents in one query per side, each line summed
// into its item as it is read), beside the same work bare: one grouped SQL aggregate per
// side over the same lines and the items read. Both report their memory (`peak_MB`,
// `grew_MB`): the report's grows with the items, not with the lines of the period. And
// the A4 document of 1,000 items written, beside Qt's own drawing of the same texts.
// Measured (pinned to two cores shared with other builds, load 9.0 to 6.2, medians of 3
// alternated runs, CPU time): 100,000 sales 1,409 ms, bare 1,535, grew 54 MB, bare 35;
// 400,000 sales 3,201 ms, bare 6,630, grew 54 MB, bare 135. Before each line was summed
// as read, the report grew 108 MB and 267 MB (single runs); its time is the same (959 ms
// against 953, medians of 3 alternated runs of both builds at 100,000 sales, load 6).
#include "bench/bench_support.h"
#include "bench/document_fixtures.h"
#include "bench/raw_documents.h"
#include "bench/shop_files.h"
#include "korval_pos/services/database_service.h"
#include "korval_pos/services/helpers/reports/inventory_report_reader.h"
#include "korval_shared/documents/reports/inventory_pdf_generator.h"
#include "korval_shared/utils/extensions.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <map>

namespace {

using namespace korval;
using bench::Statement;

constexpr long long kItems = 20'000;
// 2024-01-01 00:00 UTC; 100,000 sales a year are one every 315 s.
constexpr long long kYearStart = 1'704'067'200;

// `kSales` sales and a tenth as many purchases, spread over the year.
void writeInventoryShop(const QString& path, long long sales)
{
    const long long kSales = sales, kPurchases = sales / 10;
    const std::string saleStep = std::to_string(315 * 100'000 / kSales);
    const std::string purchaseStep = std::to_string(3150 * 100'000 / kSales);
    { auto service = DatabaseService::openAt(path); }
    bench::BulkConnection bulk(path);
    sqlite3* db = bulk.db;
    bench::sqlOrThrow(db, "BEGIN");
    bench::fillNumbers(db, "n", 4 * kSales);
    const std::string stamp = "strftime('%Y-%m-%dT%H:%M:%S.000', " + std::to_string(kYearStart) + " + ";
    bench::sqlOrThrow(db,
        // Three units of stock an item, in 20 categories; every 4th also sold by the
        // carton of 12.
        "INSERT INTO items (id, name, nameEn, unit, qty, price, type, category, categoryName, syncStatus, lastModified) "
        "SELECT 'i' || i, 'صنف ' || i, 'Item ' || i, 'u' || i, 3, NULL, 'item', 'c' || (i % 20), 'فئة ' || (i % 20), 1, "
        "'2024-01-01T00:00:00.000' FROM n WHERE i < " + std::to_string(kItems) + ";"
        "INSERT INTO item_units (id, item, name, nameEn, qty, price, syncStatus, lastModified) "
        "SELECT 'u' || i, 'i' || i, 'حبة', 'Piece', 1, 10, 1, '2024-01-01T00:00:00.000' FROM n WHERE i < " + std::to_string(kItems) + ";"
        "INSERT INTO item_units (id, item, name, nameEn, qty, price, syncStatus, lastModified) "
        "SELECT 'k' || i, 'i' || i, 'كرتون', 'Carton', 12, 110, 1, '2024-01-01T00:00:00.000' FROM n "
        "WHERE i < " + std::to_string(kItems) + " AND i % 4 = 0;"
        "INSERT INTO sales (id, invoiceNo, user, userName, type, cash, ePayment, tax, discount, total, status, createdAt, "
        "syncStatus, lastModified) "
        "SELECT 's' || i, printf('%09d', i + 1), 'u0', 'Cashier 0', CASE WHEN i % 50 = 49 THEN 'Return' ELSE 'Cash' END, "
        "40, 0, 0, 0, CASE WHEN i % 50 = 49 THEN -40 ELSE 40 END, 'closed', " + stamp + "i * " + saleStep + ", 'unixepoch'), 1, "
        "'2024-01-01T00:00:00.000' FROM n WHERE i < " + std::to_string(kSales) + ";"
        "INSERT INTO sales_items (id, item, category, unit, unitName, name, nameEn, qty, price, tax, discount, invoiceId, "
        "syncStatus, lastModified) "
        "SELECT 'l' || i, 'i' || ((i * 7919) % " + std::to_string(kItems) + "), 'c', "
        "CASE WHEN ((i * 7919) % " + std::to_string(kItems) + ") % 4 = 0 AND i % 3 = 0 THEN 'k' ELSE 'u' END || "
        "((i * 7919) % " + std::to_string(kItems) + "), 'حبة', 'صنف', 'Item', "
        "CASE WHEN (i / 4) % 50 = 49 THEN -1 ELSE 1 END, 10, 0, 0, 's' || (i / 4), 1, '2024-01-01T00:00:00.000' FROM n;"
        "INSERT INTO purchases (id, invoiceNo, supplier, supplierName, user, userName, type, cash, ePayment, tax, discount, "
        "total, createdAt, syncStatus, lastModified) "
        "SELECT 'p' || i, printf('%09d', i + 1), 'sup', 'Nile', 'u0', 'Cashier 0', CASE WHEN i % 40 = 39 THEN 'Return' ELSE 'Cash' END, "
        "96, 0, 0, 0, 96, " + stamp + "i * " + purchaseStep + " + 7, 'unixepoch'), 1, '2024-01-01T00:00:00.000' FROM n WHERE i < " +
        std::to_string(kPurchases) + ";"
        "INSERT INTO purchases_items (id, item, unit, unitName, name, nameEn, qty, price, tax, invoiceId, syncStatus, lastModified) "
        "SELECT 'b' || i, 'i' || ((i * 104729) % " + std::to_string(kItems) + "), 'u' || ((i * 104729) % " +
        std::to_string(kItems) + "), 'حبة', 'صنف', 'Item', 4, 6, 0, 'p' || (i / 4), 1, '2024-01-01T00:00:00.000' "
        "FROM n WHERE i < " + std::to_string(4 * kPurchases) + ";");
    // No ANALYZE: the product never runs it, so a shop's own file holds no statistics.
    bench::sqlOrThrow(db, "COMMIT;");
    bulk.finish();
}

DatabaseService& shop(long long sales)
{
    static auto* services = new std::map<long long, std::unique_ptr<DatabaseService>>;
    std::unique_ptr<DatabaseService>& service = (*services)[sales];
    if (!service) {
        const QString path = bench::cachedShop(QStringLiteral("inventory"), sales,
                                               [sales](const QString& at) { writeInventoryShop(at, sales); });
        service = DatabaseService::openAt(path);
    }
    return *service;
}

// Memory the benchmark's loop took; what earlier ones freed is given back first.
struct LoopMemory {
    LoopMemory() : peak((malloc_trim(0), bench::PeakMemory())) {}
    bench::PeakMemory peak;
};

const DateTime kStart = *DateTime::local(2024, 1, 1);
const DateTime kEnd = *DateTime::local(2025, 1, 1);
const User kKeeper{.id = QStringLiteral("u0"), .name = QStringLiteral("Salma"), .roles = {QStringLiteral("reports")}};

void BM_InventoryFigures(benchmark::State& state)
{
    InventoryReportReader reader(shop(state.range(0)).database());
    const LoopMemory memory;
    for (auto _ : state) {
        Outcome<InventoryReportData> data = reader.report(kKeeper, kStart, kEnd, {});
        if (!data || data->itemReports.size() != std::size_t(kItems)) state.SkipWithError("the report is short");
        benchmark::DoNotOptimize(data);
    }
    memory.peak.report(state);
}

// The same lines summed by SQLite per item and unit, and the items with their units
// read: the floor any report over these lines stands on.
void BM_RawInventoryFigures(benchmark::State& state)
{
    sqlite3* db = shop(state.range(0)).database().handle();
    Statement sold(db, "SELECT l.item, l.unit, SUM(l.qty), SUM(l.qty * l.price), SUM(l.qty * l.tax), COUNT(DISTINCT s.id) "
                       "FROM sales s JOIN sales_items l ON l.invoiceId = s.id "
                       "WHERE s.createdAt >= ?1 AND s.createdAt < ?2 AND s.status IS NOT 'open' "
                       "AND s.type IN ('Cash', 'E-Payment', 'Dual', 'Delayed', 'Return') GROUP BY l.item, l.unit");
    Statement bought(db, "SELECT l.item, l.unit, SUM(l.qty), SUM(l.qty * l.price), COUNT(DISTINCT p.id) "
                         "FROM purchases p JOIN purchases_items l ON l.invoiceId = p.id "
                         "WHERE p.createdAt >= ?1 AND p.createdAt < ?2 GROUP BY l.item, l.unit");
    Statement total(db, "SELECT SUM(total) FROM sales WHERE createdAt >= ?1 AND createdAt < ?2 AND status IS NOT 'open' "
                        "AND type IN ('Cash', 'E-Payment', 'Dual', 'Delayed', 'Return')");
    Statement items(db, "SELECT id, name, nameEn, unit, qty, price, category, categoryName FROM items ORDER BY rowid");
    Statement units(db, "SELECT id, item, name, nameEn, qty FROM item_units ORDER BY rowid");
    const std::vector<std::string> range = {ss(kStart.toIso()), ss(kEnd.toIso())};
    const LoopMemory memory;
    for (auto _ : state) {
        int rows = 0;
        for (Statement* s : {&sold, &bought, &total}) {
            s->bindAll(range, 2);
            rows += s->drain();
        }
        rows += items.drain() + units.drain();
        benchmark::DoNotOptimize(rows);
    }
    memory.peak.report(state);
}

// The period's lines alone, read bare with the report's own queries (each column once a
// row, a document's own columns once a document), and the items with their units: the
// floor under any report that reads these lines, before a single figure is made.
void BM_RawInventoryLinesRead(benchmark::State& state)
{
    sqlite3* db = shop(state.range(0)).database().handle();
    const char* const lines[] = {
        "SELECT s.rowid, s.createdAt, s.type, s.total, l.item, "
        "CASE WHEN COALESCE(l.item, '') = '' THEN l.name END, CASE WHEN COALESCE(l.item, '') = '' THEN l.nameEn END, "
        "l.unit, l.qty, l.price, l.tax, l.rowid FROM sales s LEFT JOIN sales_items l ON l.invoiceId = s.id "
        "WHERE s.createdAt >= ?1 AND s.createdAt < ?2 AND s.status IS NOT 'open' "
        "AND s.type IN ('Cash', 'E-Payment', 'Dual', 'Delayed', 'Return')",
        "SELECT p.rowid, p.createdAt, p.type, p.total, l.item, "
        "CASE WHEN COALESCE(l.item, '') = '' THEN l.name END, CASE WHEN COALESCE(l.item, '') = '' THEN l.nameEn END, "
        "l.unit, l.qty, l.price, l.tax, l.rowid FROM purchases p LEFT JOIN purchases_items l ON l.invoiceId = p.id "
        "WHERE p.createdAt >= ?1 AND p.createdAt < ?2"};
    Statement sold(db, lines[0]);
    Statement bought(db, lines[1]);
    Statement items(db, "SELECT id, name, nameEn, unit, qty, price, category, categoryName FROM items ORDER BY rowid");
    Statement units(db, "SELECT id, item, name, nameEn, qty FROM item_units ORDER BY rowid");
    const std::vector<std::string> range = {ss(kStart.toIso()), ss(kEnd.toIso())};
    for (auto _ : state) {
        double sum = 0;
        for (Statement* s : {&sold, &bought}) {
            s->bindAll(range, 2);
            sqlite3_stmt* q = s->stmt;
            sqlite3_int64 last = -1;
            while (sqlite3_step(q) == SQLITE_ROW) {
                const sqlite3_int64 document = sqlite3_column_int64(q, 0);
                if (document != last) {
                    last = document;
                    benchmark::DoNotOptimize(sqlite3_column_text(q, 1));
                    benchmark::DoNotOptimize(sqlite3_column_text(q, 2));
                    sum += sqlite3_column_double(q, 3);
                }
                if (sqlite3_column_type(q, 11) == SQLITE_NULL) continue;
                benchmark::DoNotOptimize(sqlite3_column_text(q, 4));
                sum += sqlite3_column_bytes(q, 4);
                benchmark::DoNotOptimize(sqlite3_column_text(q, 7));
                sum += sqlite3_column_bytes(q, 7);
                sum += sqlite3_column_double(q, 8) + sqlite3_column_double(q, 9) + sqlite3_column_double(q, 10);
            }
            sqlite3_reset(q);
        }
        benchmark::DoNotOptimize(sum + items.drain() + units.drain());
    }
}

InventoryReportData thousandItems()
{
    InventoryReportData data;
    data.startDate = kStart;
    data.endDate = kEnd.addMs(-1);
    data.generatedAt = DateTime::now();
    for (int i = 0; i < 1000; ++i) {
        auto r = std::make_shared<InventoryItemReport>();
        r->itemName = QStringLiteral("صنف رقم %1").arg(i);
        r->itemNameEn = QStringLiteral("Item number %1").arg(i);
        r->bilingualItemName = r->itemName + QStringLiteral(" / ") + r->itemNameEn;
        r->bilingualPrimaryUnit = QStringLiteral("حبة / Piece");
        r->currentQty = i % 37;
        r->salesCount = i % 13;
        r->purchasesCount = i % 5;
        r->totalSalesPrice = 12.5 * i;
        r->totalPurchasePrice = 7.25 * i;
        r->grossMargin = (i % 90) - 20;
        data.itemReports.push_back(r);
    }
    for (int c = 0; c < 20; ++c)
        data.categorySummaries.push_back({.categoryId = QString::number(c), .categoryName = QStringLiteral("فئة %1").arg(c),
                                          .bilingualCategoryName = QStringLiteral("فئة %1").arg(c), .itemCount = 50,
                                          .totalCurrentValue = 1000.0 + c, .totalSalesAmount = 5000.0 + c,
                                          .totalPurchaseAmount = 3000.0 + c});
    data.totals.totalItems = 1000;
    return data;
}

void BM_InventoryA4Written(benchmark::State& state)
{
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    const InventoryReportData data = thousandItems();
    const Device d = bench::shop();
    for (auto _ : state)
        benchmark::DoNotOptimize(InventoryPdfGenerator::generate(d, bench::font(), QStringLiteral("A4"), data, QStringLiteral("Salma")));
}

// The same rows drawn by QPainter on a QPdfWriter, the header line on each page, written
// to a file.
void BM_RawInventoryA4Written(benchmark::State& state)
{
    QTemporaryDir dir;
    const InventoryReportData data = thousandItems();
    const QString family = bench::raw::family(bench::font());
    const std::vector<double> shares = {0.08, 0.11, 0.11, 0.1, 0.1, 0.1, 0.1, 0.3};  // left to right, as printed
    for (auto _ : state) {
        std::vector<bench::raw::Page> pages;
        std::unique_ptr<bench::raw::Column> column;
        const auto newPage = [&] {
            pages.push_back({QSizeF(595.28, 841.89)});
            column = std::make_unique<bench::raw::Column>(family, 40, 515.28, 40);
            column->row(pages.back(), {{QStringLiteral("تقرير المخزون / Inventory Report"), 0.5, 11}, {QStringLiteral("Korval"), 0.5, 14}});
        };
        newPage();
        for (const CategorySummary& c : data.categorySummaries)
            column->row(pages.back(), {{DoubleActions::formatCurrency(c.totalPurchaseAmount), 0.2, 8},
                                       {DoubleActions::formatCurrency(c.totalSalesAmount), 0.2, 8},
                                       {DoubleActions::formatCurrency(c.totalCurrentValue), 0.2, 8},
                                       {QString::number(c.itemCount), 0.1, 8}, {c.bilingualCategoryName, 0.3, 8}},
                        true, 4);
        for (const InventoryItemRef& r : data.itemReports) {
            if (column->y() > 780) newPage();
            const QString cells[8] = {fixedDecimals(r->grossMargin, 1) + QLatin1Char('%'), DoubleActions::formatCurrency(r->totalPurchasePrice),
                                      DoubleActions::formatCurrency(r->totalSalesPrice), QString::number(r->purchasesCount),
                                      QString::number(r->salesCount), fixedDecimals(r->currentQty, 1), r->bilingualPrimaryUnit,
                                      r->bilingualItemName};
            std::vector<bench::raw::Column::Cell> row;
            for (int i = 0; i < 8; ++i) row.push_back({cells[i], shares[std::size_t(i)], 8});
            column->row(pages.back(), row, true, 4);
        }
        QFile file(dir.filePath(QStringLiteral("raw.pdf")));
        if (!file.open(QIODevice::WriteOnly)) state.SkipWithError("cannot write");
        file.write(bench::raw::write(pages, family, {}));
    }
}

void timed(benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->MinTime(0.5); }
void years(benchmark::internal::Benchmark* b) { b->ArgName("sales")->Arg(100'000)->Arg(400'000)->Apply(timed); }

}  // namespace

BENCHMARK(BM_InventoryFigures)->Apply(years);
BENCHMARK(BM_RawInventoryFigures)->Apply(years);
BENCHMARK(BM_RawInventoryLinesRead)->Apply(years);
BENCHMARK(BM_InventoryA4Written)->Apply(timed);
BENCHMARK(BM_RawInventoryA4Written)->Apply(timed);

int main(int argc, char** argv) { return korval::bench::runBenchmarks<QGuiApplication>(argc, argv); }

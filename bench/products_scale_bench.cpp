// The scale products screen's load on a catalogue of 20,000 goods with three units each
// (60,000 units, every tenth good with a scale unit) and 500 services: the goods with a
// scale unit by name with all their units, as records, and every stored PLU code
// (target: 100 ms at the median), beside the same three reads as bare SQLite statements.
#include "bench/bench_support.h"
#include "korval_pos/services/helpers/catalogue/item_catalogue_writer.h"

#include <stdexcept>

namespace {

using namespace korval;
using korval::bench::Statement;

constexpr int kScaleGoods = 20000;
constexpr int kScaleServices = 500;

// The goods take the indexes 0 to 19,999 and the services the 500 after them. Services get no
// units, although their unit column is filled like that of the goods.
DatabaseService& scaleCatalogue()
{
    return korval::bench::sharedStore([](DatabaseService& service) {
        SqliteDatabase& db = service.database();
        for (int i = 0; i < kScaleGoods + kScaleServices; ++i) {
            const QString id = QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0'));
            const bool goods = i < kScaleGoods;
            // Multiplying by 7919, which shares no factor with 100,000, gives each item a
            // different number and scatters the names: item 1 is 7919 and item 13 is 2947. Reading
            // by name therefore needs a real sort and does not follow the insertion order. The
            // unit column names the first unit that the loop below inserts.
            db.execute(QStringLiteral("INSERT INTO items (id, name, nameEn, type, unit, qty) VALUES (?, ?, ?, ?, ?, 5)"),
                       {jText(id), jText(QStringLiteral("صنف %1").arg((i * 7919) % 100000)),
                        jText(QStringLiteral("Goods %1").arg(i)),
                        jText(goods ? QStringLiteral("item") : QStringLiteral("service")), jText(id + QStringLiteral("-1"))});
            if (!goods) continue;
            for (int u = 1; u <= 3; ++u) {
                // One unit at most in a good is a scale unit, so the number of scale units equals
                // the number of goods that have one: 2,000.
                const bool scale = u == 1 && i % 10 == 0;
                // Good 10 gets the barcode 620000000101 for its first unit and the PLU code 00002;
                // the codes run from 00001 to 02000. The other units store NULL for the code and
                // the scale unit.
                db.execute(QStringLiteral("INSERT INTO item_units (id, item, name, serialNo, qty, price, isScaleItem, "
                                          "pluCode, scaleUnit) VALUES (?, ?, 'Piece', ?, ?, 12.5, ?, ?, ?)"),
                           {jText(id + QStringLiteral("-%1").arg(u)), jText(id),
                            jText(QStringLiteral("62%1%2").arg(i, 9, 10, QLatin1Char('0')).arg(u)), u,
                            scale ? 1 : 0,
                            scale ? jText(QStringLiteral("%1").arg(i / 10 + 1, 5, 10, QLatin1Char('0'))) : Json(nullptr),
                            scale ? jText(QStringLiteral("kg")) : Json(nullptr)});
            }
        }
    });
}

void BM_ScaleGoodsLoad(benchmark::State& state)
{
    ItemCatalogueWriter& writer = scaleCatalogue().itemWriter();
    for (auto _ : state) {
        const std::vector<Item> goods = writer.scaleGoods();
        const QStringList codes = writer.storedPluCodes();
        // The last good must carry all three units, which shows that its plain units were loaded
        // beside the scale one.
        if (goods.size() != kScaleGoods / 10 || goods.back().units.size() != 3 || codes.size() != kScaleGoods / 10)
            throw std::runtime_error("unexpected goods");
        benchmark::DoNotOptimize(goods.data());
    }
}

void BM_RawScaleGoodsLoad(benchmark::State& state)
{
    sqlite3* db = scaleCatalogue().database().handle();
    // The unary plus keeps SQLite from using an index on type, so the goods are found through the
    // ids of the subquery.
    Statement items(db, "SELECT id, name, nameEn, type, unit, category FROM items WHERE id IN "
                        "(SELECT item FROM item_units WHERE isScaleItem = 1) AND +type = 'item' ORDER BY name ASC");
    Statement units(db, "SELECT * FROM item_units WHERE item IN (SELECT id FROM items WHERE id IN "
                        "(SELECT item FROM item_units WHERE isScaleItem = 1) AND +type = 'item') ORDER BY rowid");
    // CROSS JOIN makes SQLite keep the written order, units outside and items inside. A NULL code
    // fails the comparison, so plain units drop out.
    Statement codes(db, "SELECT u.pluCode FROM item_units u CROSS JOIN items i ON i.id = u.item "
                        "WHERE u.pluCode > '' AND i.type = 'item'");
    // The three reads run in turn within one iteration; 3 * 20,000 / 10 is the 6,000 units of the
    // 2,000 goods.
    for (auto _ : state)
        if (items.drain() != kScaleGoods / 10 || units.drain() != 3 * kScaleGoods / 10 || codes.drain() != kScaleGoods / 10)
            throw std::runtime_error("unexpected raw rows");
}

}  // namespace

BENCHMARK(BM_ScaleGoodsLoad)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RawScaleGoodsLoad)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv) { return korval::bench::runBenchmarks(argc, argv); }

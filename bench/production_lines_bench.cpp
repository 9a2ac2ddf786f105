// The production lines page's read over a shop of 20,000 items, 200 of them produced by
// bills of 10 lines: every production item with its current bill and what one unit
// costs as a run posts it (target: at most 50 ms at the median). Beside it the same rows
// read by bare SQLite statements: the production items, their units, their active
// bills, the bills' lines, and the materials' units.
#include "bench/bench_support.h"
#include "korval_pos/services/helpers/production/bom_helper.h"
#include "korval_pos/services/helpers/production/production_helper.h"

#include <QString>

namespace {

using namespace korval;
using namespace korval::bench;

// Items 0 to 199 are the produced ones and the other 19,800 are the pool the bills draw their
// materials from.
constexpr int kItems = 20'000;
constexpr int kProduced = 200;
constexpr int kLines = 10;

// Ids are derived from the index, so units, bills and lines can refer to one another without a
// lookup: item-00003 has the unit item-00003-u and the bill bom-item-00003.
void productionLinesBenchFill(DatabaseService& service)
{
    SqliteDatabase& db = service.database();
    for (int i = 0; i < kItems; ++i) {
        const QString id = QStringLiteral("item-%1").arg(i, 5, 10, QLatin1Char('0'));
        const bool produced = i < kProduced;
        Item item{.id = id, .name = QStringLiteral("صنف %1").arg(i), .unit = id + QStringLiteral("-u"), .qty = 100,
                  .isProductionItem = produced};
        db.insert(QStringLiteral("items"), item.toMap());
        // The purchase price runs from 1 to 2.5 in steps of 0.25 (i = 6 gives 2.5), so the
        // materials do not all cost the same.
        ItemUnit unit{.id = id + QStringLiteral("-u"), .item = id, .name = QStringLiteral("قطعة"), .serialNo = id,
                      .qty = 1, .price = 2, .purchasePrice = 1 + (i % 7) * 0.25};
        db.insert(QStringLiteral("item_units"), unit.toMap());
        if (!produced) continue;
        // The active flag is left at its default here. The baseline filters on isActive = 1, and
        // its row check would throw if these bills were not stored as active.
        BOM bom{.id = QStringLiteral("bom-") + id, .itemId = id, .estimatedLaborHours = 0.25, .overheadPerUnit = 0.5,
                .productionMode = QStringLiteral("manual")};
        db.insert(QStringLiteral("boms"), bom.toMap());
        for (int l = 0; l < kLines; ++l) {
            const QString material = QStringLiteral("item-%1").arg(kProduced + (i * kLines + l) * 7 % (kItems - kProduced), 5, 10,
                                                                    QLatin1Char('0'));
            BOMItem line{.id = QStringLiteral("%1-l%2").arg(*bom.id).arg(l), .bomId = *bom.id, .itemId = material,
                         .qty = 0.5 + l, .unitId = material + QStringLiteral("-u")};
            db.insert(QStringLiteral("bom_items"), line.toMap());
        }
    }
}

void BM_ProductionLinesPageRead(benchmark::State& state)
{
    DatabaseService& service = sharedStore(productionLinesBenchFill);
    for (auto _ : state) {
        const std::vector<ProductionLine> lines = service.bomHelper->findProductionLines();
        const std::vector<ProductionCost> costs = service.productionHelper->unitCosts(lines);
        // One cost is expected for each line; a short result would make the timing look better
        // than it is, so it stops the run.
        if (lines.size() != kProduced || costs.size() != lines.size()) throw std::runtime_error("not every line was read");
        benchmark::DoNotOptimize(costs.data());
    }
}

// --- the baseline ----------------------------------------------------------------------

void BM_ProductionLinesRawRead(benchmark::State& state)
{
    // The statements are built before the loop, so the timing covers reading their rows and not
    // setting them up.
    sqlite3* db = sharedStore(productionLinesBenchFill).database().handle();
    Statement items(db, "SELECT * FROM items WHERE isProductionItem = 1 ORDER BY name");
    Statement units(db, "SELECT u.* FROM item_units u JOIN items i ON i.id = u.item WHERE i.isProductionItem = 1");
    Statement boms(db, "SELECT b.* FROM boms b JOIN items i ON i.id = b.itemId WHERE i.isProductionItem = 1 AND b.isActive = 1");
    Statement lines(db, "SELECT l.* FROM bom_items l JOIN boms b ON b.id = l.bomId JOIN items i ON i.id = b.itemId"
                        " WHERE i.isProductionItem = 1 AND b.isActive = 1");
    // IN takes each material once, however many lines name it, and the join adds its unit.
    Statement materials(db, "SELECT m.*, u.* FROM items m JOIN item_units u ON u.item = m.id WHERE m.id IN (SELECT l.itemId FROM"
                            " bom_items l JOIN boms b ON b.id = l.bomId WHERE b.isActive = 1)");
    for (auto _ : state) {
        int rows = items.drain();
        rows += units.drain() + boms.drain() + lines.drain() + materials.drain();
        // This is a lower bound: 200 items, 200 units, 200 bills and 2,000 lines make 200 * 13 =
        // 2,600. The materials' rows come on top.
        if (rows < kProduced * (3 + kLines)) throw std::runtime_error("the raw read found too little");
        benchmark::DoNotOptimize(rows);
    }
}

BENCHMARK(BM_ProductionLinesPageRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProductionLinesRawRead)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runBenchmarks(argc, argv); }

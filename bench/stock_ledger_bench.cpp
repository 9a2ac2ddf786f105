// The stock ledger and the inventory audit over 20,000 items and 200,000 movements spread
// over two years (one in twenty counted in boxes of twelve through the box's unit id, as
// production records them). A page turn of the ledger with its count, unfiltered and with
// a direction and one month (target: 20 ms each at the median), and the audit of every
// item (target: 1 s), each beside bare SQLite statements that read the same rows.
#include "bench/bench_support.h"
#include "korval_pos/services/helpers/catalogue/stock_movement_helper.h"

#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

using namespace korval;
using korval::bench::Statement;

// Has to stay a multiple of 20 and no larger than kMovements, because BM_RawAudit expects exactly
// one itemUnit value per item. At 20,010, movement 0 would go to item-0-b but movement 20,010 to
// plain item-0, giving that item two groups.
constexpr int kItems = 20000;
constexpr int kMovements = 200000;

// The helper benchmarks and the raw ones both take their service from here, so each pair reads
// rows made by the same filler. They call it before their timing loops, which keeps the filling
// out of the measured time.
DatabaseService& shop()
{
    return korval::bench::sharedStore([](DatabaseService& service) {
        sqlite3* handle = service.database().handle();
        {
            Statement item(handle, "INSERT INTO items (id, name, nameEn, unit, qty) VALUES (?1, ?2, ?2, ?1 || '-p', ?3)");
            Statement unit(handle, "INSERT INTO item_units (id, item, name, qty) VALUES (?1 || '-b', ?1, 'Box', 12)");
            for (int i = 0; i < kItems; ++i) {
                const std::string id = "item-" + std::to_string(i);
                const std::string name = "Item " + std::to_string(i);
                // SQLITE_TRANSIENT makes SQLite copy the text, since id and name die at the end of
                // each pass.
                sqlite3_bind_text(item.stmt, 1, id.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(item.stmt, 2, name.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_double(item.stmt, 3, i % 3);
                item.run();
                sqlite3_bind_text(unit.stmt, 1, id.c_str(), -1, SQLITE_TRANSIENT);
                unit.run();
            }
            Statement move(handle,
                           "INSERT INTO stock_movements (id, itemUnit, type, quantity, reference, notes, user, createdAt)"
                           " VALUES (?1, ?2, ?3, ?4, ?5, NULL, 'u1', ?6)");
            for (int i = 0; i < kMovements; ++i) {
                // Two years, one movement about every five minutes, in time order.
                const int minutes = i * 5;
                // Movement 122,976 falls at minute 614,880, which is day 427: year 2025, day 62 of
                // that year, so month 3, day 1, at 00:00.
                const int day = minutes / (24 * 60);
                const int year = 2024 + day / 365;
                const int dayOfYear = day % 365;
                char at[32];
                // Months are 31-day blocks, and remainders 28 to 30 fold back to days 1 to 3, so
                // every date exists, February's included. Folded days repeat earlier timestamps,
                // which is why the raw page query also sorts by id.
                std::snprintf(at, sizeof at, "%04d-%02d-%02dT%02d:%02d:00.000", year, dayOfYear / 31 + 1,
                              dayOfYear % 31 % 28 + 1, minutes / 60 % 24, minutes % 60);
                char id[32];
                // Both parts are zero-padded to a fixed width, so sorting ids as text follows i.
                // The 24 characters and the terminator fit the buffer.
                std::snprintf(id, sizeof id, "%013llx%011d", 0x18000000000ULL + static_cast<unsigned long long>(i), i);
                // As 20 divides kItems, the same items are counted in boxes every time: item-0,
                // item-20, item-40 and so on, ten movements each. Movement 40 goes to item-40-b
                // with quantity 6, meaning six boxes of twelve.
                const std::string item = "item-" + std::to_string(i % kItems) + (i % 20 == 0 ? "-b" : "");
                const std::string reference = "Sale " + std::to_string(i);
                sqlite3_bind_text(move.stmt, 1, id, -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(move.stmt, 2, item.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(move.stmt, 3, i % 3 == 0 ? "IN" : "OUT", -1, SQLITE_STATIC);
                sqlite3_bind_double(move.stmt, 4, 1 + i % 7);
                sqlite3_bind_text(move.stmt, 5, reference.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(move.stmt, 6, at, -1, SQLITE_TRANSIENT);
                move.run();
            }
        }
    });
}

// Pages count from 1, matching the raw queries' offset of (page - 1) * 25.
StockLedgerQuery pageQuery(int page, bool inMarch)
{
    StockLedgerQuery query;
    query.list.pageSize = StockMovementHelper::kPageSize;
    query.list.page = page;
    if (inMarch) {
        query.direction = StockLedgerQuery::Direction::In;
        // Generated days stop at 28, so the whole of March's data lies within these bounds.
        query.list.days = DateRange{QDate(2025, 3, 1), QDate(2025, 3, 31)};
    }
    return query;
}

void BM_LedgerPage(benchmark::State& state)
{
    const StockMovementHelper& helper = *shop().stockMovementHelper;
    const StockLedgerQuery query = pageQuery(static_cast<int>(state.range(0)), false);
    for (auto _ : state) {
        const ListPage<StockMovement> page = helper.ledgerPage(query);
        // The literal 25 ties this check to kPageSize and to the raw queries' LIMIT; change them
        // together.
        if (page.rows.size() != 25 || page.total != kMovements) throw std::runtime_error("unexpected ledger page");
        benchmark::DoNotOptimize(page.rows.data());
    }
}

void BM_LedgerPageInOneMonth(benchmark::State& state)
{
    const StockMovementHelper& helper = *shop().stockMovementHelper;
    const StockLedgerQuery query = pageQuery(static_cast<int>(state.range(0)), true);
    for (auto _ : state) {
        const ListPage<StockMovement> page = helper.ledgerPage(query);
        // The lower bound of 1000 is what page 40 needs to be full (40 * 25). The filler gives
        // March 2025 31 blocks of 288 movements, 8,928 in all, a third of them IN: 2,976.
        if (page.rows.size() != 25 || page.total < 1000) throw std::runtime_error("unexpected ledger page");
        benchmark::DoNotOptimize(page.rows.data());
    }
}

void BM_Audit(benchmark::State& state)
{
    const StockMovementHelper& helper = *shop().stockMovementHelper;
    for (auto _ : state) {
        const auto rows = helper.auditStock();
        if (rows.size() != kItems) throw std::runtime_error("unexpected audit");
        benchmark::DoNotOptimize(rows.data());
    }
}

// --- the same reads with bare statements ---------------------------------------------

void BM_RawLedgerPage(benchmark::State& state)
{
    sqlite3* db = shop().database().handle();
    Statement page(db, "SELECT * FROM stock_movements ORDER BY createdAt DESC, id DESC LIMIT 25 OFFSET ?1");
    Statement count(db, "SELECT COUNT(*) FROM stock_movements");
    for (auto _ : state) {
        sqlite3_bind_int(page.stmt, 1, static_cast<int>(state.range(0) - 1) * 25);
        // COUNT(*) yields a single row, so this checks that the count ran, not its value.
        if (page.drain() != 25 || count.drain() != 1) throw std::runtime_error("unexpected raw page");
    }
}

void BM_RawLedgerPageInOneMonth(benchmark::State& state)
{
    sqlite3* db = shop().database().handle();
    // The half-open range compares createdAt as text, which works because the timestamps are
    // fixed-width with the largest unit first.
    Statement page(db, "SELECT * FROM stock_movements WHERE type = 'IN' AND createdAt >= '2025-03-01T00:00:00.000'"
                       " AND createdAt < '2025-04-01T00:00:00.000' ORDER BY createdAt DESC, id DESC LIMIT 25 OFFSET ?1");
    Statement count(db, "SELECT COUNT(*) FROM stock_movements WHERE type = 'IN' AND createdAt >= '2025-03-01T00:00:00.000'"
                        " AND createdAt < '2025-04-01T00:00:00.000'");
    for (auto _ : state) {
        sqlite3_bind_int(page.stmt, 1, static_cast<int>(state.range(0) - 1) * 25);
        if (page.drain() != 25 || count.drain() != 1) throw std::runtime_error("unexpected raw page");
    }
}

// The plain reading: the items, and the movements summed by their itemUnit value, with
// no unit factors and no matching.
void BM_RawAudit(benchmark::State& state)
{
    sqlite3* db = shop().database().handle();
    Statement items(db, "SELECT id, name, nameEn, qty FROM items ORDER BY name");
    Statement sums(db, "SELECT itemUnit, SUM(CASE WHEN type = 'IN' THEN quantity ELSE -quantity END)"
                       " FROM stock_movements GROUP BY itemUnit");
    for (auto _ : state) {
        // Both statements must return 20,000 rows: one per item, and one per itemUnit value, since
        // no item is recorded under both its own id and its box.
        if (items.drain() != kItems || sums.drain() != kItems) throw std::runtime_error("unexpected raw audit");
    }
}

}  // namespace

// Page 2, and a page in the middle of the year's movements.
BENCHMARK(BM_LedgerPage)->Arg(2)->Arg(4000)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
// Page 4000 skips 99,975 of the 200,000 rows, so its cost includes stepping over that offset; page
// 2 skips only 25.
BENCHMARK(BM_RawLedgerPage)->Arg(2)->Arg(4000)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
// Page 40 skips 975 matching rows and ends at the thousandth, well inside the month's 2,976.
BENCHMARK(BM_LedgerPageInOneMonth)->Arg(2)->Arg(40)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawLedgerPageInOneMonth)->Arg(2)->Arg(40)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
// Five repetitions reported as aggregates give the median that the targets are set against.
BENCHMARK(BM_Audit)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawAudit)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return korval::bench::runBenchmarks(argc, argv); }

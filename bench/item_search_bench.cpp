// The item search of the sell screen on a catalogue of 20,000 items (two units each), of
// which 11,111 match the first keystroke: the first 20 matches with their units (target
// under 10 ms), and all the matches with their units (the lines of 11,111 parents in
// one read), each beside the same reads with bare SQLite statements.
#include "bench/bench_support.h"
#include "korval_pos/services/helpers/catalogue/item_helper.h"

#include <stdexcept>
#include <vector>

namespace {

using namespace korval;
using korval::bench::Statement;

constexpr int kItems = 20000;
constexpr int kMatching = 11111;

DatabaseService& catalogue()
{
    return korval::bench::sharedStore([](DatabaseService& service) {
        SqliteDatabase& db = service.database();
        for (int i = 0; i < kItems; ++i) {
            const QString id = QStringLiteral("item-%1").arg(i);
            // 11,111 teas spread evenly among the other goods.
            const bool tea = (static_cast<long long>(i) + 1) * kMatching / kItems > static_cast<long long>(i) * kMatching / kItems;
            const QString name = tea ? QStringLiteral("Tea blend %1").arg(i) : QStringLiteral("Rice %1").arg(i);
            db.execute(QStringLiteral("INSERT INTO items (id, name, nameEn, unit, qty) VALUES (?, ?, ?, ?, 100)"),
                       {jText(id), jText(name), jText(name), jText(id + QStringLiteral("-p"))});
            db.execute(QStringLiteral("INSERT INTO item_units (id, item, name, serialNo, qty) VALUES (?, ?, 'Piece', ?, 1)"),
                       {jText(id + QStringLiteral("-p")), jText(id), jText(id + QStringLiteral("-sp"))});
            db.execute(QStringLiteral("INSERT INTO item_units (id, item, name, serialNo, qty) VALUES (?, ?, 'Box', ?, 12)"),
                       {jText(id + QStringLiteral("-b")), jText(id), jText(id + QStringLiteral("-sb"))});
        }
    });
}

void BM_SearchFirst20WithUnits(benchmark::State& state)
{
    ItemHelper& items = *catalogue().itemHelper;
    for (auto _ : state) {
        const auto found = items.searchItems(QStringLiteral("tea"), 20);
        if (found.size() != 20 || found.back().units.size() != 2) throw std::runtime_error("unexpected search result");
        benchmark::DoNotOptimize(found.data());
    }
}

void BM_LoadAllMatchesWithUnits(benchmark::State& state)
{
    ItemHelper& items = *catalogue().itemHelper;
    for (auto _ : state) {
        const auto found = items.findItems(Filter{"name LIKE ?", {jText(QStringLiteral("%tea%"))}});
        if (found.size() != kMatching) throw std::runtime_error("unexpected match count");
        benchmark::DoNotOptimize(found.data());
    }
}

// --- the same reads with bare statements ---------------------------------------------

void BM_RawFirst20WithUnits(benchmark::State& state)
{
    sqlite3* db = catalogue().database().handle();
    Statement items(db, "SELECT * FROM items WHERE name LIKE ?1 ESCAPE '\\' OR nameEn LIKE ?1 ESCAPE '\\' "
                        "ORDER BY rowid LIMIT 20");
    Statement units(db, "SELECT * FROM item_units WHERE item IN (SELECT id FROM items WHERE name LIKE ?1 ESCAPE '\\' "
                        "OR nameEn LIKE ?1 ESCAPE '\\' ORDER BY rowid LIMIT 20) ORDER BY rowid");
    for (auto _ : state) {
        sqlite3_bind_text(items.stmt, 1, "%tea%", -1, SQLITE_STATIC);
        sqlite3_bind_text(units.stmt, 1, "%tea%", -1, SQLITE_STATIC);
        if (items.drain() != 20 || units.drain() != 40) throw std::runtime_error("unexpected raw result");
    }
}

void BM_RawAllMatchesWithUnits(benchmark::State& state)
{
    sqlite3* db = catalogue().database().handle();
    Statement items(db, "SELECT * FROM items WHERE name LIKE '%tea%'");
    Statement units(db, "SELECT * FROM item_units WHERE item IN (SELECT id FROM items WHERE name LIKE '%tea%') "
                        "ORDER BY rowid");
    for (auto _ : state) {
        if (items.drain() != kMatching || units.drain() != 2 * kMatching)
            throw std::runtime_error("unexpected raw result");
    }
}

}  // namespace

BENCHMARK(BM_SearchFirst20WithUnits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawFirst20WithUnits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAllMatchesWithUnits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawAllMatchesWithUnits)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return korval::bench::runBenchmarks(argc, argv); }

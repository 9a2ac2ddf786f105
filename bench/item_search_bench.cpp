// The item search of the sell screen on catalogues of 2,000, 20,000 and 200,000 items
// (one to three units each): the first 20 matches with their units for what a cashier
// types, one letter ("t"), two ("te"), three ("tea") and a word ("lipton"), beside the
// same search done bare (raw_item_search.h), which stops reading once it has its 20.
// Also texts that no item holds, and every item whose English name holds "tea", with
// its units, read in one go (a list of all matches), beside the same bare reads.
//
// A text of six characters or more is first looked for by its first and last three
// characters together (one short read of the index that stops at the first item holding
// both); only when one does is the whole phrase matched. Measured at 200,000 items on a
// freshly built shop, pinned to two cores (taskset -c 6,7), medians of 5 interleaved
// repetitions, load 5-7 (wall two to three times CPU on the shared cores; CPU in
// brackets): "tea milk" 1.28 ms (0.64) against bare 4.33 (1.99); "lipton 250g", whose
// ends many items hold together, 11.1 ms (5.29) against bare 12.0 (4.24): the whole
// phrase is matched as before. The shop's index has 15 segments (more after the edit
// benchmark); merged into one ('optimize'), the phrase alone takes 0.7 ms instead of
// 2.8 ("tea milk") and 1.4 instead of 6 ("lipton 250g") in the sqlite3 shell.
// Again 2026-12-18 at 200,000 items (taskset -c 6,7 shared with other developers'
// compilers, medians of 5 interleaved, load 6.8 to 7.2), ms: "t" 0.247 against bare
// 0.113, "te" 0.318 / 0.129, "tea" 0.256 / 0.127, "lipton" 0.306 / 0.182 (1.7 to 2.5x:
// the bare steps the same rows without making records of them, about 0.15 ms for twenty
// items and their units); misses "q" and "xq" 0.006 / 47.6 and 49.5, "zzz" 0.029 / 0.042,
// "tea milk" 0.531 / 1.20, "lipton 250g" 2.40 / 2.88; the first miss after an edit 109
// (the pieces gathered again); every match of "tea" with units 129 / 104.
#include "bench/bench_support.h"
#include "bench/raw_item_search.h"
#include "bench/shop_files.h"
#include "korval_pos/services/helpers/catalogue/item_helper.h"

#include <map>
#include <stdexcept>
#include <vector>

namespace {

using namespace korval;
using korval::bench::RawItemSearch;
using korval::bench::Statement;

const char* const kTyped[] = {"t", "te", "tea", "lipton"};

DatabaseService& catalogue(long long items)
{
    static auto* services = new std::map<long long, std::unique_ptr<DatabaseService>>;
    auto& service = (*services)[items];
    if (!service) service = DatabaseService::openAt(bench::catalogueShop(items));
    return *service;
}

// The application and the bare search find the same items, in the same order.
void expectSameItems(DatabaseService& service, const QString& text)
{
    const std::vector<Item> found = service.itemHelper->searchItems(text, 20);
    RawItemSearch raw(service.database().handle());
    if (raw.search(text) != static_cast<int>(found.size()) || found.size() != 20)
        throw std::runtime_error("the searches find different numbers of items");
    Statement id(service.database().handle(), "SELECT id FROM items WHERE rowid = ?");
    int units = 0;
    for (std::size_t i = 0; i < found.size(); ++i) {
        sqlite3_bind_int64(id.stmt, 1, raw.rows[i]);
        sqlite3_step(id.stmt);
        const QString rawId = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(id.stmt, 0)));
        sqlite3_reset(id.stmt);
        if (found[i].id != rawId) throw std::runtime_error("the searches find different items");
        units += static_cast<int>(found[i].units.size());
    }
    if (units != raw.unitsRead) throw std::runtime_error("the searches read different units");
}

void BM_SearchFirst20(benchmark::State& state)
{
    DatabaseService& service = catalogue(state.range(0));
    const QString text = QString::fromUtf8(kTyped[state.range(1)]);
    expectSameItems(service, text);
    ItemHelper& items = *service.itemHelper;
    for (auto _ : state) {
        const auto found = items.searchItems(text, 20);
        if (found.size() != 20 || found.back().units.empty()) throw std::runtime_error("unexpected search result");
        benchmark::DoNotOptimize(found.data());
    }
}

void BM_RawSearchFirst20(benchmark::State& state)
{
    RawItemSearch raw(catalogue(state.range(0)).database().handle());
    const QString text = QString::fromUtf8(kTyped[state.range(1)]);
    for (auto _ : state)
        if (raw.search(text) != 20) throw std::runtime_error("unexpected raw result");
}

// What no item holds: one letter, two, three, two words (every one of whose trigrams
// many items hold) and two words that many items hold both of, apart ("Lipton Tea
// 250g"). A short text that matches nothing no longer reads every item's text, nor does
// a long one whose two ends no item holds together; the bare search still does.
const char* const kMissed[] = {"q", "xq", "zzz", "tea milk", "lipton 250g"};

void BM_SearchMissing(benchmark::State& state)
{
    DatabaseService& service = catalogue(state.range(0));
    const QString text = QString::fromUtf8(kMissed[state.range(1)]);
    RawItemSearch raw(service.database().handle());
    if (raw.search(text) != 0 || !service.itemHelper->searchItems(text, 20).empty())
        throw std::runtime_error("a missing text was found");
    ItemHelper& items = *service.itemHelper;
    for (auto _ : state) benchmark::DoNotOptimize(items.searchItems(text, 20).size());
}

// The first such search after the catalogue changed: the pieces are gathered again.
void BM_SearchMissingAfterAnEdit(benchmark::State& state)
{
    DatabaseService& service = catalogue(state.range(0));
    ItemHelper& items = *service.itemHelper;
    static int edit = 0;  // a new name each time, over every repetition
    for (auto _ : state) {
        state.PauseTiming();
        service.database().execute(QStringLiteral("UPDATE items SET nameEn = ? WHERE rowid = 1"),
                                   {jText(QStringLiteral("Almarai Milk 250g edit %1").arg(++edit))});
        state.ResumeTiming();
        if (!items.searchItems(QStringLiteral("xq"), 20).empty()) throw std::runtime_error("a missing text was found");
    }
}

void BM_RawSearchMissing(benchmark::State& state)
{
    RawItemSearch raw(catalogue(state.range(0)).database().handle());
    const QString text = QString::fromUtf8(kMissed[state.range(1)]);
    for (auto _ : state)
        if (raw.search(text) != 0) throw std::runtime_error("unexpected raw result");
}

// Every item whose English name holds "tea", with its units.
void BM_LoadAllMatchesWithUnits(benchmark::State& state)
{
    ItemHelper& items = *catalogue(state.range(0)).itemHelper;
    std::size_t count = 0;
    for (auto _ : state) {
        const auto found = items.findItems(Filter{"nameEn LIKE ?", {jText(QStringLiteral("%tea%"))}});
        if (found.empty()) throw std::runtime_error("no match");
        count = found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["matches"] = static_cast<double>(count);
}

void BM_RawAllMatchesWithUnits(benchmark::State& state)
{
    sqlite3* db = catalogue(state.range(0)).database().handle();
    Statement items(db, "SELECT * FROM items WHERE nameEn LIKE '%tea%'");
    Statement units(db, "SELECT * FROM item_units WHERE item IN (SELECT id FROM items WHERE nameEn LIKE '%tea%') "
                        "ORDER BY rowid");
    for (auto _ : state)
        if (items.drain() == 0 || units.drain() == 0) throw std::runtime_error("unexpected raw result");
}

void typed(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"items", "typed"})->ArgsProduct({{2'000, 20'000, 200'000}, {0, 1, 2, 3}})
        ->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->MinTime(0.05);
}

void missed(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"items", "typed"})->ArgsProduct({{2'000, 20'000, 200'000}, {0, 1, 2, 3, 4}})
        ->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->MinTime(0.05);
}

void sizes(benchmark::internal::Benchmark* b)
{
    b->ArgName("items")->Arg(2'000)->Arg(20'000)->Arg(200'000)->Unit(benchmark::kMillisecond)->Repetitions(5)
        ->ReportAggregatesOnly(true)->MinTime(0.05);
}

}  // namespace

BENCHMARK(BM_SearchFirst20)->Apply(typed);
BENCHMARK(BM_RawSearchFirst20)->Apply(typed);
BENCHMARK(BM_SearchMissing)->Apply(missed);
BENCHMARK(BM_RawSearchMissing)->Apply(missed);
BENCHMARK(BM_SearchMissingAfterAnEdit)->Apply(sizes);
BENCHMARK(BM_LoadAllMatchesWithUnits)->Apply(sizes);
BENCHMARK(BM_RawAllMatchesWithUnits)->Apply(sizes);

int main(int argc, char** argv) { return korval::bench::runBenchmarks(argc, argv); }

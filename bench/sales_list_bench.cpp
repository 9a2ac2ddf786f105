// The sales list and the shifts list of shops of 100,000 and of a million sales (1 to 5
// lines each, a minute apart, four cashiers, 5,000 customers). A page turn (the page of
// 12 newest first, their lines, the count of all): page 1 and the middle page; searches
// held by 0.22 %, 2.2 % and 22 % of the sales ("Customer 123", "Customer 12",
// "Customer 1"); one type in one month; a page of shifts. Each beside bare SQLite
// statements that read the same rows with the same conditions (the page, its lines by
// the page's ids, the count, which for the whole list is the one kept by triggers; a
// search narrowed by the search index as the list narrows it), and the count alone,
// which a search or a type still pays on every page turn.
#include "bench/bench_support.h"
#include "bench/shop_files.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/services/helpers/sales/session_helper.h"

#include <map>
#include <stdexcept>
#include <string>

namespace {

using namespace korval;
using korval::bench::Statement;

constexpr int kPage = 12;
const char* const kSearches[] = {"Customer 123", "Customer 12", "Customer 1"};

DatabaseService& shop(long long sales)
{
    static auto* services = new std::map<long long, std::unique_ptr<DatabaseService>>;
    auto& service = (*services)[sales];
    if (!service) service = DatabaseService::openAt(bench::salesShop(sales));
    return *service;
}

int middlePage(long long sales) { return static_cast<int>(sales / kPage / 2); }

// What a page of the list shows: 12 sales with their 1 to 5 lines, and the count.
void expectPage(const ListPage<Sell>& page, long long minTotal)
{
    if (page.rows.size() != kPage || page.total < minTotal || page.rows.front().items.empty() ||
        page.rows.front().items.size() > 5)
        throw std::runtime_error("unexpected sales page");
}

void runList(benchmark::State& state, const SalesHelper::ListRequest& r, long long minTotal)
{
    const SalesHelper& helper = *shop(state.range(0)).salesHelper;
    long long total = 0;
    for (auto _ : state) {
        const ListPage<Sell> page = helper.listSales(r);
        expectPage(page, minTotal);
        total = page.total;
        benchmark::DoNotOptimize(page.rows.data());
    }
    state.counters["matches"] = static_cast<double>(total);
}

SalesHelper::ListRequest pageRequest(int page)
{
    SalesHelper::ListRequest r;
    r.list.page = page;
    return r;
}

void BM_SalesPage1(benchmark::State& state) { runList(state, pageRequest(1), state.range(0)); }
void BM_SalesMiddlePage(benchmark::State& state) { runList(state, pageRequest(middlePage(state.range(0))), state.range(0)); }

void BM_SalesSearch(benchmark::State& state)
{
    SalesHelper::ListRequest r;
    r.list.text = QString::fromUtf8(kSearches[state.range(1)]);
    runList(state, r, kPage);
}

void BM_SalesTypeAndMonth(benchmark::State& state)
{
    SalesHelper::ListRequest r;
    r.type = QStringLiteral("E-Payment");
    r.list.days = DateRange{QDate(2025, 5, 1), QDate(2025, 5, 31)};
    runList(state, r, 100);
}

void BM_ShiftsPage(benchmark::State& state)
{
    const SessionHelper& helper = *shop(state.range(0)).sessionHelper;
    ListQuery query;
    query.page = 2;
    for (auto _ : state) {
        const ListPage<Session> page = helper.listSessions(query);
        if (page.rows.size() != kPage || page.total < kPage * 2) throw std::runtime_error("unexpected shifts page");
        benchmark::DoNotOptimize(page.rows.data());
    }
}

// --- the same reads with bare statements ---------------------------------------------

// The page, its lines read by the page's ids, and the count (counted, or as kept).
struct RawList {
    RawList(sqlite3* db, const std::string& where, const std::vector<Json>& args, int offset, bool keptCount = false)
        : page(db, "SELECT * FROM sales WHERE " + where + " ORDER BY id DESC LIMIT 12 OFFSET " + std::to_string(offset)),
          lines(db, "SELECT * FROM sales_items WHERE invoiceId IN (" + bench::placeholders(kPage) + ") ORDER BY rowid"),
          count(db, keptCount ? "SELECT n FROM sales_listed_count" : "SELECT COUNT(*) FROM sales WHERE " + where),
          id(page.column("id"))
    {
        for (std::size_t i = 0; i < args.size(); ++i) {
            page.bind(static_cast<int>(i + 1), args[i]);
            if (!keptCount) count.bind(static_cast<int>(i + 1), args[i]);
        }
    }
    // The rows of the page and of their lines.
    std::pair<int, int> read()
    {
        const std::vector<std::string> ids = page.drainKeeping(id);
        lines.bindAll(ids, kPage);
        return {int(ids.size()), lines.drain()};
    }
    Statement page, lines, count;
    int id;
};

const std::string kListed = "status IS NOT 'open'";

void rawPage(benchmark::State& state, const std::string& where, const std::vector<Json>& args, int offset,
             Statement* before = nullptr, bool keptCount = false)
{
    RawList raw(shop(state.range(0)).database().handle(), where, args, offset, keptCount);
    for (auto _ : state) {
        if (before) before->drain();
        const auto [rows, lines] = raw.read();
        if (rows != kPage || lines < kPage || raw.count.drain() != 1) throw std::runtime_error("unexpected raw page");
    }
}

// The count alone.
void rawCount(benchmark::State& state, const std::string& where, const std::vector<Json>& args, Statement* before = nullptr)
{
    RawList raw(shop(state.range(0)).database().handle(), where, args, 0);
    for (auto _ : state) {
        if (before) before->drain();
        if (raw.count.drain() != 1) throw std::runtime_error("no count");
    }
}

const std::string kSearched = kListed + " AND (invoiceNo LIKE ?1 ESCAPE '\\' OR customerName LIKE ?1 ESCAPE '\\' "
                                        "OR userName LIKE ?1 ESCAPE '\\')";

// A search as the list makes it: the search index narrows the sales to those holding the
// text unless 5,000 or more do (a question asked on each search), the LIKE conditions
// keep exactly what matches.
struct RawSearch {
    RawSearch(sqlite3* db, int search)
        : common(db, "SELECT COUNT(*) FROM (SELECT rowid FROM sales_search WHERE sales_search MATCH ?1 LIMIT 5000)")
    {
        const Json phrase(std::string("\"") + kSearches[search] + "\"");
        args = {Json(std::string("%") + kSearches[search] + "%")};
        common.bind(1, phrase);
        sqlite3_step(common.stmt);
        const bool narrowed = sqlite3_column_int(common.stmt, 0) < 5000;
        sqlite3_reset(common.stmt);
        where = kSearched;
        if (narrowed) {
            where += " AND rowid IN (SELECT rowid FROM sales_search WHERE sales_search MATCH ?2)";
            args.push_back(phrase);
        }
    }
    Statement common;
    std::string where;
    std::vector<Json> args;
};

const std::string kTypeAndMonth = kListed + " AND type = 'E-Payment' AND createdAt >= ?1 AND createdAt < ?2";
std::vector<Json> mayBounds()
{
    const DateBounds b = dateBounds(DateRange{QDate(2025, 5, 1), QDate(2025, 5, 31)});
    return {jText(b.from.toIso()), jText(b.before.toIso())};
}

// The whole list's number is kept by triggers, as the list reads it.
void BM_RawSalesPage1(benchmark::State& state) { rawPage(state, kListed, {}, 0, nullptr, true); }
void BM_RawSalesMiddlePage(benchmark::State& state)
{
    rawPage(state, kListed, {}, (middlePage(state.range(0)) - 1) * kPage, nullptr, true);
}
void BM_RawSalesCount(benchmark::State& state) { rawCount(state, kListed, {}); }
void BM_RawSalesSearch(benchmark::State& state)
{
    RawSearch search(shop(state.range(0)).database().handle(), int(state.range(1)));
    rawPage(state, search.where, search.args, 0, &search.common);
}
void BM_RawSalesSearchCount(benchmark::State& state)
{
    RawSearch search(shop(state.range(0)).database().handle(), int(state.range(1)));
    rawCount(state, search.where, search.args, &search.common);
}
void BM_RawSalesTypeAndMonth(benchmark::State& state) { rawPage(state, kTypeAndMonth, mayBounds(), 0); }

void BM_RawShiftsPage(benchmark::State& state)
{
    sqlite3* db = shop(state.range(0)).database().handle();
    Statement page(db, "SELECT * FROM sessions ORDER BY id DESC LIMIT 12 OFFSET 12");
    Statement count(db, "SELECT COUNT(*) FROM sessions");
    for (auto _ : state) {
        if (page.drain() != kPage || count.drain() != 1) throw std::runtime_error("unexpected raw shifts page");
    }
}

void sizes(benchmark::internal::Benchmark* b)
{
    b->ArgName("sales")->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Repetitions(5)
        ->ReportAggregatesOnly(true)->MinTime(0.1);
}

void searches(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"sales", "search"})->ArgsProduct({{100'000, 1'000'000}, {0, 1, 2}})->Unit(benchmark::kMillisecond)
        ->Repetitions(5)->ReportAggregatesOnly(true)->MinTime(0.1);
}

}  // namespace

BENCHMARK(BM_SalesPage1)->Apply(sizes);
BENCHMARK(BM_RawSalesPage1)->Apply(sizes);
BENCHMARK(BM_SalesMiddlePage)->Apply(sizes);
BENCHMARK(BM_RawSalesMiddlePage)->Apply(sizes);
BENCHMARK(BM_RawSalesCount)->Apply(sizes);
BENCHMARK(BM_SalesSearch)->Apply(searches);
BENCHMARK(BM_RawSalesSearch)->Apply(searches);
BENCHMARK(BM_RawSalesSearchCount)->Apply(searches);
BENCHMARK(BM_SalesTypeAndMonth)->Apply(sizes);
BENCHMARK(BM_RawSalesTypeAndMonth)->Apply(sizes);
BENCHMARK(BM_ShiftsPage)->Apply(sizes);
BENCHMARK(BM_RawShiftsPage)->Apply(sizes);

int main(int argc, char** argv) { return korval::bench::runBenchmarks(argc, argv); }

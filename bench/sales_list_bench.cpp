// The sales list and the shifts list of shops of 100,000 and of a million sales (1 to 5
// lines each, a minute apart, four cashiers, 5,000 customers). A page turn (the page of
// 12 newest first, their lines, the count of all): page 1; pages turned one by one in
// the middle of the list, newest first and by amount (each starting after the last row
// of the page before); a jump from page 1 of another sort straight to the middle page,
// newest first and by amount;
// searches held by 0.22 %, 2.2 % and 22 % of the sales ("Customer 123", "Customer 12",
// "Customer 1"); one type in one month; a page of shifts. Each beside bare SQLite
// statements that read the same rows with the same conditions (the page, its lines by
// the page's ids, the count: for the whole list the one kept by triggers, for a search
// or a type one that stops past 10,000; a search narrowed by the search index as the
// list narrows it), and the uncapped count alone, which a search or a type paid on every
// page turn before.
//
// The jump to the middle page starts at the nearest of the marks the triggers keep
// along the list's two orders (about every 1,000 documents, each with its block's
// number of documents), so it reads a thousand marks and skips at most 2,000 index
// entries; the bare jump counts half the list along its index. Measured pinned to two
// cores (taskset -c 6,7), medians of 5 interleaved repetitions, load 7-9 (wall times are
// about twice the CPU times on the shared cores; CPU in brackets):
//   jump to the middle, 1M sales:  newest first 3.56 ms (1.53) against bare 77.1 (38.0);
//                                  by amount    4.86 ms (2.12) against bare 78.4 (39.7)
//   jump to the middle, 100k:      newest first 2.88 ms (1.34) against bare 9.75 (4.82);
//                                  by amount    3.42 ms (1.47) against bare 11.5 (5.72)
//   page turns deep in 1M:         newest first 0.91 ms (0.45), by amount 2.14 ms (1.01);
//                                  bare 0.52 (0.20) and 0.56 (0.28)
// A sale's posting beside the same rows written bare (sale_posting_bench, both through the
// marks' triggers): 0.99x wall and 1.16x CPU at 100k sales, 1.01x and 1.12x at 1M.
// The list typed into (BM_SalesListTyping, "Customer 1234" at 150 ms a key into the sales
// list's own search field in the main window, offscreen) beside the same page and count
// read bare on the calling thread (BM_RawSalesListTyped). 2026-12-18, taskset -c 4,5, two
// runs (load 31 to 38, then 37 to 35), medians of 3 runs of 5 each: last key to the answer
// 6.7 / 8.9 ms at 100k (bare 1.6 / 4.6), 18.2 / 18.2 ms at 1M (bare 7.4 / 3.7); longest UI
// gap 404 / 259 ms at 100k and 293 / 186 ms at 1M, where the heartbeat alone had 212 / 199
// and 370 / 81 ms; a key's own events at most 4.4 ms.
#include "bench/bench_support.h"
#include "bench/shop_files.h"
#include "korval_pos/main_window.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/providers/app_startup.h"
#include "korval_pos/providers/update_checker.h"
#include "korval_pos/screens/sales/sales_screen.h"
#include "korval_pos/services/cloud_status.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/services/helpers/sales/session_helper.h"
#include "korval_pos/services/lan/primary_server_service.h"
#include "korval_pos/widgets/fields/app_search_field.h"
#include "korval_pos/widgets/shell/navigator.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/utils/local_shared.h"

#include <QApplication>
#include <QLineEdit>
#include <QWindow>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>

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

const SortChoice kDeepSorts[] = {SortChoice::NewestFirst, SortChoice::AmountDesc};

// Pages turned one by one from the middle of the list on; the jump there is not timed.
void BM_SalesDeepPageTurns(benchmark::State& state)
{
    const SalesHelper& helper = *shop(state.range(0)).salesHelper;
    SalesHelper::ListRequest r = pageRequest(middlePage(state.range(0)));
    r.list.sort = kDeepSorts[state.range(1)];
    expectPage(helper.listSales(r), state.range(0));
    for (auto _ : state) {
        ++r.list.page;
        const ListPage<Sell> page = helper.listSales(r);
        expectPage(page, state.range(0));
        benchmark::DoNotOptimize(page.rows.data());
    }
}

// Page 1 of the oldest first, then the middle page of the newest first or of the highest
// amount first: no page near it is known, so the middle page starts at the nearest of the
// marks kept along the list's order.
SalesHelper::ListRequest middleRequest(benchmark::State& state)
{
    SalesHelper::ListRequest middle = pageRequest(middlePage(state.range(0)));
    middle.list.sort = kDeepSorts[state.range(1)];
    return middle;
}

void BM_SalesJumpToMiddle(benchmark::State& state)
{
    const SalesHelper& helper = *shop(state.range(0)).salesHelper;
    SalesHelper::ListRequest oldest = pageRequest(1);
    oldest.list.sort = SortChoice::OldestFirst;
    const SalesHelper::ListRequest middle = middleRequest(state);
    for (auto _ : state) {
        expectPage(helper.listSales(oldest), state.range(0));
        const ListPage<Sell> page = helper.listSales(middle);
        expectPage(page, state.range(0));
        benchmark::DoNotOptimize(page.rows.data());
    }
}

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

// How a page's count is made: as kept, counted whole, or counted up to 10,001.
enum class Count { Kept, Whole, Capped };

std::string countSql(Count kind, const std::string& where, const std::string& from)
{
    switch (kind) {
    case Count::Kept: return "SELECT n FROM sales_listed_count";
    case Count::Whole: return "SELECT COUNT(*) FROM sales WHERE " + where;
    case Count::Capped: break;
    }
    return "SELECT COUNT(*) FROM (SELECT 1 FROM " + from + " WHERE " + where + " LIMIT 10001)";
}

void bindAll(Statement& statement, const std::vector<Json>& args)
{
    for (std::size_t i = 0; i < args.size(); ++i) statement.bind(static_cast<int>(i + 1), args[i]);
}

// The page, its lines read by the page's ids, and the count. `order` and `where` may
// start the page after a row (its key bound after the condition's own values).
struct RawList {
    RawList(sqlite3* db, const std::string& where, const std::vector<Json>& args, int offset, Count kind,
            const std::string& countWhere = {}, const std::vector<Json>& countArgs = {},
            const std::string& order = "id DESC", const std::string& countFrom = "sales")
        : page(db, "SELECT * FROM sales WHERE " + where + " ORDER BY " + order + " LIMIT 12 OFFSET " + std::to_string(offset)),
          lines(db, "SELECT * FROM sales_items WHERE invoiceId IN (" + bench::placeholders(kPage) + ") ORDER BY rowid"),
          count(db, countSql(kind, countWhere.empty() ? where : countWhere, countFrom)),
          id(page.column("id"))
    {
        bindAll(page, args);
        if (kind != Count::Kept) bindAll(count, countWhere.empty() ? args : countArgs);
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

void rawPage(benchmark::State& state, RawList& raw, Statement* before = nullptr)
{
    for (auto _ : state) {
        if (before) before->drain();
        const auto [rows, lines] = raw.read();
        if (rows != kPage || lines < kPage || raw.count.drain() != 1) throw std::runtime_error("unexpected raw page");
    }
}

const std::string kSearched = kListed + " AND (invoiceNo LIKE ?1 ESCAPE '\\' OR customerName LIKE ?1 ESCAPE '\\' "
                                        "OR userName LIKE ?1 ESCAPE '\\')";

// A search as the list made it before it weighed the text's triples: the search index
// gives the rows of the sales holding the whole text as a phrase unless 5,000 or more do,
// and the page and the count take them from there; the LIKE conditions keep exactly what
// matches. Its whole count is what every page turn of a search paid before that.
struct RawSearch {
    RawSearch(sqlite3* db, int search)
        : holders(db, "SELECT COUNT(*), json_group_array(rowid) FROM "
                      "(SELECT rowid FROM sales_search WHERE sales_search MATCH ?1 LIMIT 5000)")
    {
        phrase = Json(std::string("\"") + kSearches[search] + "\"");
        args = {Json(std::string("%") + kSearches[search] + "%")};
        holders.bind(1, phrase);
        sqlite3_step(holders.stmt);
        const bool narrowed = sqlite3_column_int(holders.stmt, 0) < 5000;
        const std::string rows = reinterpret_cast<const char*>(sqlite3_column_text(holders.stmt, 1));
        sqlite3_reset(holders.stmt);
        where = kSearched;
        if (narrowed) {
            where += " AND rowid IN (SELECT value FROM json_each(?2))";
            args.push_back(Json(rows));
            countArgs = args;
        } else {
            countFrom = "(SELECT rowid AS hit FROM sales_search WHERE sales_search MATCH ?2) CROSS JOIN sales ON sales.rowid = hit";
            countArgs = {args[0], phrase};
        }
    }
    Statement holders;
    std::string where;
    std::vector<Json> args;
    Json phrase;
    std::string countFrom = "sales";
    std::vector<Json> countArgs;
};

const std::string kLikes = "(invoiceNo LIKE ?1 ESCAPE '\\' OR customerName LIKE ?1 ESCAPE '\\' OR userName LIKE ?1 ESCAPE '\\')";

// A search as the list makes it now: each letter triple of the text weighed by its
// holders among the stored text of the newest 256 documents, the rarest one (two when
// the second narrows) standing for the text in the search index; their holders read
// when fewer than 5,000 and kept when the LIKE conditions match them in the index's copy
// of the searched columns, and the page taken from them (walking the id order when many
// of the list hold it); else the page found walking the id order and the count made in
// that copy up to 10,001. Open orders are counted apart and taken off. Page 1 read again
// starts at its first row, as the list's remembered keys start it.
struct RawTripleSearch {
    RawTripleSearch(sqlite3* db, const std::string& searched)
        : like(Json("%" + searched + "%")),
          newest(db, "SELECT saleRow, invoiceNo, customerName, userName FROM sales_search_text "
                     "ORDER BY saleRow DESC LIMIT 256"),
          holders(db, "SELECT COUNT(*), json_group_array(rowid) FROM "
                      "(SELECT rowid FROM sales_search WHERE sales_search MATCH ?1 LIMIT 5000)"),
          listed(db, "SELECT n FROM sales_listed_count"),
          open(db, "SELECT COUNT(*) FROM sales WHERE status = 'open' AND " + kLikes),
          kept(db, "SELECT COUNT(*), json_group_array(saleRow) FROM sales_search_text WHERE saleRow IN "
                   "(SELECT value FROM json_each(?2)) AND " + kLikes),
          countCandidates(db, "SELECT COUNT(*) FROM (SELECT 1 FROM (SELECT rowid AS hit FROM sales_search WHERE "
                              "sales_search MATCH ?2) CROSS JOIN sales_search_text ON saleRow = hit WHERE " + kLikes +
                              " LIMIT ?3)"),
          pageHolders(db, "SELECT * FROM sales WHERE " + kListed + " AND rowid IN (SELECT value FROM json_each(?2)) AND " +
                              kLikes + " AND id <= ?3 ORDER BY id DESC LIMIT 12"),
          walkHolders(db, "SELECT * FROM sales WHERE " + kListed + " AND +rowid IN (SELECT value FROM json_each(?2)) AND " +
                              kLikes + " AND id <= ?3 ORDER BY id DESC LIMIT 12"),
          pageAll(db, "SELECT * FROM sales WHERE " + kListed + " AND " + kLikes + " AND id <= ?3 ORDER BY id DESC LIMIT 12"),
          lines(db, "SELECT * FROM sales_items WHERE invoiceId IN (" + bench::placeholders(kPage) + ") ORDER BY rowid")
    {
        const std::string text = lower(searched);
        for (std::size_t i = 0; i + 3 <= text.size(); ++i)
            if (std::find(triples.begin(), triples.end(), text.substr(i, 3)) == triples.end())
                triples.push_back(text.substr(i, 3));
    }
    static std::string lower(std::string text)
    {
        for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
        return text;
    }
    long long single(Statement& statement)
    {
        if (sqlite3_step(statement.stmt) != SQLITE_ROW) throw std::runtime_error("no row");
        const long long n = sqlite3_column_int64(statement.stmt, 0);
        sqlite3_reset(statement.stmt);
        return n;
    }
    // The page's rows and lines, and the count.
    std::tuple<int, int, long long> run()
    {
        std::vector<long long> held(triples.size());
        std::vector<unsigned> holds;
        long long last = 0;
        while (sqlite3_step(newest.stmt) == SQLITE_ROW) {
            if (!last) last = sqlite3_column_int64(newest.stmt, 0);
            std::string columns[3];
            for (int c = 0; c < 3; ++c)
                if (const unsigned char* text = sqlite3_column_text(newest.stmt, c + 1))
                    columns[c] = lower(reinterpret_cast<const char*>(text));
            unsigned bits = 0;
            for (std::size_t k = 0; k < triples.size(); ++k)
                if (std::any_of(columns, columns + 3,
                                [&](const std::string& c) { return c.find(triples[k]) != std::string::npos; })) {
                    ++held[k];
                    bits |= 1u << k;
                }
            holds.push_back(bits);
        }
        sqlite3_reset(newest.stmt);
        std::vector<std::size_t> order;
        for (std::size_t k = triples.size(); k-- > 0;) order.push_back(k);
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return held[a] < held[b]; });
        const bool narrows = held[order[1]] * 8 <= 256 || (held[order[0]] > 0 && held[order[1]] * 2 <= 256);
        const unsigned wanted = (1u << order[0]) | (narrows ? 1u << order[1] : 0u);
        const long long heldBoth = std::count_if(holds.begin(), holds.end(), [&](unsigned b) { return (b & wanted) == wanted; });
        const auto phrase = [&](std::size_t k) { return "\"" + triples[k] + "\""; };
        const std::string query = narrows ? phrase(order[0]) + " AND " + phrase(order[1]) : phrase(order[0]);
        const bool many = heldBoth * last >= 20LL * 5000 * 256;

        std::optional<std::string> rows;
        if (!many) {
            holders.bind(1, Json(query));
            sqlite3_step(holders.stmt);
            if (sqlite3_column_int(holders.stmt, 0) < 5000)
                rows = reinterpret_cast<const char*>(sqlite3_column_text(holders.stmt, 1));
            sqlite3_reset(holders.stmt);
        }
        open.bind(1, like);
        const long long opened = single(open);
        long long total = 0;
        if (rows) {
            // Only the holders the LIKE conditions keep.
            kept.bind(1, like);
            kept.bind(2, Json(*rows));
            sqlite3_step(kept.stmt);
            total = sqlite3_column_int64(kept.stmt, 0) - opened;
            rows = reinterpret_cast<const char*>(sqlite3_column_text(kept.stmt, 1));
            sqlite3_reset(kept.stmt);
        } else {
            countCandidates.bind(1, like);
            countCandidates.bind(2, Json(query));
            countCandidates.bind(3, Json(10001 + opened));
            total = single(countCandidates) - opened;
        }

        Statement* page = &pageAll;
        if (rows) page = total * total >= 4 * single(listed) ? &walkHolders : &pageHolders;
        page->bind(1, like);
        if (rows) page->bind(2, Json(*rows));
        page->bind(3, Json(firstId));
        const std::vector<std::string> ids = page->drainKeeping(page->column("id"));
        if (!ids.empty()) firstId = ids.front();
        lines.bindAll(ids, kPage);
        return {int(ids.size()), lines.drain(), total};
    }
    Json like;
    std::vector<std::string> triples;
    // The first row of the page read before: the list starts the same page there again.
    std::string firstId = "~";
    Statement newest, holders, listed, open, kept, countCandidates, pageHolders, walkHolders, pageAll, lines;
};

const std::string kTypeAndMonth = kListed + " AND type = 'E-Payment' AND createdAt >= ?1 AND createdAt < ?2";
std::vector<Json> mayBounds()
{
    const DateBounds b = dateBounds(DateRange{QDate(2025, 5, 1), QDate(2025, 5, 31)});
    return {jText(b.from.toIso()), jText(b.before.toIso())};
}

// The whole list's number is kept by triggers, as the list reads it.
void BM_RawSalesPage1(benchmark::State& state)
{
    RawList raw(shop(state.range(0)).database().handle(), kListed, {}, 0, Count::Kept);
    rawPage(state, raw);
}

// The page after a row of the sort: its rows, the last one's key kept for the next
// page, their lines, the kept count.
void BM_RawSalesDeepPageTurns(benchmark::State& state)
{
    sqlite3* db = shop(state.range(0)).database().handle();
    const bool amount = state.range(1) == 1;
    const std::string order = amount ? "total DESC, id DESC" : "id DESC";
    Statement jump(db, "SELECT id, total FROM sales WHERE " + kListed + " ORDER BY " + order + " LIMIT 1 OFFSET " +
                           std::to_string(middlePage(state.range(0)) * kPage - 1));
    Statement page(db, "SELECT * FROM sales WHERE " + kListed + (amount ? " AND (total, id) < (?2, ?1)" : " AND id < ?1") +
                           " ORDER BY " + order + " LIMIT 12");
    Statement lines(db, "SELECT * FROM sales_items WHERE invoiceId IN (" + bench::placeholders(kPage) + ") ORDER BY rowid");
    Statement count(db, "SELECT n FROM sales_listed_count");
    const int idColumn = page.column("id"), totalColumn = page.column("total");
    if (sqlite3_step(jump.stmt) != SQLITE_ROW) throw std::runtime_error("no middle page");
    std::string lastId = reinterpret_cast<const char*>(sqlite3_column_text(jump.stmt, 0));
    double lastTotal = sqlite3_column_double(jump.stmt, 1);
    sqlite3_reset(jump.stmt);
    for (auto _ : state) {
        page.bind(1, Json(lastId));
        if (amount) page.bind(2, Json(lastTotal));
        std::vector<std::string> ids;
        while (sqlite3_step(page.stmt) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(page.stmt); ++c) benchmark::DoNotOptimize(sqlite3_column_text(page.stmt, c));
            ids.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(page.stmt, idColumn)));
            lastTotal = sqlite3_column_double(page.stmt, totalColumn);
        }
        sqlite3_reset(page.stmt);
        if (ids.size() != kPage) throw std::runtime_error("unexpected raw page");
        lastId = ids.back();
        lines.bindAll(ids, kPage);
        if (lines.drain() < kPage || count.drain() != 1) throw std::runtime_error("unexpected raw page");
    }
}

// The same jump bare: an offset counted along the list's index (every listed document by
// id, or by amount and id), which the page's read walks without reading the documents.
void BM_RawSalesJumpToMiddle(benchmark::State& state)
{
    sqlite3* db = shop(state.range(0)).database().handle();
    RawList oldest(db, kListed, {}, 0, Count::Kept, {}, {}, "id ASC");
    RawList middle(db, kListed, {}, (middlePage(state.range(0)) - 1) * kPage, Count::Kept, {}, {},
                   state.range(1) == 1 ? "total DESC, id DESC" : "id DESC");
    // The same page as the application's.
    std::vector<std::string> ids;
    for (const Sell& sale : shop(state.range(0)).salesHelper->listSales(middleRequest(state)).rows)
        ids.push_back(idText(sale.id).toStdString());
    if (middle.page.drainKeeping(middle.id) != ids) throw std::runtime_error("the jumps read different pages");
    for (auto _ : state) {
        const auto [rows, lines] = oldest.read();
        const auto [rows2, lines2] = middle.read();
        if (rows != kPage || rows2 != kPage || lines < kPage || lines2 < kPage || oldest.count.drain() != 1 ||
            middle.count.drain() != 1)
            throw std::runtime_error("unexpected raw page");
    }
}

// The uncapped count alone, as every page turn paid it before it was kept.
void BM_RawSalesCount(benchmark::State& state)
{
    RawList raw(shop(state.range(0)).database().handle(), kListed, {}, 0, Count::Whole);
    for (auto _ : state)
        if (raw.count.drain() != 1) throw std::runtime_error("no count");
}

// The page as the search reads it; the count up to 10,001 through the search index.
void BM_RawSalesSearch(benchmark::State& state)
{
    RawTripleSearch search(shop(state.range(0)).database().handle(), kSearches[state.range(1)]);
    for (auto _ : state) {
        const auto [rows, lines, total] = search.run();
        if (rows != kPage || lines < kPage || total < kPage) throw std::runtime_error("unexpected raw page");
    }
}

// The search's whole count alone, as every page turn of a search paid it before.
void BM_RawSalesSearchCount(benchmark::State& state)
{
    RawSearch search(shop(state.range(0)).database().handle(), int(state.range(1)));
    RawList raw(shop(state.range(0)).database().handle(), search.where, search.args, 0, Count::Whole);
    for (auto _ : state) {
        search.holders.drain();
        if (raw.count.drain() != 1) throw std::runtime_error("no count");
    }
}

void BM_RawSalesTypeAndMonth(benchmark::State& state)
{
    RawList raw(shop(state.range(0)).database().handle(), kTypeAndMonth, mayBounds(), 0, Count::Capped);
    rawPage(state, raw);
}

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

// 0: newest first, 1: highest amount first.
void deepSorts(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"sales", "sort"})->ArgsProduct({{100'000, 1'000'000}, {0, 1}})->Unit(benchmark::kMillisecond)
        ->Repetitions(5)->ReportAggregatesOnly(true)->MinTime(0.1);
}

void searches(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"sales", "search"})->ArgsProduct({{100'000, 1'000'000}, {0, 1, 2}})->Unit(benchmark::kMillisecond)
        ->Repetitions(5)->ReportAggregatesOnly(true)->MinTime(0.1);
}

}  // namespace

BENCHMARK(BM_SalesPage1)->Apply(sizes);
BENCHMARK(BM_RawSalesPage1)->Apply(sizes);
BENCHMARK(BM_SalesDeepPageTurns)->Apply(deepSorts);
BENCHMARK(BM_RawSalesDeepPageTurns)->Apply(deepSorts);
BENCHMARK(BM_SalesJumpToMiddle)->Apply(deepSorts);
BENCHMARK(BM_RawSalesJumpToMiddle)->Apply(deepSorts);
BENCHMARK(BM_RawSalesCount)->Apply(sizes);
BENCHMARK(BM_SalesSearch)->Apply(searches);
BENCHMARK(BM_RawSalesSearch)->Apply(searches);
BENCHMARK(BM_RawSalesSearchCount)->Apply(searches);
BENCHMARK(BM_SalesTypeAndMonth)->Apply(sizes);
BENCHMARK(BM_RawSalesTypeAndMonth)->Apply(sizes);
BENCHMARK(BM_ShiftsPage)->Apply(sizes);
BENCHMARK(BM_RawShiftsPage)->Apply(sizes);

namespace {

// --- the list typed into ---------------------------------------------------------------

// 1 sale in 5,000: 20 at 100k, 200 at a million.
const char* const kTyped = "Customer 1234";

// The main window (offscreen, 1366 x 768) over the shop, signed in with the right to the
// sales list, and the list opened from it as the home screen opens it; closed again with
// the start-up's services.
struct SalesListWindow {
    explicit SalesListWindow(long long sales) : service(shop(sales))
    {
        settings = std::make_unique<LocalShared>(dir.filePath(QStringLiteral("store.tw")));
        settings->load();
        // Built whole by the bench: no whole-file check beside the window.
        service.openReport.integrityChecked = true;
        services = startApplication({}, *settings, service, PrimaryServerService::instance());
        window = std::make_unique<MainWindow>(*services.app, *services.printing, services.initialRoute,
                                              services.updateChecker.get());
        window->resize(1366, 768);
        window->show();
        while (!window->windowHandle() || !window->windowHandle()->isExposed())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        services.app->setUser(User{.id = QStringLiteral("bench-clerk"), .name = QStringLiteral("Clerk"),
                                   .roles = {QStringLiteral("sales")}});
        if (!window->context().navigator.push(QStringLiteral("/sales"))) throw std::runtime_error("the sales list did not open");
        screen = qobject_cast<SalesScreen*>(window->context().navigator.top());
        if (!screen) throw std::runtime_error("no sales list");
        bench::sleepUntil([&] { return !screen->isLoading(); });
    }
    ~SalesListWindow()
    {
        window.reset();
        services = AppServices();
        PrimaryServerService::instance().stop();
        CloudStatus::setConnectedProbe({});
        service.alertCenter.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // The search emptied as a person empties it (all chosen, deleted) and the whole list shown.
    void clearSearch()
    {
        QLineEdit* field = screen->search()->input();
        QKeyEvent all(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
        QKeyEvent erase(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QCoreApplication::sendEvent(field, &all);
        QCoreApplication::sendEvent(field, &erase);
        bench::sleepUntil([&] { return field->text().isEmpty() && !screen->isLoading(); });
    }

    QTemporaryDir dir;
    DatabaseService& service;
    std::unique_ptr<LocalShared> settings;
    AppServices services;
    std::unique_ptr<MainWindow> window;
    SalesScreen* screen = nullptr;
};

// "Customer 1234" typed into the sales list's own search field at 150 ms a key, with a
// 2 ms heartbeat on the UI thread: from the last key until the list shows the newest
// answer (its first page of 12, all of that customer), the time reported; beside it the
// longest gap of the heartbeat from the first key to the answer (longest_gap_ms, goal
// <= 100 ms), the longest a key's own events held the thread (key_ms), the loads the keys
// started (every key starts one; a read overtaken before it begins reads nothing, and only
// the newest is shown), and the longest gap of the same heartbeat over as long a time
// with nothing typed just before (idle_gap_ms: the machine's share).
void BM_SalesListTyping(benchmark::State& state)
{
    SalesListWindow list(state.range(0));
    QLineEdit* field = list.screen->search()->input();
    const QString typed = QString::fromUtf8(kTyped);
    double longest = 0, keyHeld = 0, idle = 0;
    quint64 loads = 0;
    for (auto _ : state) {
        list.clearSearch();
        {
            bench::Heartbeat alone;
            bench::sleepUntil([&] { return alone.elapsedMs() >= 150.0 * double(typed.size()); });
            idle = std::max(idle, alone.longestGapMs());
        }
        const quint64 before = list.screen->loadsStarted();
        bench::Heartbeat heartbeat;
        keyHeld = std::max(keyHeld, bench::typeInto(field, typed, 150));
        const double lastKey = heartbeat.elapsedMs();
        bench::sleepUntil([&] { return !list.screen->isLoading(); });
        state.SetIterationTime((heartbeat.elapsedMs() - lastKey) / 1e3);
        longest = std::max(longest, heartbeat.longestGapMs());
        loads += list.screen->loadsStarted() - before;
        const std::vector<Sell>& rows = list.screen->rows();
        if (field->text() != typed || rows.size() != kPage ||
            std::any_of(rows.begin(), rows.end(), [&](const Sell& s) { return s.customerName != typed; }))
            throw std::runtime_error("the list does not show the typed customer's sales");
    }
    state.counters["longest_gap_ms"] = longest;
    state.counters["key_ms"] = keyHeld;
    state.counters["idle_gap_ms"] = idle;
    state.counters["loads"] = benchmark::Counter(double(loads), benchmark::Counter::kAvgIterations);
}

// The same page and count by bare statements on the calling thread, as a list that reads
// on the UI thread would: its time is both the wait after the last key and the gap.
void BM_RawSalesListTyped(benchmark::State& state)
{
    sqlite3* db = shop(state.range(0)).database().handle();
    for (auto _ : state) {
        RawTripleSearch search(db, kTyped);  // a new search starts at the newest row
        const auto [rows, lines, total] = search.run();
        if (rows != kPage || lines < kPage || total != state.range(0) / bench::kShopCustomers)
            throw std::runtime_error("unexpected raw page");
    }
}

void typed(benchmark::internal::Benchmark* b)
{
    b->ArgName("sales")->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Repetitions(3)
        ->ReportAggregatesOnly(true);
}

}  // namespace

BENCHMARK(BM_SalesListTyping)->Apply(typed)->UseManualTime()->Iterations(5);
BENCHMARK(BM_RawSalesListTyped)->Apply(typed)->MinTime(0.1);

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    return korval::bench::runBenchmarks<QApplication>(argc, argv, [](QApplication& app) {
        theme::apply(app);
        theme::installUiFonts();
    });
}

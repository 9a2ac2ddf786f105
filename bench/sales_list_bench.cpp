// The sales list and the shifts list over 100,000 sale documents with 500,000 lines
// spread over two years (every seventh an open table order, which the list leaves out).
// A page turn (the page, its lines, the count; target 20 ms at the median), searches
// held by few and by many documents and a type with one month (target 50 ms each), and a
// page of shifts, each beside bare SQLite statements that read the same rows.
#include "bench/bench_support.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/services/helpers/sales/session_helper.h"

#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

using namespace korval;
using korval::bench::Statement;

constexpr int kSales = 100000;
constexpr int kLinesPerSale = 5;
constexpr int kShifts = 5000;
const char* const kTypes[] = {"Cash", "E-Payment", "Dual", "Delayed", "Return", "CreditNote", "DebitNote"};

// Two years, one document about every ten minutes, in time order.
std::string timeOf(int i)
{
    const int minutes = i * 10;
    const int day = minutes / (24 * 60);
    const int dayOfYear = day % 365;
    char at[32];
    std::snprintf(at, sizeof at, "%04d-%02d-%02dT%02d:%02d:00.000", 2024 + day / 365, dayOfYear / 31 + 1,
                  dayOfYear % 31 % 28 + 1, minutes / 60 % 24, minutes % 60);
    return at;
}

std::string idOf(long long base, int i)
{
    char id[32];
    std::snprintf(id, sizeof id, "%013llx%011d", static_cast<unsigned long long>(base + i), i);
    return id;
}

DatabaseService& shop()
{
    return korval::bench::sharedStore([](DatabaseService& service) {
        sqlite3* handle = service.database().handle();
        Statement sale(handle,
                       "INSERT INTO sales (id, invoiceNo, customerName, user, userName, type, cash, ePayment, tax,"
                       " discount, total, paid, status, createdAt, syncStatus)"
                       " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 0, ?8, 0, ?7, ?7, ?9, ?10, 0)");
        Statement line(handle,
                       "INSERT INTO sales_items (id, item, unit, name, qty, price, tax, discount, invoiceId)"
                       " VALUES (?1, 'tea', 'tea-piece', 'Tea', ?2, 10, 1.5, 0, ?3)");
        for (int i = 0; i < kSales; ++i) {
            const std::string id = idOf(0x18000000000LL, i);
            const bool open = i % 7 == 3;
            const std::string number = open ? std::string() : std::to_string(100000000 + i);
            const std::string customer = "Customer " + std::to_string(i % 5000);
            const std::string user = "u" + std::to_string(i % 20);
            const std::string at = timeOf(i);
            sale.bind(1, Json(id));
            sale.bind(2, Json(number));
            sale.bind(3, Json(customer));
            sale.bind(4, Json(user));
            sale.bind(5, Json("User " + user));
            sale.bind(6, Json(kTypes[i % 7]));
            sale.bind(7, Json(11.5 * (1 + i % 9)));
            sale.bind(8, Json(1.5 * (1 + i % 9)));
            sale.bind(9, Json(open ? "open" : "closed"));
            sale.bind(10, Json(at));
            sale.run();
            for (int l = 0; l < kLinesPerSale; ++l) {
                line.bind(1, Json(id + "-" + std::to_string(l)));
                line.bind(2, Json(1 + l));
                line.bind(3, Json(id));
                line.run();
            }
        }
        Statement shift(handle, "INSERT INTO sessions (id, user, userName, started, finished, syncStatus)"
                                " VALUES (?1, ?2, ?3, ?4, ?4, 0)");
        for (int i = 0; i < kShifts; ++i) {
            const std::string user = "u" + std::to_string(i % 20);
            shift.bind(1, Json(idOf(0x18000000000LL, i)));
            shift.bind(2, Json(user));
            shift.bind(3, Json("User " + user));
            shift.bind(4, Json(timeOf(i * 20)));
            shift.run();
        }
    });
}

constexpr long long kDocuments = kSales - (kSales + 3) / 7;

SalesHelper::ListRequest request(int page, const char* text, bool epaymentInMarch)
{
    SalesHelper::ListRequest r;
    r.list.page = page;
    r.list.text = QString::fromUtf8(text);
    if (epaymentInMarch) {
        r.type = QStringLiteral("E-Payment");
        r.list.days = DateRange{QDate(2025, 3, 1), QDate(2025, 3, 31)};
    }
    return r;
}

void expectPage(const ListPage<Sell>& page, long long minTotal)
{
    if (page.rows.size() != 12 || page.total < minTotal || page.rows.front().items.size() != kLinesPerSale)
        throw std::runtime_error("unexpected sales page");
}

void runList(benchmark::State& state, const SalesHelper::ListRequest& r, long long minTotal)
{
    const SalesHelper& helper = *shop().salesHelper;
    for (auto _ : state) {
        const ListPage<Sell> page = helper.listSales(r);
        expectPage(page, minTotal);
        benchmark::DoNotOptimize(page.rows.data());
    }
}

void BM_SalesPageTurn(benchmark::State& state) { runList(state, request(static_cast<int>(state.range(0)), "", false), kDocuments); }
// Texts held by 220, 2,200 and 22,000 documents: the last is common, read without the
// search index.
const char* const kSearches[] = {"Customer 123", "Customer 12", "Customer 1"};
void BM_SalesSearch(benchmark::State& state) { runList(state, request(1, kSearches[state.range(0)], false), 12); }
void BM_SalesTypeAndMonth(benchmark::State& state) { runList(state, request(1, "", true), 100); }

void BM_ShiftsPage(benchmark::State& state)
{
    const SessionHelper& helper = *shop().sessionHelper;
    ListQuery query;
    query.page = 2;
    for (auto _ : state) {
        const ListPage<Session> page = helper.listSessions(query);
        if (page.rows.size() != 12 || page.total != kShifts) throw std::runtime_error("unexpected shifts page");
        benchmark::DoNotOptimize(page.rows.data());
    }
}

// --- the same reads with bare statements ---------------------------------------------

// The page, its lines in one read, and the count.
void rawPage(benchmark::State& state, const std::string& where, const std::vector<Json>& args, int offset)
{
    sqlite3* db = shop().database().handle();
    Statement page(db, "SELECT * FROM sales WHERE " + where + " ORDER BY id DESC LIMIT 12 OFFSET " + std::to_string(offset));
    Statement lines(db, "SELECT * FROM sales_items WHERE invoiceId IN (SELECT id FROM sales WHERE " + where +
                            " ORDER BY id DESC LIMIT 12 OFFSET " + std::to_string(offset) + ")");
    Statement count(db, "SELECT COUNT(*) FROM sales WHERE " + where);
    for (std::size_t i = 0; i < args.size(); ++i) {
        page.bind(static_cast<int>(i + 1), args[i]);
        lines.bind(static_cast<int>(i + 1), args[i]);
        count.bind(static_cast<int>(i + 1), args[i]);
    }
    for (auto _ : state) {
        if (page.drain() != 12 || lines.drain() != 12 * kLinesPerSale || count.drain() != 1)
            throw std::runtime_error("unexpected raw page");
    }
}

void BM_RawSalesPageTurn(benchmark::State& state)
{
    rawPage(state, "status IS NOT 'open'", {}, static_cast<int>(state.range(0) - 1) * 12);
}

void BM_RawSalesSearch(benchmark::State& state)
{
    rawPage(state, "status IS NOT 'open' AND (invoiceNo LIKE ?1 OR customerName LIKE ?1 OR userName LIKE ?1)",
            {Json("%Customer 123%")}, 0);
}

void BM_RawSalesTypeAndMonth(benchmark::State& state)
{
    rawPage(state, "status IS NOT 'open' AND type = 'E-Payment' AND createdAt >= '2025-03-01T00:00:00.000'"
                   " AND createdAt < '2025-04-01T00:00:00.000'", {}, 0);
}

void BM_RawShiftsPage(benchmark::State& state)
{
    sqlite3* db = shop().database().handle();
    Statement page(db, "SELECT * FROM sessions ORDER BY id DESC LIMIT 12 OFFSET 12");
    Statement count(db, "SELECT COUNT(*) FROM sessions");
    for (auto _ : state) {
        if (page.drain() != 12 || count.drain() != 1) throw std::runtime_error("unexpected raw shifts page");
    }
}

}  // namespace

// Page 2, and a page in the middle.
BENCHMARK(BM_SalesPageTurn)->Arg(2)->Arg(3000)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSalesPageTurn)->Arg(2)->Arg(3000)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SalesSearch)->DenseRange(0, 2)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSalesSearch)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SalesTypeAndMonth)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSalesTypeAndMonth)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShiftsPage)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawShiftsPage)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return korval::bench::runBenchmarks(argc, argv); }

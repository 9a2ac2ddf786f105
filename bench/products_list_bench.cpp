// The products list on a catalogue of 20,000 goods (three units each, 60,000 units) and
// 500 services: one page turn is the page of 12 with their units and the count of all
// that match (target: 20 ms at the median), newest first and by name, beside the same
// reads with bare SQLite statements.
#include "bench/bench_support.h"
#include "korval_pos/services/helpers/catalogue/item_helper.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

using namespace korval;
using korval::bench::Statement;

constexpr int kGoods = 20000;
constexpr int kServices = 500;

DatabaseService& catalogue()
{
    return korval::bench::sharedStore([](DatabaseService& service) {
        SqliteDatabase& db = service.database();
        for (int i = 0; i < kGoods + kServices; ++i) {
            // Ids in creation order, as record ids are.
            const QString id = QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0'));
            const bool goods = i % 41 != 0 || i / 41 >= kServices;
            const QString name = QStringLiteral("صنف %1").arg((i * 7919) % 100000);
            db.execute(QStringLiteral("INSERT INTO items (id, name, nameEn, type, unit, qty, categoryName) "
                                      "VALUES (?, ?, ?, ?, ?, 5, 'مشروبات')"),
                       {jText(id), jText(name), jText(QStringLiteral("Goods %1").arg(i)),
                        jText(goods ? QStringLiteral("item") : QStringLiteral("service")), jText(id + QStringLiteral("-1"))});
            if (!goods) continue;
            for (int u = 1; u <= 3; ++u)
                db.execute(QStringLiteral("INSERT INTO item_units (id, item, name, serialNo, qty) VALUES (?, ?, 'Piece', ?, ?)"),
                           {jText(id + QStringLiteral("-%1").arg(u)), jText(id),
                            jText(QStringLiteral("62%1%2").arg(i, 9, 10, QLatin1Char('0')).arg(u)), u == 1 ? 1 : 12 * u});
        }
    });
}

// Page 2 of the list in the given sort, with its units and the count.
void BM_PageTurn(benchmark::State& state)
{
    ItemHelper& items = *catalogue().itemHelper;
    ListQuery query;
    query.sort = static_cast<SortChoice>(state.range(0));
    query.page = 2;
    for (auto _ : state) {
        const ListPage<Item> page = items.listProducts(query);
        if (page.rows.size() != 12 || page.rows.back().units.size() != 3 || page.total != kGoods)
            throw std::runtime_error("unexpected page");
        benchmark::DoNotOptimize(page.rows.data());
    }
}

// The same page, its units read by the page's ids, and the count, as bare statements.
struct RawPage {
    RawPage(sqlite3* db, const std::string& where, const std::string& order, int offset)
        : page(db, "SELECT * FROM items WHERE " + where + " ORDER BY " + order + " LIMIT 12 OFFSET " + std::to_string(offset)),
          units(db, "SELECT * FROM item_units WHERE item IN (" + korval::bench::placeholders(12) + ") ORDER BY rowid"),
          count(db, "SELECT COUNT(*) FROM items WHERE " + where),
          id(page.column("id"))
    {
    }
    // Rows of the page, rows of their units.
    std::pair<int, int> read()
    {
        const std::vector<std::string> ids = page.drainKeeping(id);
        units.bindAll(ids, 12);
        const int unitRows = units.drain();
        if (count.drain() != 1) throw std::runtime_error("no count");
        return {int(ids.size()), unitRows};
    }
    Statement page, units, count;
    int id;
};

void BM_RawPageTurn(benchmark::State& state)
{
    const bool byName = state.range(0) == static_cast<int>(SortChoice::NameAsc);
    RawPage raw(catalogue().database().handle(), "type = 'item'", byName ? "name ASC, id ASC" : "id DESC", 12);
    for (auto _ : state)
        if (raw.read() != std::pair{12, 36}) throw std::runtime_error("unexpected raw result");
}

}  // namespace

BENCHMARK(BM_PageTurn)->Arg(static_cast<int>(SortChoice::NewestFirst))->Arg(static_cast<int>(SortChoice::NameAsc))
    ->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RawPageTurn)->Arg(static_cast<int>(SortChoice::NewestFirst))->Arg(static_cast<int>(SortChoice::NameAsc))
    ->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

namespace {

struct Typed {
    const char* text;
    long long total;
};
const Typed kTyped[] = {{"Goods 1234", 10}, {"0000123451", 1}, {"no such goods", 0}};

// A search typed into the list: a part of an English name (10 goods: "Goods 1234" and
// "Goods 12340" to "Goods 12349" but for one service), a part of a barcode (one goods)
// and a name that matches nothing; the first page with its units and the count (target: 20 ms at the
// median on the 20,000 goods); beside it the same page, units and count as bare
// statements with the same conditions (the item search index, or the category's name).
void BM_Search(benchmark::State& state)
{
    ItemHelper& items = *catalogue().itemHelper;
        const Typed& t = kTyped[state.range(0)];
    ListQuery query;
    query.text = QString::fromUtf8(t.text);
    for (auto _ : state) {
        const ListPage<Item> page = items.listProducts(query);
        if (page.total != t.total || page.rows.size() != static_cast<size_t>(std::min<long long>(t.total, 12)))
            throw std::runtime_error("unexpected search result");
        benchmark::DoNotOptimize(page.rows.data());
    }
}

void BM_RawSearch(benchmark::State& state)
{
    const Typed& t = kTyped[state.range(0)];
    RawPage raw(catalogue().database().handle(),
                "type = 'item' AND (rowid IN (SELECT rowid FROM item_search WHERE item_search MATCH ?1) "
                "OR categoryName LIKE ?2 ESCAPE '\\')",
                "id DESC", 0);
    const Json phrase(std::string("\"") + t.text + "\"");
    const Json pattern(std::string("%") + t.text + "%");
    for (Statement* st : {&raw.page, &raw.count}) {
        st->bind(1, phrase);
        st->bind(2, pattern);
    }
    for (auto _ : state)
        if (raw.read().first != std::min<long long>(t.total, 12)) throw std::runtime_error("unexpected raw page");
}

}  // namespace

BENCHMARK(BM_Search)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RawSearch)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv) { return korval::bench::runBenchmarks(argc, argv); }

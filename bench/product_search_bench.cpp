// The product search of the sell screen on a catalogue of 20,000 items with one to three
// units each: the first 20 matches with their units for a text of one, two and three
// letters (target at most 16 ms each at the median), a two-letter text that matches
// nothing (the whole index read), each beside the same search done bare
// (raw_item_search.h).
// Measured 2026-12-18 (taskset -c 6,7 shared with other developers' compilers, medians
// of 5 interleaved repetitions, load 7.2 to 12.6), ms: "a" 0.298 against bare 0.123,
// "ka" 0.399 / 0.233, "kar" 0.257 / 0.206, "qx" 0.006 / 3.33 (known from the index's
// pieces). Every one far inside the 16 ms; the searches above the bare make records of
// the twenty items and their units, which the bare only steps over.
#include "bench/bench_support.h"
#include "bench/raw_item_search.h"
#include "korval_pos/services/helpers/catalogue/item_helper.h"

#include <QRandomGenerator>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

using namespace korval;

constexpr int kItems = 20000;

QString word(QRandomGenerator& random, const QString& letters, int length)
{
    QString out;
    for (int i = 0; i < length; ++i) out += letters.at(int(random.bounded(letters.size())));
    return out;
}

DatabaseService& catalogue()
{
    return korval::bench::sharedStore([](DatabaseService& service) {
        SqliteDatabase& db = service.database();
        QRandomGenerator random(7);
        const QString arabic = QStringLiteral("ابتثجحخدذرزسشصضطظعغفقكلمنهوي");
        const QString latin = QStringLiteral("abcdefghijklmnoprstuvwy");  // no "q", no "x"
        for (int i = 0; i < kItems; ++i) {
            const QString id = QStringLiteral("item-%1").arg(i);
            const QString name = word(random, arabic, 5) + QLatin1Char(' ') + word(random, arabic, 6);
            QString nameEn = word(random, latin, 6) + QLatin1Char(' ') + word(random, latin, 5);
            nameEn[0] = nameEn[0].toUpper();
            if (i % 50 == 0) nameEn = QStringLiteral("Karak tea ") + nameEn;  // a brand on 400 items
            db.execute(QStringLiteral("INSERT INTO items (id, name, nameEn, unit, qty) VALUES (?, ?, ?, ?, 100)"),
                       {jText(id), jText(name), jText(nameEn), jText(id + QStringLiteral("-0"))});
            const int units = 1 + int(random.bounded(3));
            for (int u = 0; u < units; ++u)
                db.execute(
                    QStringLiteral("INSERT INTO item_units (id, item, name, serialNo, qty, price) VALUES (?, ?, ?, ?, ?, 5)"),
                    {jText(id + QStringLiteral("-%1").arg(u)), jText(id), jText(QStringLiteral("Unit")),
                     jText(QStringLiteral("%1").arg(random.bounded(1000000000), 13, 10, QLatin1Char('6'))),
                     Json(u == 0 ? 1 : 12)});
        }
    });
}

void search(benchmark::State& state, const QString& text, std::size_t expected)
{
    ItemHelper& items = *catalogue().itemHelper;
    for (auto _ : state) {
        const auto found = items.searchItems(text, 20);
        if (found.size() != expected || (!found.empty() && found.front().units.empty()))
            throw std::runtime_error("unexpected search result");
        benchmark::DoNotOptimize(found.data());
    }
}

void BM_SearchOneLetter(benchmark::State& state) { search(state, QStringLiteral("a"), 20); }
void BM_SearchTwoLetters(benchmark::State& state) { search(state, QStringLiteral("ka"), 20); }
void BM_SearchThreeLetters(benchmark::State& state) { search(state, QStringLiteral("kar"), 20); }
void BM_SearchTwoLettersNoMatch(benchmark::State& state) { search(state, QStringLiteral("qx"), 0); }

// The same searches done bare.
void rawSearch(benchmark::State& state, const QString& text, int expected)
{
    korval::bench::RawItemSearch raw(catalogue().database().handle());
    for (auto _ : state)
        if (raw.search(text) != expected) throw std::runtime_error("unexpected raw result");
}

void BM_RawSearchOneLetter(benchmark::State& state) { rawSearch(state, QStringLiteral("a"), 20); }
void BM_RawSearchTwoLetters(benchmark::State& state) { rawSearch(state, QStringLiteral("ka"), 20); }
void BM_RawSearchThreeLetters(benchmark::State& state) { rawSearch(state, QStringLiteral("kar"), 20); }
void BM_RawSearchTwoLettersNoMatch(benchmark::State& state) { rawSearch(state, QStringLiteral("qx"), 0); }

// The products list's search as the list reads it: the first page of 12 goods matching
// the text, newest first, with their units, and the count of every match.
const char* const kListed[] = {"a", "ka", "kar", "qx"};

void BM_ProductsListSearch(benchmark::State& state, long long expected)
{
    ItemHelper& items = *catalogue().itemHelper;
    const ListQuery query{.text = QString::fromUtf8(kListed[state.range(0)])};
    for (auto _ : state) {
        const ListPage<Item> page = items.listProducts(query);
        if (page.total != expected || page.rows.size() != std::size_t(std::min<long long>(expected, 12)))
            throw std::runtime_error("unexpected products page");
        benchmark::DoNotOptimize(page.rows.data());
    }
}

// The same page and count bare: a look at the categories' names, then the goods whose
// index row holds the text (the trigram index for three characters, the index's stored
// text for fewer), the page of them by id, their units by the page's ids, and the count.
struct RawProductsSearch {
    explicit RawProductsSearch(sqlite3* db, const QString& text)
        : categories(db, "SELECT 1 FROM categories WHERE name LIKE ?1 ESCAPE '\\' LIMIT 1"),
          page(db, "SELECT * FROM items WHERE type = 'item' AND rowid IN (" + match(text) + ") ORDER BY id DESC LIMIT 12"),
          units(db, "SELECT * FROM item_units WHERE item IN (" + korval::bench::placeholders(12) + ") ORDER BY rowid"),
          count(db, "SELECT COUNT(*) FROM items WHERE type = 'item' AND rowid IN (" + match(text) + ")"),
          id(page.column("id"))
    {
        const bool trigrams = text.toUcs4().size() >= 3;
        const Json pattern(trigrams ? "\"" + text.toStdString() + "\"" : "%" + text.toStdString() + "%");
        const Json like("%" + text.toStdString() + "%");
        categories.bind(1, like);
        page.bind(1, pattern);
        count.bind(1, pattern);
    }
    static std::string match(const QString& text)
    {
        return text.toUcs4().size() >= 3
                   ? "SELECT rowid FROM item_search WHERE item_search MATCH ?1"
                   : "SELECT itemRow FROM item_search_text WHERE name LIKE ?1 ESCAPE '\\' OR nameEn LIKE ?1 ESCAPE '\\' "
                     "OR barcodes LIKE ?1 ESCAPE '\\'";
    }
    // Rows of the page, and the count.
    std::pair<int, long long> read()
    {
        categories.drain();
        const std::vector<std::string> ids = page.drainKeeping(id);
        units.bindAll(ids, 12);
        units.drain();
        long long total = -1;
        if (sqlite3_step(count.stmt) == SQLITE_ROW) total = sqlite3_column_int64(count.stmt, 0);
        sqlite3_reset(count.stmt);
        return {int(ids.size()), total};
    }
    korval::bench::Statement categories, page, units, count;
    int id;
};

void BM_RawProductsListSearch(benchmark::State& state)
{
    RawProductsSearch raw(catalogue().database().handle(), QString::fromUtf8(kListed[state.range(0)]));
    for (auto _ : state) benchmark::DoNotOptimize(raw.read());
}

// What the list must show, from the bare reads.
long long rawProductsTotal(int which)
{
    return RawProductsSearch(catalogue().database().handle(), QString::fromUtf8(kListed[which])).read().second;
}

void BM_ProductsListSearchChecked(benchmark::State& state)
{
    BM_ProductsListSearch(state, rawProductsTotal(int(state.range(0))));
}

}  // namespace

BENCHMARK(BM_ProductsListSearchChecked)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawProductsListSearch)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchOneLetter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSearchOneLetter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchTwoLetters)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSearchTwoLetters)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchThreeLetters)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSearchThreeLetters)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchTwoLettersNoMatch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSearchTwoLettersNoMatch)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return korval::bench::runBenchmarks(argc, argv); }

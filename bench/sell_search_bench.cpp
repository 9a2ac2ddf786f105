// The item searches as the screens call them, on a catalogue of 200,000 items (one to
// three units each, twenty categories), for "t", "te", "q" and "tea milk":
//  - BM_SellBarLookup: the sell and cart bars' lookup (ItemLookup::of ... byText, the
//    first 20 by Arabic or English name), read on the lookup's own connection off the UI
//    thread and answered on it: the event loop is turned until the answer comes;
//  - BM_DialogSearch: the item search dialog's search (CatalogueSearch::goods ... search:
//    goods whose names, barcodes or category's name hold the text, the oldest 100 by id),
//    the same way;
//  - BM_SellBarTyping: a sell bar in a window (offscreen) typed the text key by key at a
//    person's pace (150 and 300 ms a key, the event loop turning between keys), timed
//    from the last key until the text's own suggestions come, with a 2 ms heartbeat on
//    the UI thread over all of it (longest_gap_ms: the longest the thread could not have
//    drawn; the bar's 200 ms pause before it searches is in the time, not in the gap) and
//    the searches run per typing ("searches").
// Beside each, the shortest correct road done bare on the same file, on the calling
// thread, checking that it finds what the screen's search found:
//  - BM_RawSellBar: the index's rows in stored order, stopping at the 20th match (the
//    trigram index for three characters or more, its stored text for fewer), those items
//    by rowid and their units by the items' ids;
//  - BM_RawDialog: one statement over the items, goods whose rowid the index gives or
//    whose category name holds the text, ordered by id and cut at 100 (the category part
//    only when some category's name holds the text, as the shop's categories say), then
//    the units of those items. The id order makes both read every match.
// A text no item holds ("q", "tea milk") costs the bare search a read of the index; the
// screens' search knows it from the index's pieces.
//
// Measured 2026-12-18 (taskset -c 6,7, other developers' compilers sharing those cores;
// medians of 3 interleaved repetitions; load 13.6 falling to 6.5), "t" / "te" / "q" /
// "tea milk", ms:
//   sell and cart bars' lookup: 0.393 / 0.394 / 0.039 / 0.469; bare 0.105 / 0.107 / 36.7 / 1.34
//   item search dialog:         191 / 149 / 0.046 / 0.456;     bare 143 / 138 / 70.4 / 1.07
//   sell bar typed (with its 200 ms pause): 281 / 226 / 230 / 196, longest UI gap
//   33.5 / 6.0 / 9.0 / 4.2 ms (every key sent at once then: one search)
// Again 2026-12-18 at load 24 to 23 (taskset -c 4,5), the bar typed at a person's pace,
// from the last key: 150 ms a key 280 / 286 / 285 / 201 ms, longest gap 36 / 56 / 37 /
// 25 ms (one search); 300 ms a key 302 / 243 / 306 / 203 ms, gap 13 / 21 / 7 / 14 ms
// (1 / 2 / 1 / 8 searches). 20 runs of the lookups in a row, at 20,000 items
// (KORVAL_BENCH_ITEMS), load 24 to 40: rc 0 in all (bench/README.md). Again at 200,000
// items (taskset -c 6,7, load 19.4 to 28.5), the first run whole and 19 of the four
// lookups and their bare roads: rc 0 in all 20; medians of the 19, ms: bars' lookup
// 0.35 / 0.38 / 0.030 / 0.47, bare 0.16 / 0.17 / 47.9 / 1.84; dialog 199 / 194 / 0.043 /
// 0.49, bare 223 / 181 / 55.4 / 1.59.
// The bars' lookup is 3.7 times the bare road for a text many items hold, 0.3 ms more: the
// twenty items and their units made into records, and the hop to the worker and back;
// the shortcut makes a miss 900 times faster than the bare read. The dialog reads every
// match to order them by id (1.34x and 1.08x); before the ordered search became one pass
// over the items it took 1,584 ms for "t" against the bare 334 (4.7x, load 22); after,
// at load 24 to 25, "t" 380 against 303 (1.25x) and "te" 338 against 234 (1.44x).
#include "bench/bench_support.h"
#include "bench/shop_files.h"
#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/widgets/checkout/item_search_dialog.h"
#include "korval_pos/widgets/sell/item_lookup.h"
#include "korval_pos/widgets/sell/product_search_bar.h"
#include "korval_pos/widgets/theme.h"

#include <QApplication>
#include <QLineEdit>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace korval;
using korval::bench::Statement;

// $KORVAL_BENCH_ITEMS makes the catalogue smaller, for runs repeated many times.
const long long kItems = [] {
    bool ok = false;
    const long long items = qEnvironmentVariableIntValue("KORVAL_BENCH_ITEMS", &ok);
    return ok && items > 0 ? items : 200000;
}();
const char* const kTexts[] = {"t", "te", "q", "tea milk"};

DatabaseService& shop()
{
    static DatabaseService* service = [] {
        auto* opened = DatabaseService::openAt(bench::catalogueShop(kItems)).release();
        // The catalogue's twenty categories, as a shop has them beside its items.
        opened->database().execute(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 19) "
            "INSERT OR IGNORE INTO categories (id, name, nameEn) SELECT printf('cat-%02d', i), 'Category ' || i, "
            "'Category ' || i FROM n"));
        return opened;
    }();
    return *service;
}

QString textOf(const benchmark::State& state) { return QString::fromUtf8(kTexts[state.range(0)]); }

std::vector<QString> idsOf(const std::vector<Item>& items)
{
    std::vector<QString> ids;
    for (const Item& i : items) ids.push_back(i.id.value_or(QString()));
    return ids;
}

std::vector<Item> lookedUp(const ItemLookup& lookup, const QString& text)
{
    std::optional<std::vector<Item>> found;
    lookup.byText(text, ProductSearchBar::kSuggestionLimit, [&](std::vector<Item> items) { found = std::move(items); });
    bench::sleepUntil([&] { return found.has_value(); });
    return *found;
}

std::vector<Item> dialogFound(const CatalogueSearch& search, const QString& text)
{
    std::optional<std::optional<std::vector<Item>>> found;
    search.search(text, [&](std::optional<std::vector<Item>> items) { found = std::move(items); });
    bench::sleepUntil([&] { return found.has_value(); });
    if (!*found) throw std::runtime_error("the dialog's search failed");
    return **found;
}

// The bare roads. Texts are made into patterns as the application makes them (literal).
QByteArray likePattern(const QString& text)
{
    QString p = text;
    p.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('%'), QStringLiteral("\\%")).replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return (QLatin1Char('%') + p + QLatin1Char('%')).toUtf8();
}
QByteArray phrase(const QString& text, bool namesOnly)
{
    QString p = text;
    p.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return ((namesOnly ? QStringLiteral("{name nameEn} : ") : QString()) + QLatin1Char('"') + p + QLatin1Char('"')).toUtf8();
}

class RawSellBar {
public:
    explicit RawSellBar(sqlite3* db)
        : m_short(db, "SELECT itemRow FROM item_search_text WHERE name LIKE ?1 ESCAPE '\\' OR nameEn LIKE ?1 ESCAPE '\\' "
                      "ORDER BY itemRow LIMIT 20"),
          m_long(db, "SELECT rowid FROM item_search WHERE item_search MATCH ?1 ORDER BY rowid LIMIT 20"),
          m_items(db, "SELECT * FROM items WHERE rowid IN (" + bench::placeholders(20) + ") ORDER BY rowid"),
          m_units(db, "SELECT * FROM item_units WHERE item IN (" + bench::placeholders(20) + ") ORDER BY rowid"),
          m_id(m_items.column("id"))
    {
    }
    std::vector<std::string> search(const QString& text)
    {
        const bool trigrams = text.toUcs4().size() >= 3;
        Statement& match = trigrams ? m_long : m_short;
        const QByteArray bytes = trigrams ? phrase(text, true) : likePattern(text);
        sqlite3_bind_text(match.stmt, 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        int i = 0;
        while (sqlite3_step(match.stmt) == SQLITE_ROW) sqlite3_bind_int64(m_items.stmt, ++i, sqlite3_column_int64(match.stmt, 0));
        sqlite3_reset(match.stmt);
        while (i < 20) sqlite3_bind_null(m_items.stmt, ++i);
        const std::vector<std::string> ids = m_items.drainKeeping(m_id);
        m_units.bindAll(ids, 20);
        benchmark::DoNotOptimize(m_units.drain());
        return ids;
    }

private:
    Statement m_short, m_long, m_items, m_units;
    int m_id;
};

class RawDialog {
public:
    explicit RawDialog(sqlite3* db)
        : m_category(db, "SELECT 1 FROM categories WHERE name LIKE ?1 ESCAPE '\\' LIMIT 1"),
          m_shortOnly(db, "SELECT * FROM items WHERE type = 'item' AND rowid IN (SELECT itemRow FROM item_search_text "
                          "WHERE name LIKE ?1 ESCAPE '\\' OR nameEn LIKE ?1 ESCAPE '\\' OR barcodes LIKE ?1 ESCAPE '\\') "
                          "ORDER BY id LIMIT 100"),
          m_shortOr(db, "SELECT * FROM items WHERE type = 'item' AND (rowid IN (SELECT itemRow FROM item_search_text "
                        "WHERE name LIKE ?1 ESCAPE '\\' OR nameEn LIKE ?1 ESCAPE '\\' OR barcodes LIKE ?1 ESCAPE '\\') "
                        "OR categoryName LIKE ?1 ESCAPE '\\') ORDER BY id LIMIT 100"),
          m_longOnly(db, "SELECT * FROM items WHERE type = 'item' AND rowid IN (SELECT rowid FROM item_search "
                         "WHERE item_search MATCH ?2) ORDER BY id LIMIT 100"),
          m_longOr(db, "SELECT * FROM items WHERE type = 'item' AND (rowid IN (SELECT rowid FROM item_search "
                       "WHERE item_search MATCH ?2) OR categoryName LIKE ?1 ESCAPE '\\') ORDER BY id LIMIT 100"),
          m_units(db, "SELECT * FROM item_units WHERE item IN (" + bench::placeholders(100) + ") ORDER BY rowid")
    {
    }
    std::vector<std::string> search(const QString& text)
    {
        const QByteArray like = likePattern(text);
        sqlite3_bind_text(m_category.stmt, 1, like.constData(), int(like.size()), SQLITE_TRANSIENT);
        const bool category = sqlite3_step(m_category.stmt) == SQLITE_ROW;
        sqlite3_reset(m_category.stmt);
        const bool trigrams = text.toUcs4().size() >= 3;
        Statement& read = trigrams ? (category ? m_longOr : m_longOnly) : (category ? m_shortOr : m_shortOnly);
        sqlite3_bind_text(read.stmt, 1, like.constData(), int(like.size()), SQLITE_TRANSIENT);
        if (trigrams) {
            const QByteArray p = phrase(text, false);
            sqlite3_bind_text(read.stmt, 2, p.constData(), int(p.size()), SQLITE_TRANSIENT);
        }
        const std::vector<std::string> ids = read.drainKeeping(read.column("id"));
        m_units.bindAll(ids, 100);
        benchmark::DoNotOptimize(m_units.drain());
        return ids;
    }

private:
    Statement m_category, m_shortOnly, m_shortOr, m_longOnly, m_longOr, m_units;
};

template <class Raw>
void expectSame(Raw& raw, const QString& text, const std::vector<Item>& found)
{
    const std::vector<std::string> ids = raw.search(text);
    const std::vector<QString> want = idsOf(found);
    if (ids.size() != want.size()) throw std::runtime_error("the bare road finds another number of items");
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (QString::fromStdString(ids[i]) != want[i]) throw std::runtime_error("the bare road finds other items");
}

void BM_SellBarLookup(benchmark::State& state)
{
    const ItemLookup lookup = ItemLookup::of(*shop().itemHelper);
    const QString text = textOf(state);
    RawSellBar raw(shop().database().handle());
    expectSame(raw, text, lookedUp(lookup, text));
    for (auto _ : state) benchmark::DoNotOptimize(lookedUp(lookup, text).size());
}

void BM_RawSellBar(benchmark::State& state)
{
    RawSellBar raw(shop().database().handle());
    const QString text = textOf(state);
    for (auto _ : state) benchmark::DoNotOptimize(raw.search(text).size());
}

void BM_DialogSearch(benchmark::State& state)
{
    const CatalogueSearch search = CatalogueSearch::goods(*shop().itemHelper);
    const QString text = textOf(state);
    RawDialog raw(shop().database().handle());
    expectSame(raw, text, dialogFound(search, text));
    for (auto _ : state) benchmark::DoNotOptimize(dialogFound(search, text).size());
}

void BM_RawDialog(benchmark::State& state)
{
    RawDialog raw(shop().database().handle());
    const QString text = textOf(state);
    for (auto _ : state) benchmark::DoNotOptimize(raw.search(text).size());
}

void BM_SellBarTyping(benchmark::State& state)
{
    const ItemLookup inner = ItemLookup::of(*shop().itemHelper);
    int answered = 0, searches = 0;
    QString lastAnswered;
    ItemLookup counted = inner;
    counted.byText = [&](const QString& text, int limit, ItemLookup::Listed answer) {
        ++searches;
        inner.byText(text, limit, [&answered, &lastAnswered, text, answer](std::vector<Item> items) {
            answer(std::move(items));
            lastAnswered = text;
            ++answered;
        });
    };
    const int pace = int(state.range(1));
    QWidget window;
    auto* bar = new ProductSearchBar(counted, false, nullptr, &window);
    window.resize(900, 600);
    bar->setGeometry(20, 20, 600, 48);
    window.show();
    QCoreApplication::processEvents();
    const QString text = textOf(state);
    double longest = 0;
    int asked = 0;
    for (auto _ : state) {
        bar->field()->clear();
        bench::sleepUntil([&] { return !bar->isSearchPending(); });
        QCoreApplication::processEvents();
        const int searchesBefore = searches;
        bench::Heartbeat heartbeat;
        // Key by key, as a cashier types: the bar searches on what was typed (a text set by
        // the program is not a search), and at a pace slower than its pause it searches
        // every beginning.
        bench::typeInto(bar->field(), text, pace);
        // From the last key: what the cashier waits for.
        const double lastKey = heartbeat.elapsedMs();
        const int before = answered;
        lastAnswered.clear();
        bench::sleepUntil([&] { return answered > before && lastAnswered == text && !bar->isSearchPending(); });
        state.SetIterationTime((heartbeat.elapsedMs() - lastKey) / 1e3);
        longest = std::max(longest, heartbeat.longestGapMs());
        asked += searches - searchesBefore;
    }
    state.counters["longest_gap_ms"] = longest;
    state.counters["searches"] = benchmark::Counter(asked, benchmark::Counter::kAvgIterations);
}

void texts(benchmark::internal::Benchmark* b)
{
    for (int i = 0; i < int(std::size(kTexts)); ++i) b->Arg(i);
    b->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
}

}  // namespace

BENCHMARK(BM_SellBarLookup)->Apply(texts);
BENCHMARK(BM_RawSellBar)->Apply(texts);
BENCHMARK(BM_DialogSearch)->Apply(texts);
BENCHMARK(BM_RawDialog)->Apply(texts);
// Keys 150 ms apart (within the bar's pause: one search) and 300 ms apart (past it:
// every beginning is searched, and the newest answer shown).
BENCHMARK(BM_SellBarTyping)
    ->ArgNames({"text", "pace_ms"})
    ->ArgsProduct({{0, 1, 2, 3}, {150, 300}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Iterations(5);

int main(int argc, char** argv)
{
    return korval::bench::runBenchmarks<QApplication>(argc, argv, [](QApplication& app) {
        theme::installUiFonts();
        theme::apply(app);
    });
}

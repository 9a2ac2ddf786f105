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

}  // namespace

BENCHMARK(BM_SearchOneLetter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSearchOneLetter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchTwoLetters)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSearchTwoLetters)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchThreeLetters)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSearchThreeLetters)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchTwoLettersNoMatch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSearchTwoLettersNoMatch)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return korval::bench::runBenchmarks(argc, argv); }

// The income statement and the trial balance over a shop of 2,000 accounts and a million
// postings (100,000 journal entries of ten lines over two years), each beside the same
// figures by the shortest road with bare SQLite statements (each account's sum along the
// account index, the chart rolled up in C++; checked to give the same figures) (target:
// 500 ms at the median). The figures are what is timed, and, apart, the figures with
// their PDF.
//
// Measured 2026-12-17 pinned to two cores, medians of 5 runs in random order, load
// 8.4-9.3 (wall ≈ 2 × CPU): income statement 82.1 ms CPU against bare 61.2 (1.34×; wall
// 164 / 122), trial balance 368 ms against 271 (1.36×; wall 739 / 542).
//
// Openings far into a long history (BM_Openings*): the trial balance and the general
// ledger's accounts of the current year on a shop whose year holds a tenth of its
// postings, with the nine tenths before it (older:1) or without them (older:0); goal
// older:1 within 1.5x older:0. Measured 2026-12-17, pinned to two cores, CPU medians of 5
// alternated repetitions, load 8-14 (noisy), in ms, older:0 -> older:1:
//   trial balance      100k: 11.2 -> 12.9 (1.15x)   1M: 83.5 -> 68.4 (0.82x)
//   ledger accounts    100k: 10.2 -> 12.6 (1.24x)   1M: 75.0 -> 80.4 (1.07x)
//   (another run: 14.4 -> 11.2, 62.9 -> 50.7; 9.2 -> 13.0 (1.42x), 51.4 -> 78.9 (1.53x))
//   before the checkpoints, same session: trial balance 13.2 -> 51.0 and 52.7 -> 399,
//   ledger accounts 19.8 -> 68.0 and 65.0 -> 429.
//   bare, when it still read the application's checkpoint row (no longer: see RawOpenings)
//   + the year's postings hashed: 6.2 -> 5.8 and 55.4 -> 36.4; 8.8 -> 9.6 and 63.2 -> 45.5.
// The checkpoints at start: 0.2-0.3 ms when kept; all nine of a ten-year file made anew
// (its first start after the upgrade) 177 ms at 100k, 1.05 s at 1M, once.
#include "bench/bench_support.h"
#include "bench/shop_files.h"
#include "bench/statements_shop.h"
#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/helpers/accounting/ledger_checkpoints.h"
#include "korval_pos/services/helpers/accounting/ledger_reader.h"
#include "korval_pos/services/helpers/statements/balances_guide.h"
#include "korval_pos/services/helpers/statements/general_ledger_book.h"
#include "korval_pos/services/helpers/statements/income_statement.h"
#include "korval_shared/documents/pdf_kit/pdf_kit.h"

#include <QGuiApplication>
#include <QHash>

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <unordered_map>

namespace {

using namespace korval;
using korval::bench::Statement;

constexpr int kEntries = korval::bench::kStatementEntries;
constexpr int kLinesPerEntry = korval::bench::kStatementLinesPerEntry;

DatabaseService& statementsShop() { return korval::bench::sharedStore(korval::bench::fillStatementsShop); }

const LedgerRange k2025 = LedgerRange::days(QDate(2025, 1, 1), QDate(2025, 12, 31));

void checkShop()
{
    DatabaseService& shop = statementsShop();
    const auto row = shop.database().queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM ledger_postings"));
    if (!row || (*row)["n"].get<long long>() != kEntries * kLinesPerEntry) throw std::runtime_error("unexpected postings");
    if (shop.ledger().accounts().size() != 2012) throw std::runtime_error("unexpected chart");
}

void BM_IncomeStatement(benchmark::State& state)
{
    checkShop();
    DatabaseService& shop = statementsShop();
    const IncomeStatement statement(shop.ledger(), *shop.ledgerReader);
    for (auto _ : state) {
        const IncomeStatementContent c = statement.read(k2025);
        if (c.expenses.size() != 3) throw std::runtime_error("unexpected income statement");
        benchmark::DoNotOptimize(c.netProfit());
    }
}

void BM_TrialBalance(benchmark::State& state)
{
    checkShop();
    DatabaseService& shop = statementsShop();
    const BalancesGuide guide(shop.ledger(), *shop.ledgerReader);
    for (auto _ : state) {
        const BalancesGuideContent c = guide.read(k2025);
        if (c.trial.empty() || c.totalDebit() != c.totalCredit()) throw std::runtime_error("unexpected trial balance");
        benchmark::DoNotOptimize(c.trial.data());
    }
}

// With its document: 2,000 rows over some 60 pages.
void BM_TrialBalancePdf(benchmark::State& state)
{
    checkShop();
    DatabaseService& shop = statementsShop();
    const BalancesGuide guide(shop.ledger(), *shop.ledgerReader);
    const QByteArray font = pdf::bundledFont(pdf::BundledFont::Regular);
    for (auto _ : state) benchmark::DoNotOptimize(guide.build(k2025, QStringLiteral("trial"), font).size());
}

// --- the same figures by the shortest road with bare statements -------------------------

// Each account's own debit − credit, one correlated sum along the account index per
// account, then every account's figure as the sum of its own and its sub-accounts'
// (up the parent numbers), in debit − credit.
struct RawChart {
    struct Row {
        std::string accountNo, name, parentNo;
        bool debtor = false;
        qint64 own = 0;
    };
    std::vector<Row> rows;
    std::unordered_map<std::string, qint64> net;  // by number, with everything below it

    qint64 asDebit(const std::string& no) const
    {
        const auto found = net.find(no);
        return found == net.end() ? 0 : found->second;
    }
};

RawChart rawChart(Statement& sums)
{
    RawChart chart;
    std::unordered_map<std::string, std::string> parent;
    while (sqlite3_step(sums.stmt) == SQLITE_ROW) {
        const auto text = [&](int c) {
            const unsigned char* t = sqlite3_column_text(sums.stmt, c);
            return std::string(t ? reinterpret_cast<const char*>(t) : "");
        };
        RawChart::Row row{text(0), text(1), text(2), sqlite3_column_int(sums.stmt, 3) != 0,
                          sqlite3_column_int64(sums.stmt, 4)};
        parent.emplace(row.accountNo, row.parentNo);
        chart.rows.push_back(std::move(row));
    }
    sqlite3_reset(sums.stmt);
    for (const RawChart::Row& r : chart.rows) {
        std::string no = r.accountNo;
        for (int depth = 0; depth < 16 && !no.empty(); ++depth) {  // a loop in the chart stops
            chart.net[no] += r.own;
            const auto up = parent.find(no);
            if (up == parent.end()) break;
            no = up->second;
        }
    }
    return chart;
}

// The income statement's lines: sales, its returns and discount, net sales, the stock,
// the purchases and the expenses (the sub-accounts of 5 but purchases and their
// returns), and the net profit.
struct RawIncome {
    qint64 netSales = 0;
    std::vector<qint64> expenses;
    qint64 netProfit = 0;
    bool operator==(const RawIncome&) const = default;
};

RawIncome rawIncome(const RawChart& chart)
{
    RawIncome out;
    const qint64 sales = -chart.asDebit("421"), returns = chart.asDebit("422"), discount = chart.asDebit("423");
    out.netSales = -chart.asDebit("42");
    benchmark::DoNotOptimize(sales + returns + discount);
    // Purchase returns (521) under their own heading are kept apart from the expenses.
    std::string returnsHeading;
    for (const RawChart::Row& r : chart.rows)
        if (r.accountNo == "521") returnsHeading = r.parentNo;
    for (const RawChart::Row& r : chart.rows)
        if (r.parentNo == "5" && r.accountNo != "54" && r.accountNo != returnsHeading)
            out.expenses.push_back(chart.asDebit(r.accountNo));
    out.netProfit = -chart.asDebit("4") - chart.asDebit("5") - chart.asDebit("61") + chart.asDebit("62");
    return out;
}

void BM_RawIncomeStatement(benchmark::State& state)
{
    checkShop();
    DatabaseService& shop = statementsShop();
    Statement sums(shop.database().handle(),
                   "SELECT a.accountNo, a.name, a.parentNo, a.type = 'debtor', (SELECT SUM(p.debit) - SUM(p.credit)"
                   " FROM ledger_postings p WHERE p.accountId = a.id AND p.date >= ?1 AND p.date < ?2) FROM accounts a"
                   " WHERE substr(a.accountNo, 1, 1) IN ('4', '5', '6')");
    const auto read = [&] {
        sums.bind(1, jText(k2025.from));
        sums.bind(2, jText(k2025.to));
        return rawIncome(rawChart(sums));
    };
    const IncomeStatementContent product = IncomeStatement(shop.ledger(), *shop.ledgerReader).read(k2025);
    RawIncome expected{product.netSales, {}, product.netProfit()};
    for (const NamedAmount& e : product.expenses) expected.expenses.push_back(e.cents);
    if (read() != expected) throw std::runtime_error("raw income statement differs");
    for (auto _ : state) benchmark::DoNotOptimize(read().netProfit);
}

// Every account's own balance up to the range's end: the trial rows of those that hold
// one, and each class's figure in its nature.
struct RawTrial {
    std::vector<std::tuple<std::string, qint64, qint64>> rows;  // number, debit, credit
    std::vector<qint64> classes;                                // "1" … "6", 0 without one
    bool operator==(const RawTrial&) const = default;
};

RawTrial rawTrial(const RawChart& chart)
{
    RawTrial out;
    out.classes.assign(6, 0);
    for (const RawChart::Row& r : chart.rows) {
        if (r.own != 0) out.rows.emplace_back(r.accountNo, r.own > 0 ? r.own : 0, r.own < 0 ? -r.own : 0);
        if (r.accountNo.size() == 1 && r.accountNo[0] >= '1' && r.accountNo[0] <= '6') {
            const qint64 n = chart.asDebit(r.accountNo);
            out.classes[std::size_t(r.accountNo[0] - '1')] = r.debtor ? n : -n;
        }
    }
    std::sort(out.rows.begin(), out.rows.end());
    return out;
}

void BM_RawTrialBalance(benchmark::State& state)
{
    checkShop();
    DatabaseService& shop = statementsShop();
    Statement sums(shop.database().handle(),
                   "SELECT a.accountNo, a.name, a.parentNo, a.type = 'debtor', (SELECT SUM(p.debit) - SUM(p.credit)"
                   " FROM ledger_postings p WHERE p.accountId = a.id AND p.date < ?1) FROM accounts a");
    const auto read = [&] {
        sums.bind(1, jText(k2025.to));
        return rawTrial(rawChart(sums));
    };
    const BalancesGuideContent product = BalancesGuide(shop.ledger(), *shop.ledgerReader).read(k2025);
    RawTrial expected;
    for (const TrialRow& r : product.trial) expected.rows.emplace_back(r.accountNo.toStdString(), r.debitCents, r.creditCents);
    std::sort(expected.rows.begin(), expected.rows.end());
    for (const GuideGroup& g : product.groups) expected.classes.push_back(g.cents.value_or(0));
    if (read() != expected) throw std::runtime_error("raw trial balance differs");
    for (auto _ : state) benchmark::DoNotOptimize(read().rows.data());
}

// --- openings far into a long history -----------------------------------------------------
//
// The year read is the current one (openings on its 1 January) and holds a tenth of the
// shop's postings (Arg 0: the shop's size); with Arg 1 = 1 the other nine tenths come in
// the nine years before it, with 0 the shop holds the year alone. Goal: the year read on
// the long shop within 1.5× the same read on the short one. Each shop is built once and
// kept on disk, and opened as the application opens its file (which makes the
// checkpoints of its years).

const int kYear = QDate::currentDate().year();
const LedgerRange kThisYear = LedgerRange::days(QDate(kYear, 1, 1), QDate(kYear, 12, 31));

DatabaseService& openingsShop(int postings, bool older)
{
    static std::map<std::pair<int, bool>, std::unique_ptr<DatabaseService>> shops;
    std::unique_ptr<DatabaseService>& shop = shops[{postings, older}];
    if (shop) return *shop;
    constexpr int kMinutesInYear = 365 * 24 * 60;
    const QString kind = QStringLiteral("openings%1-%2").arg(kYear).arg(older ? QStringLiteral("long") : QStringLiteral("year"));
    const QString path = bench::cachedShop(kind, postings, [&](const QString& file) {
        {
            auto service = DatabaseService::openAt(file);
            SqliteDatabase& db = service->database();
            SqliteDatabase::Transaction tx(db);
            bench::fillStatementsChart(db);
            const int yearEntries = postings / 10 / kLinesPerEntry;
            bench::fillStatementEntries(db, QStringLiteral("y"), yearEntries, QStringLiteral("%1-01-01").arg(kYear),
                                        kMinutesInYear / yearEntries);
            if (older) {
                const int olderEntries = postings / kLinesPerEntry - yearEntries;
                bench::fillStatementEntries(db, QStringLiteral("o"), olderEntries, QStringLiteral("%1-01-01").arg(kYear - 9),
                                            9 * kMinutesInYear / olderEntries);
            }
            tx.commit();
        }
        { auto service = DatabaseService::openAt(file); }  // its first start, as the shop's
    });
    shop = DatabaseService::openAt(path);
    shop->ledger().reloadAccounts();
    const auto row = shop->database().queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM ledger_postings"));
    const long long want = older ? postings : postings / 10;
    if (!row || (*row)["n"].get<long long>() != want || shop->ledger().accounts().size() != 2012)
        throw std::runtime_error("unexpected openings shop");
    return *shop;
}

void openingsArgs(benchmark::internal::Benchmark* b)
{
    b->ArgsProduct({{100000, 1000000}, {0, 1}})->ArgNames({"postings", "older"})->Unit(benchmark::kMillisecond);
}

// Every account's own debit balances over its credit ones: what both sides check.
qint64 trialDebit(const BalancesGuideContent& c) { return c.totalDebit(); }

void BM_OpeningsTrialBalance(benchmark::State& state)
{
    DatabaseService& shop = openingsShop(int(state.range(0)), state.range(1) != 0);
    const BalancesGuide guide(shop.ledger(), *shop.ledgerReader);
    for (auto _ : state) {
        const BalancesGuideContent c = guide.read(kThisYear);
        if (c.trial.empty() || c.totalDebit() != c.totalCredit()) throw std::runtime_error("unexpected trial balance");
        benchmark::DoNotOptimize(trialDebit(c));
    }
}

// Every posting account's opening, movement, closing and line count over the year.
void BM_OpeningsLedgerAccounts(benchmark::State& state)
{
    DatabaseService& shop = openingsShop(int(state.range(0)), state.range(1) != 0);
    const GeneralLedgerBook book(shop.database(), *shop.ledgerReader);
    for (auto _ : state) {
        const auto all = book.accounts(shop.ledger().accounts(), kThisYear);
        if (all.empty()) throw std::runtime_error("unexpected ledger accounts");
        benchmark::DoNotOptimize(all.data());
    }
}

// The bare side: the opening summed from the postings before the year (the checkpoints
// are the application's own work, kept as it writes: a bare read does not borrow them,
// so at older:1 it reads the nine tenths before and shows what they save); then the
// year's postings read along the date index and summed by account in a hash table (a
// GROUP BY would sort them first: 3.5 times slower at a million).
struct RawOpenings {
    explicit RawOpenings(sqlite3* db)
        : before(db, "SELECT accountId, SUM(debit), SUM(credit) FROM ledger_postings WHERE date < ?1 GROUP BY accountId"),
          within(db, "SELECT accountId, debit, credit FROM ledger_postings WHERE date >= ?1 AND date < ?2")
    {
    }
    struct Sums {
        long long debit = 0, credit = 0, lines = 0;
    };
    using ById = std::unordered_map<std::string, Sums>;
    // Each row's sums added to its account's; `lines`: a row is one posting.
    static void add(Statement& s, ById& into, bool lines)
    {
        std::string id;
        while (sqlite3_step(s.stmt) == SQLITE_ROW) {
            id.assign(reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, 0)), std::size_t(sqlite3_column_bytes(s.stmt, 0)));
            Sums& m = into[id];
            m.debit += sqlite3_column_int64(s.stmt, 1);
            m.credit += sqlite3_column_int64(s.stmt, 2);
            if (lines) ++m.lines;
        }
        sqlite3_reset(s.stmt);
    }
    // Opening sums and the year's, by account.
    std::pair<ById, ById> read()
    {
        const std::string from = kThisYear.from.toStdString(), to = kThisYear.to.toStdString();
        ById opening, year;
        sqlite3_bind_text(before.stmt, 1, from.data(), int(from.size()), SQLITE_TRANSIENT);
        add(before, opening, false);
        sqlite3_bind_text(within.stmt, 1, from.data(), int(from.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(within.stmt, 2, to.data(), int(to.size()), SQLITE_TRANSIENT);
        add(within, year, true);
        return {std::move(opening), std::move(year)};
    }
    Statement before, within;
};

// The trial balance's figure from the bare sums: each account's own debit balances.
qint64 rawTrialDebit(const RawOpenings::ById& opening, const RawOpenings::ById& year)
{
    std::unordered_map<std::string, long long> net;
    for (const auto& [id, m] : opening) net[id] += m.debit - m.credit;
    for (const auto& [id, m] : year) net[id] += m.debit - m.credit;
    qint64 debit = 0;
    for (const auto& [id, n] : net) debit += std::max(0LL, n);
    return debit;
}

void BM_RawOpeningsTrialBalance(benchmark::State& state)
{
    DatabaseService& shop = openingsShop(int(state.range(0)), state.range(1) != 0);
    RawOpenings raw(shop.database().handle());
    {
        const auto [opening, year] = raw.read();
        if (rawTrialDebit(opening, year) != BalancesGuide(shop.ledger(), *shop.ledgerReader).read(kThisYear).totalDebit())
            throw std::runtime_error("the bare trial balance differs");
    }
    for (auto _ : state) {
        const auto [opening, year] = raw.read();
        benchmark::DoNotOptimize(rawTrialDebit(opening, year));
    }
}

void BM_RawOpeningsLedgerAccounts(benchmark::State& state)
{
    DatabaseService& shop = openingsShop(int(state.range(0)), state.range(1) != 0);
    RawOpenings raw(shop.database().handle());
    Statement accounts(shop.database().handle(), "SELECT * FROM accounts");
    // The openings' and the line counts' sums, checked against the book's.
    const auto sums = [](const RawOpenings::ById& opening, const RawOpenings::ById& year) {
        long long net = 0, lines = 0;
        for (const auto& [id, m] : opening) net += m.debit - m.credit;
        for (const auto& [id, m] : year) lines += m.lines;
        return std::pair{net, lines};
    };
    {
        long long net = 0, lines = 0;
        for (const GeneralLedgerAccount& g :
             GeneralLedgerBook(shop.database(), *shop.ledgerReader).accounts(shop.ledger().accounts(), kThisYear)) {
            net += g.debtor ? g.openingCents : -g.openingCents;
            lines += g.lineCount;
        }
        const auto [opening, year] = raw.read();
        if (sums(opening, year) != std::pair{net, lines}) throw std::runtime_error("the bare ledger accounts differ");
    }
    for (auto _ : state) {
        if (accounts.drain() != 2012) throw std::runtime_error("unexpected raw accounts");
        const auto [opening, year] = raw.read();
        benchmark::DoNotOptimize(sums(opening, year));
    }
}

// What a start costs the checkpoints: nothing to make (every start), and every year's
// made anew (the first start of a file from before them: nine, for ten years of postings).
void BM_OpeningsCheckpointsAtStart(benchmark::State& state)
{
    DatabaseService& shop = openingsShop(int(state.range(0)), true);
    LedgerCheckpoints checkpoints(shop.database());
    const bool fresh = state.range(1) != 0;
    int made = 0;
    for (auto _ : state) {
        if (fresh) {
            state.PauseTiming();
            shop.database().executeScript(QStringLiteral("DELETE FROM ledger_checkpoints; DELETE FROM ledger_checkpoint_sums;"));
            state.ResumeTiming();
        }
        made = checkpoints.keepUp(QDate::currentDate());
    }
    if (made != (fresh ? 9 : 0)) throw std::runtime_error("unexpected checkpoints made");
    state.counters["made"] = made;
}

}  // namespace

BENCHMARK(BM_OpeningsCheckpointsAtStart)
    ->ArgsProduct({{100000, 1000000}, {0, 1}})
    ->ArgNames({"postings", "fresh"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpeningsTrialBalance)->Apply(openingsArgs);
BENCHMARK(BM_RawOpeningsTrialBalance)->Apply(openingsArgs);
BENCHMARK(BM_OpeningsLedgerAccounts)->Apply(openingsArgs);
BENCHMARK(BM_RawOpeningsLedgerAccounts)->Apply(openingsArgs);
BENCHMARK(BM_IncomeStatement)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawIncomeStatement)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrialBalance)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawTrialBalance)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrialBalancePdf)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return korval::bench::runBenchmarks<QGuiApplication>(argc, argv); }

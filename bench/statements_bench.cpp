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
#include "bench/bench_support.h"
#include "bench/statements_shop.h"
#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/helpers/accounting/ledger_reader.h"
#include "korval_pos/services/helpers/statements/balances_guide.h"
#include "korval_pos/services/helpers/statements/income_statement.h"
#include "korval_shared/documents/pdf_kit/pdf_kit.h"

#include <QGuiApplication>
#include <QHash>

#include <algorithm>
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

}  // namespace

BENCHMARK(BM_IncomeStatement)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawIncomeStatement)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrialBalance)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawTrialBalance)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrialBalancePdf)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return korval::bench::runBenchmarks<QGuiApplication>(argc, argv); }

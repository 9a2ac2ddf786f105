// The income statement and the trial balance over a shop of 2,000 accounts and a million
// postings (100,000 journal entries of ten lines over two years), each beside bare SQLite
// statements summing the same postings (target: 500 ms at the median). The figures are
// what is timed, and, apart, the figures with their PDF.
#include "bench/bench_support.h"
#include "bench/statements_shop.h"
#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/helpers/accounting/ledger_reader.h"
#include "korval_pos/services/helpers/statements/balances_guide.h"
#include "korval_pos/services/helpers/statements/income_statement.h"
#include "korval_shared/documents/pdf_kit/pdf_kit.h"

#include <QGuiApplication>
#include <QHash>

#include <stdexcept>
#include <string>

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

// --- the same sums with bare statements ----------------------------------------------

QHash<QByteArray, bool> rawNatures(sqlite3* db)
{
    QHash<QByteArray, bool> out;
    Statement natures(db, "SELECT id, type = 'debtor' FROM accounts");
    while (sqlite3_step(natures.stmt) == SQLITE_ROW)
        out.insert(QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(natures.stmt, 0))),
                   sqlite3_column_int(natures.stmt, 1) != 0);
    return out;
}

// The revenue, expense and goods accounts' sums over the range, by account.
void BM_RawIncomeStatement(benchmark::State& state)
{
    checkShop();
    sqlite3* db = statementsShop().database().handle();
    std::vector<std::string> ids;
    {
        Statement classes(db, "SELECT id FROM accounts WHERE substr(accountNo, 1, 1) IN ('4', '5', '6')");
        ids = classes.drainKeeping(0);
    }
    Statement sums(db, "SELECT accountId, SUM(debit), SUM(credit) FROM ledger_postings WHERE accountId IN (" +
                           korval::bench::placeholders(int(ids.size())) + ") AND date >= ?" +
                           std::to_string(ids.size() + 1) + " AND date < ?" + std::to_string(ids.size() + 2) +
                           " GROUP BY accountId");
    const std::string from = k2025.from.toStdString(), to = k2025.to.toStdString();
    for (auto _ : state) {
        const QHash<QByteArray, bool> debtor = rawNatures(db);
        sums.bindAll(ids, int(ids.size()));
        sqlite3_bind_text(sums.stmt, int(ids.size()) + 1, from.data(), int(from.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(sums.stmt, int(ids.size()) + 2, to.data(), int(to.size()), SQLITE_TRANSIENT);
        long long total = 0;
        int rows = 0;
        while (sqlite3_step(sums.stmt) == SQLITE_ROW) {
            const QByteArray id(reinterpret_cast<const char*>(sqlite3_column_text(sums.stmt, 0)));
            const long long d = sqlite3_column_int64(sums.stmt, 1), c = sqlite3_column_int64(sums.stmt, 2);
            total += debtor.value(id) ? d - c : c - d;
            ++rows;
        }
        sqlite3_reset(sums.stmt);
        if (rows == 0) throw std::runtime_error("unexpected raw sums");
        benchmark::DoNotOptimize(total);
    }
}

// Every account's sums up to the end, asked 500 accounts at a time as the guide does.
void BM_RawTrialBalance(benchmark::State& state)
{
    checkShop();
    sqlite3* db = statementsShop().database().handle();
    std::vector<std::string> ids;
    {
        Statement all(db, "SELECT id FROM accounts");
        ids = all.drainKeeping(0);
    }
    constexpr int kPart = 500;
    Statement sums(db, "SELECT accountId, SUM(debit), SUM(credit) FROM ledger_postings WHERE accountId IN (" +
                           korval::bench::placeholders(kPart) + ") AND date < ?" + std::to_string(kPart + 1) +
                           " GROUP BY accountId");
    const std::string to = k2025.to.toStdString();
    for (auto _ : state) {
        const QHash<QByteArray, bool> debtor = rawNatures(db);
        long long total = 0;
        int rows = 0;
        for (std::size_t at = 0; at < ids.size(); at += kPart) {
            const std::vector<std::string> part(ids.begin() + long(at), ids.begin() + long(std::min(ids.size(), at + kPart)));
            sums.bindAll(part, kPart);
            sqlite3_bind_text(sums.stmt, kPart + 1, to.data(), int(to.size()), SQLITE_TRANSIENT);
            while (sqlite3_step(sums.stmt) == SQLITE_ROW) {
                const QByteArray id(reinterpret_cast<const char*>(sqlite3_column_text(sums.stmt, 0)));
                const long long d = sqlite3_column_int64(sums.stmt, 1), c = sqlite3_column_int64(sums.stmt, 2);
                total += debtor.value(id) ? d - c : c - d;
                ++rows;
            }
            sqlite3_reset(sums.stmt);
        }
        if (rows == 0) throw std::runtime_error("unexpected raw sums");
        benchmark::DoNotOptimize(total);
    }
}

}  // namespace

BENCHMARK(BM_IncomeStatement)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawIncomeStatement)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrialBalance)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawTrialBalance)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrialBalancePdf)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return korval::bench::runBenchmarks<QGuiApplication>(argc, argv); }

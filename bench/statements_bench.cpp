// The income statement and the trial balance over a shop of 2,000 accounts and a million
// postings (100,000 journal entries of ten lines over two years), each beside bare SQLite
// statements summing the same postings (target: 500 ms at the median). The figures are
// what is timed, and, apart, the figures with their PDF.
#include "bench/bench_support.h"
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

constexpr int kEntries = 100000;
constexpr int kLinesPerEntry = 10;

// Five classes, five groups in each, 79 posting accounts in each group, and the
// accounts the statements know by number: 2,012 accounts. Each entry debits five
// accounts and credits five others, an entry every ten minutes from 2024-01-01.
DatabaseService& statementsShop()
{
    return korval::bench::sharedStore([](DatabaseService& service) {
        SqliteDatabase& db = service.database();
        db.executeScript(QStringLiteral(
            "WITH RECURSIVE d(c) AS (SELECT 1 UNION ALL SELECT c + 1 FROM d WHERE c < 5)"
            " INSERT INTO accounts (id, name, accountNo, isGeneral, isPrimary, type, subType, balance, creditLimit, lastModified)"
            " SELECT 'a' || c, 'Class ' || c, '' || c, 1, 1, CASE WHEN c IN (1, 5) THEN 'debtor' ELSE 'creditor' END,"
            "  CASE WHEN c IN (4, 5) THEN 'profits_and_losses' ELSE 'budget' END, 0, 0, '2024-01-01T00:00:00.000' FROM d;"
            "WITH RECURSIVE d(c) AS (SELECT 1 UNION ALL SELECT c + 1 FROM d WHERE c < 5),"
            " g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < 5)"
            " INSERT INTO accounts (id, name, accountNo, isGeneral, isPrimary, type, subType, parentNo, balance, creditLimit, lastModified)"
            " SELECT 'a' || c || n, 'Group ' || c || n, c || n, 0, 1, CASE WHEN c IN (1, 5) THEN 'debtor' ELSE 'creditor' END,"
            "  CASE WHEN c IN (4, 5) THEN 'profits_and_losses' ELSE 'budget' END, '' || c, 0, 0, '2024-01-01T00:00:00.000' FROM d, g;"
            "WITH RECURSIVE d(c) AS (SELECT 1 UNION ALL SELECT c + 1 FROM d WHERE c < 5),"
            " g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < 5),"
            " l(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM l WHERE k < 79)"
            " INSERT INTO accounts (id, name, accountNo, isGeneral, isPrimary, type, subType, parentNo, balance, creditLimit, lastModified)"
            " SELECT 'a' || c || n || printf('%03d', k), 'Account ' || c || n || k, c || n || printf('%03d', k), 0, 0,"
            "  CASE WHEN c IN (1, 5) THEN 'debtor' ELSE 'creditor' END,"
            "  CASE WHEN c IN (4, 5) THEN 'profits_and_losses' ELSE 'budget' END, c || n, 0, 0, '2024-01-01T00:00:00.000' FROM d, g, l;"
            "INSERT INTO accounts (id, name, accountNo, isGeneral, isPrimary, type, subType, parentNo, balance, creditLimit, lastModified) VALUES"
            " ('a421', 'Sales', '421', 0, 0, 'creditor', 'trading', '42', 0, 0, '2024-01-01T00:00:00.000'),"
            " ('a422', 'Returns', '422', 0, 0, 'debtor', 'trading', '42', 0, 0, '2024-01-01T00:00:00.000'),"
            " ('a423', 'Discount', '423', 0, 0, 'debtor', 'trading', '42', 0, 0, '2024-01-01T00:00:00.000'),"
            " ('a541', 'Purchases', '541', 0, 0, 'debtor', 'trading', '54', 0, 0, '2024-01-01T00:00:00.000'),"
            " ('a521', 'Purchase returns', '521', 0, 0, 'creditor', 'trading', '52', 0, 0, '2024-01-01T00:00:00.000'),"
            " ('a12101', 'Cash', '12101', 0, 0, 'debtor', 'cash', '12', 0, 0, '2024-01-01T00:00:00.000'),"
            " ('a216', 'VAT', '216', 0, 0, 'creditor', 'budget', '21', 0, 0, '2024-01-01T00:00:00.000');"
            "CREATE TEMP TABLE leaves AS SELECT row_number() OVER (ORDER BY accountNo) - 1 AS n, id, accountNo"
            " FROM accounts WHERE isPrimary = 0;"
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < 100000)"
            " INSERT INTO journal_entries (id, serialNo, date, type, user, userName, createdAt)"
            " SELECT printf('e%07d', i), printf('%09d', i + 1),"
            "  strftime('%Y-%m-%dT%H:%M:%S.000', '2024-01-01', printf('+%d minutes', 10 * i)), 'manual', 'u0', 'Keeper',"
            "  strftime('%Y-%m-%dT%H:%M:%S.000', '2024-01-01', printf('+%d minutes', 10 * i)) FROM n;"
            "WITH RECURSIVE k(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM k WHERE j + 1 < 10)"
            " INSERT INTO journal_entry_lines (id, journalEntryId, accountId, accountNo, accountName, debit, credit)"
            " SELECT e.id || '-' || k.j, e.id, a.id, a.accountNo, 'x',"
            "  CASE WHEN k.j < 5 THEN 10 + k.j + 0.25 ELSE 0 END, CASE WHEN k.j >= 5 THEN 5 + k.j + 0.25 ELSE 0 END"
            " FROM journal_entries e CROSS JOIN k"
            " JOIN leaves a ON a.n = (CAST(substr(e.id, 2) AS INTEGER) * 7 + k.j * 131) % (SELECT COUNT(*) FROM leaves)"
            " ORDER BY e.id, k.j;"
            "DROP TABLE leaves;"));
        service.ledger().reloadAccounts();
    });
}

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

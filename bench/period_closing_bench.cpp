// The figures a period closes with, over 100,000 journal entries of ten lines (a million
// postings) on 2,000 accounts across two years: the balances at the end of a quarter
// near the end and the quarter's own class totals (target: 500 ms at the median), beside
// bare SQLite statements summing the same postings.
#include "bench/bench_support.h"
#include "korval_pos/services/helpers/accounting/financial_period_helper.h"
#include "korval_pos/services/helpers/accounting/ledger.h"

#include <stdexcept>

namespace {

using namespace korval;
using korval::bench::Statement;

// Fills a store with generated books by one SQL script, has the ledger read the new chart, then
// times two ways to the quarter's sums. One goes through the period helper with the stored period
// "q"; the other steps two prepared statements over ledger_postings, one for everything before the
// quarter and one for the quarter itself. Both check their results in every pass, so a store that
// was not filled stops the run instead of giving a fast figure.
constexpr int kEntries = 100000;
// The script below writes 2000 as a literal of its own, so the two change together; the checks in
// both benchmarks rest on this number.
constexpr int kAccounts = 2000;

// Five class roots and 400 posting accounts under each; an entry every ten minutes
// from 2024-01-01 (two years), its ten lines on accounts spread over the chart.
DatabaseService& closingShop()
{
    DatabaseService& service = korval::bench::sharedStore([](DatabaseService& service) {
        // Account i falls under root 1 + i % 5: i = 7 gets number 30007 under root 3 and is a
        // creditor like that root. Line j of entry i goes to account (i * 7 + j * 211) % 2000. As
        // 7 and 2000 share no factor, 2,000 entries in a row reach each account once for every j.
        // The last entry is at 2025-11-25 10:30, so some postings lie past the quarter and must
        // stay out of its sums.
        service.database().executeScript(QStringLiteral(
            "WITH RECURSIVE c(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM c WHERE k < 5)"
            " INSERT INTO accounts (id, name, accountNo, isGeneral, isPrimary, type, subType, balance, creditLimit, lastModified)"
            " SELECT 'root-' || k, 'Class ' || k, CAST(k AS TEXT), 1, 1, CASE WHEN k IN (1, 5) THEN 'debtor' ELSE 'creditor' END,"
            "  'budget', 0, 0, '2024-01-01T00:00:00.000' FROM c;"
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < 2000)"
            " INSERT INTO accounts (id, name, accountNo, isGeneral, isPrimary, type, subType, parentNo, balance, creditLimit,"
            "  lastModified)"
            " SELECT 'acc-' || i, 'Account ' || i, CAST(1 + i % 5 AS TEXT) || printf('%04d', i), 0, 0,"
            "  CASE WHEN i % 5 IN (0, 4) THEN 'debtor' ELSE 'creditor' END, 'budget', CAST(1 + i % 5 AS TEXT), 0, 0,"
            "  '2024-01-01T00:00:00.000' FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < 100000)"
            " INSERT INTO journal_entries (id, serialNo, date, type, user, userName, createdAt)"
            " SELECT printf('e%09d', i), printf('%09d', i + 1),"
            "  strftime('%Y-%m-%dT%H:%M:%S.000', '2024-01-01', printf('+%d minutes', 10 * i)), 'manual', 'u1', 'Amal',"
            "  strftime('%Y-%m-%dT%H:%M:%S.000', '2024-01-01', printf('+%d minutes', 10 * i)) FROM n;"
            "WITH RECURSIVE k(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM k WHERE j + 1 < 10)"
            " INSERT INTO journal_entry_lines (id, journalEntryId, accountId, accountNo, accountName, debit, credit)"
            " SELECT e.id || '-' || k.j, e.id, 'acc-' || ((CAST(substr(e.id, 2) AS INTEGER) * 7 + k.j * 211) % 2000), '', '',"
            "  CASE WHEN k.j < 5 THEN 10.25 + k.j ELSE 0 END, CASE WHEN k.j >= 5 THEN 4.1 + k.j ELSE 0 END"
            " FROM journal_entries e CROSS JOIN k ORDER BY e.id, k.j;"
            "INSERT INTO financial_periods (id, periodName, startDate, endDate, status, openingBalances, closingBalances,"
            "  createdAt, lastModified)"
            " VALUES ('q', 'Q3 2025', '2025-07-01T00:00:00.000', '2025-09-30T00:00:00.000', 'open', '{}', '{}',"
            "  '2025-07-01T00:00:00.000', '2025-07-01T00:00:00.000');"));
    });
    // The accounts were inserted by plain SQL, past the ledger, so it reads them again before a
    // benchmark asks it for the chart.
    service.ledger().reloadAccounts();
    return service;
}

void BM_PeriodFigures(benchmark::State& state)
{
    DatabaseService& service = closingShop();
    const FinancialPeriod period = *service.financialPeriodHelper->getFinancialPeriodById(QStringLiteral("q"));
    if (service.ledger().accounts().size() != kAccounts + 5) throw std::runtime_error("unexpected chart");
    for (auto _ : state) {
        const FinancialPeriodHelper::PeriodFigures f = service.financialPeriodHelper->calculatePeriodFigures(period);
        // More than 2,000 balances are accepted, fewer are not; a revenue total of zero would mean
        // that the quarter's postings were missed.
        if (f.balances.size() < kAccounts || f.totals.revenueCents == 0)
            throw std::runtime_error("unexpected figures");
        benchmark::DoNotOptimize(f.totals.assetsCents);
    }
}

// --- the same sums with bare statements ----------------------------------------------

void BM_RawPeriodFigures(benchmark::State& state)
{
    sqlite3* db = closingShop().database().handle();
    Statement before(db, "SELECT accountId, SUM(debit), SUM(credit) FROM ledger_postings"
                         " WHERE date < '2025-07-01T00:00:00.000' GROUP BY accountId");
    // The upper bound is the midnight after the last day, so an entry at 2025-09-30T23:50 counts
    // although the period row ends at 2025-09-30T00:00. Dates of one fixed ISO width compare as
    // text in order of time.
    Statement within(db, "SELECT accountId, SUM(debit), SUM(credit) FROM ledger_postings"
                         " WHERE date >= '2025-07-01T00:00:00.000' AND date < '2025-10-01T00:00:00.000' GROUP BY accountId");
    for (auto _ : state) {
        // The quarter's 92 days hold 144 entries each, 13,248 in all, far more than the 2,000 that
        // reach every account, so both statements give one row per account.
        if (before.drain() != kAccounts || within.drain() != kAccounts) throw std::runtime_error("unexpected raw sums");
    }
}

}  // namespace

BENCHMARK(BM_PeriodFigures)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawPeriodFigures)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return korval::bench::runBenchmarks(argc, argv); }

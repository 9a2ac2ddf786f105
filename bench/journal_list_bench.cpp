// The journal list over 250,000 entries of ten lines (2.5 million lines) and 25,000
// vouchers among the older records: the 200 newest with their lines, unfiltered and for
// one type over a month (target: 30 ms at the median), each beside bare SQLite statements
// reading the same rows.
#include "bench/bench_support.h"
#include "korval_pos/services/helpers/accounting/journal_list_helper.h"

#include <stdexcept>
#include <string>

namespace {

using namespace korval;
using korval::bench::Statement;

constexpr int kEntries = 250000;
// The seeding script writes its own 10 as the bound of its line recursion, while both benchmarks
// check their results against this constant, so the two change together.
constexpr int kLinesPerEntry = 10;
constexpr int kVouchers = 25000;
// Taken from the application's own limit. The bare query spells the same figure as LIMIT 200, and
// its size check throws if the two part.
constexpr int kListed = JournalListQuery::kLimit;

// Ids grow with time as record ids do: an entry every two minutes from 2024-01-01 (in
// March 2024 about 22,000 of them), a voucher every eighteen, all older than the newest
// 25,000 entries.
DatabaseService& journalShop()
{
    return korval::bench::sharedStore([](DatabaseService& service) {
        SqliteDatabase& db = service.database();
        // Ids are a 13-digit hex time and an 11-digit counter, zero-padded so that text order is
        // time order. Entry i falls on minute 2i and voucher i on minute 18i + 1: voucher 1 (19)
        // sorts between entries 9 (18) and 10 (20), and no two share a time. The last voucher is
        // at minute 449,983 and the last entry at 499,998, so the newest 200 records are all
        // entries. Lines are inserted in entry order, which keeps each entry's ten together by
        // rowid; debits and credits both come to 60.
        db.executeScript(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < 250000)"
            " INSERT INTO journal_entries (id, serialNo, date, type, user, userName, note, createdAt)"
            " SELECT printf('%013x%011d', 1099511627776 + 2 * i, i), printf('%09d', i + 1),"
            "  strftime('%Y-%m-%dT%H:%M:%S.000', '2024-01-01', printf('+%d minutes', 2 * i)),"
            "  CASE i % 4 WHEN 0 THEN 'sale' WHEN 1 THEN 'manual' WHEN 2 THEN 'expense' ELSE 'cash_in' END,"
            "  'u' || (i % 4), 'Keeper ' || (i % 4), CASE WHEN i % 3 = 0 THEN NULL ELSE 'Note ' || i END,"
            "  strftime('%Y-%m-%dT%H:%M:%S.000', '2024-01-01', printf('+%d minutes', 2 * i)) FROM n;"
            "WITH RECURSIVE k(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM k WHERE j + 1 < 10)"
            " INSERT INTO journal_entry_lines (id, journalEntryId, accountId, accountNo, accountName, debit, credit)"
            " SELECT e.id || '-' || k.j, e.id, 'acc-' || k.j, '1210' || k.j, 'Account ' || k.j,"
            "  CASE WHEN k.j < 5 THEN 10 + k.j ELSE 0 END, CASE WHEN k.j >= 5 THEN 5 + k.j ELSE 0 END"
            " FROM journal_entries e CROSS JOIN k ORDER BY e.id, k.j;"
            "INSERT INTO accounts (id, name, accountNo, isGeneral, isPrimary, type, balance, creditLimit)"
            " VALUES ('cash', 'Treasury', '12101', 0, 0, 'debtor', 0, 0), ('buys', 'Purchases', '541', 0, 0, 'debtor', 0, 0);"
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < 25000)"
            " INSERT INTO bonds (id, serialNo, fromAccount, fromName, toAccount, toName, user, userName, type, price,"
            "  note, createdAt)"
            " SELECT printf('%013x%011d', 1099511627776 + 18 * i + 1, i), printf('%09d', i + 1), 'cash', 'Treasury',"
            "  'buys', 'Purchases', 'u0', 'Keeper 0', 'purchase_cash', 100 + i % 50, NULL,"
            "  strftime('%Y-%m-%dT%H:%M:%S.000', '2024-01-01', printf('+%d minutes', 18 * i + 1)) FROM n;"));
    });
}

// The bare statements spell the same month as from 1 March up to, but not including, 1 April; a
// change here must be made there too. Every fourth entry is an expense, about 5,580 of the month's
// 22,320, far more than the list holds.
const JournalListQuery kMarchExpenses{.type = QStringLiteral("expense"),
                                      .days = DateRange{QDate(2024, 3, 1), QDate(2024, 3, 31)}};

void BM_JournalList(benchmark::State& state)
{
    // Built before the loop, so filling the shop is not timed.
    JournalListHelper journal(journalShop().database());
    const JournalListQuery query = state.range(0) ? kMarchExpenses : JournalListQuery{};
    for (auto _ : state) {
        const std::vector<JournalEntry> entries = journal.journal(query);
        // Ten lines on the first record holds for both arguments, because no voucher reaches
        // either list: they are too old for the first and of another type for the second.
        if (entries.size() != kListed || entries.front().lines.size() != kLinesPerEntry)
            throw std::runtime_error("unexpected journal");
        benchmark::DoNotOptimize(entries.data());
    }
}

// --- the same reads with bare statements ---------------------------------------------

void BM_RawJournalList(benchmark::State& state)
{
    sqlite3* db = journalShop().database().handle();
    const bool filtered = state.range(0) != 0;
    // The unary plus keeps SQLite from using an index on type, leaving the date range to choose
    // the path. Dates are fixed-width ISO text, so comparing them as text compares times.
    const std::string entryWhere =
        filtered ? " WHERE +type = 'expense' AND date >= '2024-03-01T00:00:00.000' AND date < '2024-04-01T00:00:00.000'" : "";
    const std::string voucherWhere =
        filtered ? " WHERE +b.type = 'expense' AND b.createdAt >= '2024-03-01T00:00:00.000'"
                   " AND b.createdAt < '2024-04-01T00:00:00.000'"
                 : "";
    // Both halves must give the same 18 columns in the same order, hence the NULLs where an entry
    // has no voucher fields. The ORDER BY and LIMIT apply to the union, not to its second half.
    // Both statements are prepared once, outside the timing.
    Statement records(db, "SELECT id, serialNo, date, type, sourceType, sourceId, user, userName, note, createdAt,"
                          " NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0 AS voucher FROM journal_entries" +
                              entryWhere +
                              " UNION ALL SELECT b.id, b.serialNo, b.createdAt, b.type, NULL, NULL, b.user, b.userName,"
                              " b.note, b.createdAt, b.fromAccount, b.fromName, fa.accountNo, b.toAccount, b.toName,"
                              " ta.accountNo, b.price, 1 FROM bonds b LEFT JOIN accounts fa ON fa.id = b.fromAccount"
                              " LEFT JOIN accounts ta ON ta.id = b.toAccount" +
                              voucherWhere + " ORDER BY id DESC LIMIT 200");
    Statement lines(db, "SELECT * FROM journal_entry_lines WHERE journalEntryId IN (" +
                            korval::bench::placeholders(kListed) + ") ORDER BY rowid");
    for (auto _ : state) {
        const std::vector<std::string> ids = records.drainKeeping(0);
        lines.bindAll(ids, kListed);
        // 200 entries of 10 lines make 2,000 rows; a voucher among the ids would have no lines and
        // leave the count short.
        if (ids.size() != kListed || lines.drain() != kListed * kLinesPerEntry) throw std::runtime_error("unexpected raw journal");
    }
}

}  // namespace

// 0: every record; 1: one type over March 2024.
BENCHMARK(BM_JournalList)->Arg(0)->Arg(1)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawJournalList)->Arg(0)->Arg(1)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return korval::bench::runBenchmarks(argc, argv); }

// Cost of posting a quick voucher (a deposit from a capital account to a cash account,
// each five levels deep in a chart of 2,000 accounts): the poster's checks, the number,
// the entry and its two lines, ten balances up both chains, the counter and the queue
// rows, in one transaction; beside the same rows written with bare SQLite statements in
// one transaction on the same connection. The posting should stay within 10 ms at the
// median. BM_QuickVoucherVsRaw runs the two as pairs, alternating which goes first, and
// reports the medians of each side and of the pairs' ratios.
#include "bench/bench_support.h"
#include "bench/posting_shop.h"
#include "korval_pos/screens/finance/quick_voucher_poster.h"
#include "korval_pos/services/helpers/accounting/journal_entry_helper.h"
#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/helpers/devices/document_counters.h"
#include "korval_shared/models/user.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <stdexcept>

namespace {

using namespace korval;

const User kKeeper{.id = QStringLiteral("u-books"), .name = QStringLiteral("Huda"), .roles = {QStringLiteral("bonds")}};

// The parent is given by its account number, not by its id. An account without a parent becomes a
// general one, and the caller says whether it is primary.
Account chartAccount(const QString& no, const char* type, const char* subType, const QString& parent, bool primary)
{
    Account a;
    a.id = QStringLiteral("acc-") + no;
    a.accountNo = no;
    a.name = no;
    a.type = QLatin1String(type);
    a.subType = QLatin1String(subType);
    if (!parent.isEmpty()) a.parentNo = parent;
    a.isGeneral = parent.isEmpty();
    a.isPrimary = primary;
    return a;
}

// Two chains of five levels, and filler leaves up to 2,000 accounts.
DatabaseService& shop()
{
    // The accounts go straight into the table, so the ledger has to reload them at the end;
    // deposit() looks them up through the ledger.
    return bench::sharedStore([](DatabaseService& service) {
        SqliteDatabase& db = service.database();
        Json device = bench::postingDevice(QStringLiteral("Voucher shop")).toMap();
        device["syncStatus"] = 1;
        db.insert(QStringLiteral("device"), device);
        std::vector<Account> chart;
        // Each number's parent is the one before it in the list. All but the last are primary,
        // which leaves the fifth level as the leaf to post to.
        const auto chain = [&](const char* type, const char* subType, const QStringList& numbers) {
            for (int i = 0; i < numbers.size(); ++i)
                chart.push_back(chartAccount(numbers[i], type, subType, i ? numbers[i - 1] : QString(), i + 1 < numbers.size()));
        };
        chain("debtor", "cash", {"1", "12", "121", "1211", "12111"});
        chain("creditor", "capital", {"3", "31", "311", "3111", "31111"});
        // The chains give 10 accounts, so this adds 1,990 leaves, numbered 12110002 to 12111991.
        // They are siblings of 12111 and cannot clash with its shorter number.
        for (int i = 0; chart.size() < 2000; ++i)
            chart.push_back(chartAccount(QStringLiteral("1211%1").arg(i + 2, 4, 10, QLatin1Char('0')), "debtor", "cash",
                                         QStringLiteral("1211"), false));
        for (const Account& a : chart) db.insert(QStringLiteral("accounts"), a.toMap());
        service.ledger().reloadAccounts();
    });
}

// Needs the two leaf accounts that shop() creates, 31111 as the source and 12111 as the target.
QuickVoucherDraft deposit()
{
    QuickVoucherDraft d;
    d.kind = VoucherKind::Deposit;
    d.from = *shop().ledger().accountByNo(QStringLiteral("31111"));
    d.to = *shop().ledger().accountByNo(QStringLiteral("12111"));
    d.amountCents = 125;
    d.note = QStringLiteral("bench");
    return d;
}

// What one posting wrote, written again bare with fresh ids.
class RawVoucher {
public:
    // Learns what to write by posting one real voucher and comparing the database before and after
    // it. That voucher stays in the store. The statements for the replay are then prepared once,
    // so post() has only to bind and run them.
    explicit RawVoucher(DatabaseService& service) : m_db(service.database())
    {
        std::map<std::string, double> before;
        for (const Json& a : m_db.query(QStringLiteral("SELECT id, balance FROM accounts")))
            before[a["id"].get<std::string>()] = a["balance"].get<double>();
        // Has to be read before the posting: the queue rows above this mark are the ones the
        // voucher added. An empty queue gives 0.
        const long long mark =
            (*m_db.queryOne(QStringLiteral("SELECT COALESCE(MAX(rowid), 0) AS m FROM sync_queue")))["m"].get<long long>();
        QuickVoucherPoster poster(*service.journalEntryHelper, service.counters());
        const auto stored = poster.post(kKeeper, deposit());
        if (!stored) throw std::runtime_error("voucher refused");
        const Json id = jText(*stored->id);
        // Keeps the rows in the order they are taken, the entry first, then its lines, then the
        // queue rows; post() inserts them in that same order.
        const auto take = [&](const char* table, const QString& where, const std::vector<Json>& args) {
            for (Json& row : m_db.query(QStringLiteral("SELECT * FROM ") + QLatin1String(table) + QStringLiteral(" WHERE ") + where, args))
                m_rows.emplace_back(table, std::move(row));
        };
        take("journal_entries", QStringLiteral("id = ?"), {id});
        take("journal_entry_lines", QStringLiteral("journalEntryId = ?"), {id});
        take("sync_queue", QStringLiteral("rowid > ?"), {mark});
        for (const Json& a : m_db.query(QStringLiteral("SELECT id, balance FROM accounts"))) {
            // An account the voucher did not touch reads back the same number, so its difference
            // is exactly 0 and it is left out.
            const double change = a["balance"].get<double>() - before[a["id"].get<std::string>()];
            if (change != 0) m_balances.emplace_back(a["id"].get<std::string>(), change);
        }
        // Two chains of five levels make ten accounts. Any other count means the replay would not
        // do the same work as the posting.
        if (m_balances.size() != 10) throw std::runtime_error("the voucher did not reach both chains");
        sqlite3* db = m_db.handle();
        for (const auto& [table, row] : m_rows) {
            // Rows of one table come from SELECT * and share their columns, so the first row seen
            // is enough to build the table's insert.
            if (m_inserts.count(table)) continue;
            std::string cols, marks;
            for (const auto& [key, value] : row.items()) {
                // The queue's own id is left out of the columns. post() must skip it too and walk
                // the keys in the same order, or its values would land in the wrong columns.
                if (table == "sync_queue" && key == "id") continue;
                cols += (cols.empty() ? "\"" : ", \"") + key + "\"";
                marks += marks.empty() ? "?" : ", ?";
            }
            m_inserts[table] = std::make_unique<bench::Statement>(db, "INSERT INTO " + table + " (" + cols + ") VALUES (" + marks + ")");
        }
        // Adds to the stored balance, so repeated rounds accumulate as real postings do.
        m_balance = std::make_unique<bench::Statement>(db, "UPDATE accounts SET balance = balance + ? WHERE id = ?");
        m_counter = std::make_unique<bench::Statement>(db, "UPDATE device SET currentJournalEntry = ? WHERE id = ?");
        // IMMEDIATE takes the write lock at the start and not at the first insert.
        m_begin = std::make_unique<bench::Statement>(db, "BEGIN IMMEDIATE");
        m_commit = std::make_unique<bench::Statement>(db, "COMMIT");
    }

    // Writes one copy of the captured voucher in a transaction of its own, so none may be open on
    // the connection when it is called.
    void post()
    {
        // The suffix makes the ids new in each round: -raw1, then -raw2. Another RawVoucher starts
        // again from 1, but on the id of the voucher it posted itself.
        const std::string suffix = "-raw" + std::to_string(++m_round);
        m_begin->run();
        for (const auto& [table, row] : m_rows) {
            bench::Statement& st = *m_inserts[table];
            int i = 0;
            for (const auto& [key, value] : row.items()) {
                if (table == "sync_queue" && key == "id") continue;
                // The entry's id and the lines' journalEntryId get the same suffix, so the copied
                // lines still belong to the copied entry. The other values are bound as they were
                // captured.
                const bool isId = key == "id" || key == "journalEntryId" || (key == "recordId" && table == "sync_queue");
                st.bind(++i, isId && value.is_string() ? Json(value.get<std::string>() + suffix) : value);
            }
            st.run();
        }
        for (const auto& [account, change] : m_balances) {
            m_balance->bind(1, change);
            m_balance->bind(2, account);
            m_balance->run();
        }
        m_counter->bind(1, Json("000000001"));
        m_counter->bind(2, Json("dev1"));
        m_counter->run();
        m_commit->run();
    }

private:
    SqliteDatabase& m_db;
    // Table name and full row, in insertion order.
    std::vector<std::pair<std::string, Json>> m_rows;
    // Account id and the amount one voucher adds to its balance.
    std::vector<std::pair<std::string, double>> m_balances;
    std::map<std::string, std::unique_ptr<bench::Statement>> m_inserts;
    std::unique_ptr<bench::Statement> m_balance, m_counter, m_begin, m_commit;
    long long m_round = 0;
};

// Takes a copy because it sorts. An even count averages the two middle values: 4, 1, 3, 2 gives
// 2.5.
double median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// Returns seconds, the unit SetIterationTime expects, from a clock that does not jump when the
// system time is changed.
template <class F>
double wall(F&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The poster and the draft are made once, outside the timing; each iteration posts the same draft
// as a further voucher.
void BM_QuickVoucher(benchmark::State& state)
{
    QuickVoucherPoster poster(*shop().journalEntryHelper, shop().counters());
    const QuickVoucherDraft draft = deposit();
    for (auto _ : state)
        if (!poster.post(kKeeper, draft)) throw std::runtime_error("voucher refused");
    state.SetItemsProcessed(state.iterations());
}

void BM_RawQuickVoucher(benchmark::State& state)
{
    // The constructor's real posting happens before the loop and is not timed.
    RawVoucher raw(shop());
    for (auto _ : state) raw.post();
    state.SetItemsProcessed(state.iterations());
}

// One posting and one bare write per iteration, in alternating order.
void BM_QuickVoucherVsRaw(benchmark::State& state)
{
    RawVoucher raw(shop());
    QuickVoucherPoster poster(*shop().journalEntryHelper, shop().counters());
    const QuickVoucherDraft draft = deposit();
    std::vector<double> postMs, rawMs, ratio;
    int round = 0;
    for (auto _ : state) {
        const auto post = [&] {
            if (!poster.post(kKeeper, draft)) throw std::runtime_error("voucher refused");
        };
        double p = 0, r = 0;
        // Odd rounds post first and even rounds write bare first, so neither side gains from
        // regularly running second on a warm cache.
        if (++round % 2) {
            p = wall(post);
            r = wall([&] { raw.post(); });
        } else {
            r = wall([&] { raw.post(); });
            p = wall(post);
        }
        // With manual time the reported duration is the posting's alone; the bare side shows up
        // just in the counters.
        state.SetIterationTime(p);
        postMs.push_back(p * 1e3);
        rawMs.push_back(r * 1e3);
        // The ratio is taken within each pair, so a slow moment that hits both sides largely
        // cancels out. Its median can differ from the ratio of the medians: the pairs 2/1, 3/3 and
        // 8/4 give 2, while the medians 3 and 3 would give 1.
        ratio.push_back(p / r);
    }
    state.counters["post_ms"] = median(postMs);
    state.counters["raw_ms"] = median(rawMs);
    state.counters["x_wall"] = median(ratio);
}

}  // namespace

BENCHMARK(BM_QuickVoucher)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_RawQuickVoucher)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);
// The fixed 200 iterations give 100 pairs in each order, and the single repetition lets the
// medians cover all of them.
BENCHMARK(BM_QuickVoucherVsRaw)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(200)->Repetitions(1);

int main(int argc, char** argv) { return korval::bench::runBenchmarks(argc, argv); }

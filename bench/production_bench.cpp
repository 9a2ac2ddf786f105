// Cost of a production run of a 50-line bill (checks, materials read, 51 stock moves with
// their movements, the new purchase price, the journal entry and its balances, the
// counter and the queue rows, one transaction) beside the same writes made with bare
// SQLite statements in one transaction on the same connection. A run should take at most
// 20 ms at the median. BM_ProduceVsRaw runs the two as pairs, alternating which goes
// first, and reports the medians of each side and of their ratio.
#include "bench/bench_support.h"
#include "bench/posting_shop.h"
#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/services/helpers/production/bom_helper.h"
#include "korval_pos/services/helpers/production/production_helper.h"
#include "korval_shared/models/user.h"
#include "korval_shared/utils/bson_id.h"

#include <algorithm>
#include <chrono>

namespace {

using namespace korval;

// Seeds one shop with accounts, goods and a bill, then measures a production run through the
// helper against hand-written statements for a like set of rows. produceOnce reads the product and
// posts one unit of it; RawProduction keeps its statements prepared and runs them between one
// BEGIN and one COMMIT. Both sides change the same store, so stock, movements and queue rows grow
// as the benchmarks go on. The paired benchmark therefore times the two next to each other in
// every round, where both meet the store at nearly the same size.
constexpr int kBillLines = 50;

const User& productionBenchActor()
{
    static const User actor{.id = QStringLiteral("u-prod"), .name = QStringLiteral("Salim"),
                            .roles = {QStringLiteral("inventoryManage")}};
    return actor;
}

// A shop with 2,000 goods, 50 of them the materials of the product "P".
DatabaseService& productionShop()
{
    return bench::sharedStore([](DatabaseService& service) {
        SqliteDatabase& db = service.database();
        bench::seedPostingShop(db, bench::postingDevice(QStringLiteral("Bench")));
        // Adds the accounts that the sale's chart lacks. Account 124 hangs under 12, which
        // seedPostingShop has just written, so that call comes first; an empty parent marks a root
        // and leaves parentNo unset.
        for (const auto& [no, parent] : {std::pair{"124", "12"}, {"5", ""}, {"54", "5"}}) {
            Account a;
            a.id = QStringLiteral("acc-") + QLatin1String(no);
            a.accountNo = QLatin1String(no);
            a.name = QLatin1String(no);
            a.type = QStringLiteral("debtor");
            if (*parent) a.parentNo = QLatin1String(parent);
            db.insert(QStringLiteral("accounts"), a.toMap());
        }
        // Each run takes one piece of a material, so a stock of 500,000 outlasts any number of
        // passes made here. The purchase price of 1.25 gives a run of 50 materials a cost of 62.5,
        // the amount the bare entry uses.
        for (int i = 0; i < 2000; ++i) {
            const QString id = QStringLiteral("g%1").arg(i);
            db.execute(QStringLiteral("INSERT INTO items (id, name, unit, qty, isProductionItem) VALUES (?, ?, ?, 500000, 0)"),
                       {jText(id), jText(id), jText(id + QStringLiteral("-u"))});
            db.execute(QStringLiteral("INSERT INTO item_units (id, item, name, qty, purchasePrice) VALUES (?, ?, 'u', 1, 1.25)"),
                       {jText(id + QStringLiteral("-u")), jText(id)});
        }
        db.executeScript(QStringLiteral(
            "INSERT INTO items (id, name, unit, qty, isProductionItem) VALUES ('P', 'P', 'p-u', 0, 1);"
            "INSERT INTO item_units (id, item, name, qty, purchasePrice) VALUES ('p-u', 'P', 'u', 1, 10);"));
        // The accounts went in by plain inserts, so the ledger has to read them again before a run
        // posts to them.
        service.ledger().reloadAccounts();
        BOM bill{.itemId = QStringLiteral("P"), .productionMode = QStringLiteral("manual")};
        // Steps of 37 spread the materials over the table: g0, g37 and so on up to g1813. That
        // stays below 2,000, so all 50 goods exist and none comes twice. RawProduction uses the
        // same step and must follow a change here.
        for (int i = 0; i < kBillLines; ++i)
            bill.items.push_back(BOMItem{.itemId = QStringLiteral("g%1").arg(i * 37), .qty = 1});
        if (!service.bomHelper->createBom(productionBenchActor(), bill)) throw std::runtime_error("bill refused");
    });
}

// Reads the product anew for each run, because the run before has changed its stock; this read is
// part of the measured time. A refused run throws, so a quick refusal is not counted as a quick
// run.
void produceOnce(DatabaseService& service)
{
    const std::optional<Item> product = service.itemHelper->findItemById(QStringLiteral("P"));
    if (!service.productionHelper->postProduceN(productionBenchActor(), *product, 1))
        throw std::runtime_error("run refused");
}

// The rows a run writes, written bare: per material its stock, movement and queue row;
// the product's price, stock, movement and queue rows; the counter; the entry, its two
// lines, its queue row and the balances of 124 and the accounts above it.
class RawProduction {
public:
    explicit RawProduction(DatabaseService& service) : m_db(service.database().handle()) {}

    // Takes the write lock at the start with BEGIN IMMEDIATE and commits once, so all the rows
    // share the cost of a single commit. One time stamp, taken at the top, serves every row.
    void post()
    {
        exec("BEGIN IMMEDIATE");
        const std::string now = DateTime::now().toIso().toStdString();
        for (int i = 0; i < kBillLines; ++i) {
            const std::string item = "g" + std::to_string(i * 37);
            const std::string movement = BsonId::generate().toStdString();
            m_readItem.bind(1, item);
            // The row is read and dropped: the read is there only because a run also has to read
            // its materials.
            m_readItem.drain();
            // One statement moves stock both ways: -1 for a material here, +1 for the product
            // after the loop.
            m_stock.bind(1, -1.0);
            m_stock.bind(2, item);
            m_stock.run();
            insertMovement(movement, item, "OUT", now);
        }
        // The product already has the price 10, but the row is still updated, with a new
        // lastModified, so the cost of the write is there.
        m_price.bind(1, 10.0);
        m_price.bind(2, now);
        m_price.run();
        m_stock.bind(1, 1.0);
        m_stock.bind(2, std::string("P"));
        m_stock.run();
        insertMovement(BsonId::generate().toStdString(), "P", "IN", now);
        queue("items", "P", "UPDATE", now);
        m_counter.run();
        const std::string entry = BsonId::generate().toStdString();
        m_entry.bind(1, entry);
        m_entry.bind(2, now);
        m_entry.run();
        // Both lines go to account 124, 62.5 as debit on the first and 62.5 as credit on the
        // second, which is 50 materials at 1.25. The entry balances and leaves the account where
        // it was.
        for (int side = 0; side < 2; ++side) {
            m_line.bind(1, BsonId::generate().toStdString());
            m_line.bind(2, entry);
            m_line.bind(3, side == 0 ? 62.5 : 0.0);
            m_line.bind(4, side == 0 ? 0.0 : 62.5);
            m_line.run();
        }
        queue("journal_entries", entry, "CREATE", now);
        // The net change is zero, so the statement adds 0, yet the rows of 124 and of its parents
        // 12 and 1 are updated as a posting would update them.
        for (const char* account : {"acc-124", "acc-12", "acc-1"}) {
            m_balance.bind(1, std::string(account));
            m_balance.run();
        }
        exec("COMMIT");
    }

private:
    void exec(const char* sql) { sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }
    // Writes a movement together with its queue row. With 50 materials and the product this makes
    // 51 of each per post; the product's own row and the entry bring the queue rows to 53.
    void insertMovement(const std::string& id, const std::string& item, const char* type, const std::string& now)
    {
        m_movement.bind(1, id);
        m_movement.bind(2, item);
        m_movement.bind(3, std::string(type));
        m_movement.bind(4, now);
        m_movement.run();
        queue("stock_movements", id, "CREATE", now);
    }
    void queue(const char* table, const std::string& id, const char* op, const std::string& now)
    {
        m_queue.bind(1, std::string(table));
        m_queue.bind(2, id);
        m_queue.bind(3, std::string(op));
        m_queue.bind(4, now);
        m_queue.run();
    }

    // Has to stay the first member: members are initialised in the order of declaration, and every
    // statement below is prepared on this connection. They are prepared once per object, before
    // the timed loop, so the loop only binds and steps.
    sqlite3* m_db;
    bench::Statement m_readItem{m_db, "SELECT * FROM items WHERE id = ?1"};
    bench::Statement m_stock{m_db, "UPDATE items SET qty = qty + ?1, syncStatus = 0 WHERE id = ?2"};
    bench::Statement m_movement{m_db,
                                "INSERT INTO stock_movements (id, itemUnit, type, quantity, priceAtTransaction, reference, "
                                "notes, user, productionRunId, createdAt, syncStatus, lastModified) "
                                "VALUES (?1, ?2, ?3, 1, 1.25, 'PROD-P', 'Manual production', 'u-prod', 'PROD-P', ?4, 0, ?4)"};
    bench::Statement m_queue{m_db, "INSERT INTO sync_queue (tableName, recordId, operation, retryCount, createdAt) "
                                   "VALUES (?1, ?2, ?3, 0, ?4)"};
    bench::Statement m_price{m_db, "UPDATE item_units SET purchasePrice = ?1, syncStatus = 0, lastModified = ?2 WHERE id = 'p-u'"};
    bench::Statement m_counter{m_db, "UPDATE device SET currentJournalEntry = '000000001', syncStatus = 0"};
    // The time bound as ?2 fills three columns at once: date, createdAt and lastModified.
    bench::Statement m_entry{m_db, "INSERT INTO journal_entries (id, serialNo, date, type, sourceType, sourceId, user, userName, "
                                   "note, createdAt, syncStatus, lastModified) VALUES (?1, '000000001', ?2, "
                                   "'production_reclass', 'ProductionRun', 'P', 'u-prod', 'Salim', 'Produce', ?2, 0, ?2)"};
    bench::Statement m_line{m_db, "INSERT INTO journal_entry_lines (id, journalEntryId, accountId, accountNo, accountName, "
                                  "debit, credit) VALUES (?1, ?2, 'acc-124', '124', '124', ?3, ?4)"};
    bench::Statement m_balance{m_db, "UPDATE accounts SET balance = balance + 0, syncStatus = 0 WHERE id = ?1"};
};

// Takes the values by copy, so sorting leaves the caller's order alone. An odd count gives the
// middle value, an even one the mean of the middle two: 1, 2, 4, 9 gives 3. No values give 0.
double productionBenchMedian(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// Returns the wall time of one call in seconds, by a clock that does not jump when the system time
// is set.
template <class F>
double productionBenchSeconds(F&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ProduceRun(benchmark::State& state)
{
    DatabaseService& service = productionShop();
    for (auto _ : state) produceOnce(service);
    state.SetItemsProcessed(state.iterations());
}

void BM_RawProduceSameRows(benchmark::State& state)
{
    RawProduction raw(productionShop());
    for (auto _ : state) raw.post();
    state.SetItemsProcessed(state.iterations());
}

// One run and one bare write per iteration, in alternating order.
void BM_ProduceVsRaw(benchmark::State& state)
{
    DatabaseService& service = productionShop();
    RawProduction raw(service);
    std::vector<double> run, bare, ratio;
    int round = 0;
    for (auto _ : state) {
        double r = 0, b = 0;
        // Odd rounds start with the helper and even rounds with the bare writes, so whatever the
        // first leaves behind for the second, such as warm caches, favours neither side over the
        // whole run.
        if (++round % 2) {
            r = productionBenchSeconds([&] { produceOnce(service); });
            b = productionBenchSeconds([&] { raw.post(); });
        } else {
            b = productionBenchSeconds([&] { raw.post(); });
            r = productionBenchSeconds([&] { produceOnce(service); });
        }
        // Only the helper's share is given as the time of the round; without manual timing the
        // bare writes would be counted in it.
        state.SetIterationTime(r);
        run.push_back(r);
        bare.push_back(b);
        // The ratio is taken within the round, so a slow spell of the machine that hits both
        // halves largely cancels out. A value of 2 means the run took twice as long as the bare
        // writes.
        ratio.push_back(r / b);
    }
    state.counters["run_ms"] = productionBenchMedian(run) * 1e3;
    state.counters["raw_ms"] = productionBenchMedian(bare) * 1e3;
    state.counters["x_wall"] = productionBenchMedian(ratio);
}

}  // namespace

BENCHMARK(BM_ProduceRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawProduceSameRows)->Unit(benchmark::kMillisecond);
// A fixed, even count gives 50 rounds in each order, and UseManualTime makes the library take the
// time set in the loop.
BENCHMARK(BM_ProduceVsRaw)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return korval::bench::runBenchmarks(argc, argv); }

// Cost of posting a sale (checks, number, rows, stock, movements, journal entry,
// balances, queue rows, one transaction) on a shop of 10,000 items and 100,000 sales,
// beside writing the very rows that posting writes with bare SQLite statements in one
// transaction. Posting ten lines should stay within 1.5 times the bare writes in wall
// time and twice them in CPU time.
#include "bench/bench_support.h"
#include "bench/posting_shop.h"
#include "korval_pos/services/helpers/accounting/account_helper.h"
#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/helpers/devices/device_helper.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_shared/models/user.h"
#include "korval_shared/utils/bson_id.h"

#include <map>
#include <memory>
#include <stdexcept>

namespace {

using namespace korval;
using korval::bench::Statement;

constexpr int kItems = 10000;
constexpr int kSales = 100000;

struct Shop {
    QTemporaryDir dir;
    std::unique_ptr<DatabaseService> service;
};

// Built once: the file, the chart, the items with their units and the old sales.
Shop& shop()
{
    static Shop* s = [] {
        auto* shop = new Shop;
        const QString path = shop->dir.filePath(QStringLiteral("tolva.db"));
        {
            auto first = DatabaseService::openAt(path);
            SqliteDatabase& db = first->database();
            SqliteDatabase::Transaction tx(db);
            bench::seedPostingShop(db, bench::postingDevice(QStringLiteral("Shop")));
            for (int i = 0; i < kItems; ++i) {
                const QString id = QStringLiteral("item-%1").arg(i);
                db.execute(QStringLiteral("INSERT INTO items (id, name, unit, qty, lowStockThreshold, qtyReminderEnabled)"
                                          " VALUES (?, ?, ?, 1e12, 0, 0)"),
                           {jText(id), jText(QStringLiteral("Item %1").arg(i)), jText(id + QStringLiteral("-u"))});
                db.execute(QStringLiteral("INSERT INTO item_units (id, item, name, qty) VALUES (?, ?, 'Piece', 1)"),
                           {jText(id + QStringLiteral("-u")), jText(id)});
            }
            for (int i = 0; i < kSales; ++i) {
                Sell old{.invoiceNo = QStringLiteral("%1").arg(i, 9, 10, QLatin1Char('0')),
                         .user = QStringLiteral("u1"),
                         .type = QStringLiteral("Cash"),
                         .cash = 11.5,
                         .total = 11.5};
                Json row = old.toMap();
                const Json id = row["id"];
                db.insert(QStringLiteral("sales"), row);
                SellItem line{.item = QStringLiteral("item-%1").arg(i % kItems), .name = QStringLiteral("Old"),
                              .unit = QStringLiteral("item-%1-u").arg(i % kItems), .qty = 1, .price = 10, .tax = 1.5};
                db.insert(QStringLiteral("sales_items"), line.toMap(qs(id.get<std::string>())));
            }
            tx.commit();
        }
        shop->service = DatabaseService::openAt(path);
        shop->service->ledger().reloadAccounts();
        return shop;
    }();
    return *s;
}

// The user who sells; posting checks the role first, as every sale does.
const User& cashier()
{
    static const User user{.id = QStringLiteral("u1"), .name = QStringLiteral("Cashier"), .roles = {QStringLiteral("sell")}};
    return user;
}

Sell saleOf(int lines, int round)
{
    Sell s{.user = QStringLiteral("u1"), .userName = QStringLiteral("Cashier"), .type = QStringLiteral("Cash")};
    for (int i = 0; i < lines; ++i) {
        const int item = (round * 53 + i * 97) % kItems;
        s.items.push_back(SellItem{.item = QStringLiteral("item-%1").arg(item),
                                   .name = QStringLiteral("Item %1").arg(item),
                                   .unit = QStringLiteral("item-%1-u").arg(item),
                                   .unitName = QStringLiteral("Piece"),
                                   .qty = 2,
                                   .price = 10,
                                   .tax = 1.5});
    }
    s.total = s.cash = 23.0 * lines;
    return s;
}

void BM_CreateSale(benchmark::State& state)
{
    SalesHelper& sales = *shop().service->salesHelper;
    const int lines = static_cast<int>(state.range(0));
    int round = 0;
    for (auto _ : state) {
        const Sell sale = saleOf(lines, ++round);
        if (!sales.createSale(cashier(), sale)) throw std::runtime_error("sale refused");
    }
    state.SetItemsProcessed(state.iterations());
}

// --- the same rows with bare statements ------------------------------------------------


// Every row one posted sale wrote, by table, and the balance changes it made.
struct Written {
    std::vector<std::pair<std::string, Json>> rows;
    Json counters;  // the device's counters after the sale
    std::vector<std::pair<std::string, double>> balances;
};

Written captureOneSale(int lines)
{
    DatabaseService& service = *shop().service;
    SqliteDatabase& db = service.database();
    std::map<std::string, double> before;
    for (const Json& a : db.query(QStringLiteral("SELECT id, balance FROM accounts")))
        before[a["id"].get<std::string>()] = a["balance"].get<double>();
    const long long queueMark = (*db.queryOne(QStringLiteral("SELECT COALESCE(MAX(rowid), 0) AS m FROM sync_queue")))["m"]
                                    .get<long long>();
    const auto sale = service.salesHelper->createSale(cashier(), saleOf(lines, 0));
    if (!sale) throw std::runtime_error("sale refused");
    const Json id = jText(sale->id);
    Written w;
    const auto take = [&](const char* table, const QString& where, const std::vector<Json>& args) {
        for (Json& row : db.query(QStringLiteral("SELECT * FROM ") + QLatin1String(table) + QStringLiteral(" WHERE ") + where,
                                  args))
            w.rows.emplace_back(table, std::move(row));
    };
    take("sales", QStringLiteral("id = ?"), {id});
    take("sales_items", QStringLiteral("invoiceId = ?"), {id});
    take("stock_movements", QStringLiteral("reference = ? AND createdAt = ?"),
         {jText(QStringLiteral("Sale ") + sale->invoiceNo), jText(sale->createdAt.toIso())});
    w.counters = *db.queryOne(QStringLiteral("SELECT id, currentSell, currentJournalEntry FROM device"));
    const Json entryId = (*db.queryOne(QStringLiteral("SELECT id FROM journal_entries WHERE sourceId = ?"), {id}))["id"];
    take("journal_entries", QStringLiteral("id = ?"), {entryId});
    take("journal_entry_lines", QStringLiteral("journalEntryId = ?"), {entryId});
    take("sync_queue", QStringLiteral("rowid > ?"), {queueMark});
    for (const Json& a : db.query(QStringLiteral("SELECT id, balance FROM accounts"))) {
        const double change = a["balance"].get<double>() - before[a["id"].get<std::string>()];
        if (change != 0) w.balances.emplace_back(a["id"].get<std::string>(), change);
    }
    return w;
}

void BM_RawInsertSameRows(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    const Written w = captureOneSale(lines);
    sqlite3* db = shop().service->database().handle();

    std::map<std::string, std::unique_ptr<Statement>> inserts;
    for (const auto& [table, row] : w.rows) {
        if (inserts.count(table)) continue;
        std::string cols, marks;
        for (const auto& [key, value] : row.items()) {
            if (table == "sync_queue" && key == "id") continue;  // its own counter
            cols += (cols.empty() ? "\"" : ", \"") + key + "\"";
            marks += marks.empty() ? "?" : ", ?";
        }
        inserts[table] = std::make_unique<Statement>(db, "INSERT INTO " + table + " (" + cols + ") VALUES (" + marks + ")");
    }
    Statement stock(db, "UPDATE items SET qty = qty - ? WHERE id = ?");
    Statement balance(db, "UPDATE accounts SET balance = balance + ? WHERE id = ?");
    Statement counters(db, "UPDATE device SET currentSell = ?, currentJournalEntry = ? WHERE id = ?");
    Statement begin(db, "BEGIN IMMEDIATE");
    Statement commit(db, "COMMIT");

    long long round = 0;
    for (auto _ : state) {
        const std::string suffix = "-raw" + std::to_string(++round);
        begin.run();
        for (const auto& [table, row] : w.rows) {
            Statement& st = *inserts[table];
            int i = 0;
            for (const auto& [key, value] : row.items()) {
                if (table == "sync_queue" && key == "id") continue;
                // Fresh ids, so that each round writes rows of its own.
                const bool isId = key == "id" || key == "invoiceId" || key == "journalEntryId" || key == "recordId";
                st.bind(++i, isId && value.is_string() ? Json(value.get<std::string>() + suffix) : value);
            }
            st.run();
        }
        for (const auto& [table, row] : w.rows) {
            if (table != "stock_movements") continue;
            stock.bind(1, row["quantity"]);
            stock.bind(2, row["itemUnit"]);
            stock.run();
        }
        for (const auto& [account, change] : w.balances) {
            balance.bind(1, change);
            balance.bind(2, account);
            balance.run();
        }
        counters.bind(1, w.counters["currentSell"]);
        counters.bind(2, w.counters["currentJournalEntry"]);
        counters.bind(3, w.counters["id"]);
        counters.run();
        commit.run();
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_CreateSale)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawInsertSameRows)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) { return korval::bench::runBenchmarks(argc, argv); }

#pragma once
// A sale's writes done bare: one sale is posted by the application, every row it wrote
// (the sale, its lines, stock movements, journal entry and lines, queue rows) is read
// back with the stock, balance and counter changes it made; post() then writes the same
// rows again with bare statements in one transaction, with fresh ids each time, on the
// connection of the service it was given (the application's journal and syncs).
#include "bench/bench_support.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_shared/models/user.h"

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace korval::bench {


// Every row one posted sale wrote, by table, and the balance changes it made.
struct Written {
    std::vector<std::pair<std::string, Json>> rows;
    Json counters;  // the device's counters after the sale
    std::vector<std::pair<std::string, double>> balances;
};

inline Written captureOneSale(DatabaseService& service, const User& cashier, const Sell& example)
{
    SqliteDatabase& db = service.database();
    std::map<std::string, double> before;
    for (const Json& a : db.query(QStringLiteral("SELECT id, balance FROM accounts")))
        before[a["id"].get<std::string>()] = a["balance"].is_null() ? 0 : a["balance"].get<double>();
    const long long queueMark = (*db.queryOne(QStringLiteral("SELECT COALESCE(MAX(rowid), 0) AS m FROM sync_queue")))["m"]
                                    .get<long long>();
    const auto sale = service.salesHelper->createSale(cashier, example);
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
        const double now = a["balance"].is_null() ? 0 : a["balance"].get<double>();
        const double change = now - before[a["id"].get<std::string>()];
        if (change != 0) w.balances.emplace_back(a["id"].get<std::string>(), change);
    }
    return w;
}

// The captured rows written again, with fresh ids each round, in one transaction.
class RawSale {
public:
    RawSale(DatabaseService& service, const User& cashier, const Sell& example)
        : m_written(captureOneSale(service, cashier, example))
    {
        sqlite3* db = service.database().handle();
        for (const auto& [table, row] : m_written.rows) {
            if (m_inserts.count(table)) continue;
            std::string cols, marks;
            for (const auto& [key, value] : row.items()) {
                if (table == "sync_queue" && key == "id") continue;  // its own counter
                cols += (cols.empty() ? "\"" : ", \"") + key + "\"";
                marks += marks.empty() ? "?" : ", ?";
            }
            m_inserts[table] = std::make_unique<Statement>(db, "INSERT INTO " + table + " (" + cols + ") VALUES (" + marks + ")");
        }
        m_stock = std::make_unique<Statement>(db, "UPDATE items SET qty = qty - ? WHERE id = (SELECT item FROM item_units WHERE id = ?)");
        m_balance = std::make_unique<Statement>(db, "UPDATE accounts SET balance = balance + ? WHERE id = ?");
        m_counters = std::make_unique<Statement>(db, "UPDATE device SET currentSell = ?, currentJournalEntry = ? WHERE id = ?");
        m_begin = std::make_unique<Statement>(db, "BEGIN IMMEDIATE");
        m_commit = std::make_unique<Statement>(db, "COMMIT");
    }

    void post()
    {
        const std::string suffix = "-raw" + std::to_string(++m_round);
        m_begin->run();
        for (const auto& [table, row] : m_written.rows) {
            Statement& st = *m_inserts[table];
            int i = 0;
            for (const auto& [key, value] : row.items()) {
                if (table == "sync_queue" && key == "id") continue;
                const bool isId = key == "id" || key == "invoiceId" || key == "journalEntryId" || key == "recordId";
                st.bind(++i, isId && value.is_string() ? Json(value.get<std::string>() + suffix) : value);
            }
            st.run();
        }
        for (const auto& [table, row] : m_written.rows) {
            if (table != "stock_movements") continue;
            m_stock->bind(1, row["quantity"]);
            m_stock->bind(2, row["itemUnit"]);
            m_stock->run();
        }
        for (const auto& [account, change] : m_written.balances) {
            m_balance->bind(1, change);
            m_balance->bind(2, account);
            m_balance->run();
        }
        m_counters->bind(1, m_written.counters["currentSell"]);
        m_counters->bind(2, m_written.counters["currentJournalEntry"]);
        m_counters->bind(3, m_written.counters["id"]);
        m_counters->run();
        m_commit->run();
    }

private:
    Written m_written;
    std::map<std::string, std::unique_ptr<Statement>> m_inserts;
    std::unique_ptr<Statement> m_stock, m_balance, m_counters, m_begin, m_commit;
    long long m_round = 0;
};

}  // namespace korval::bench

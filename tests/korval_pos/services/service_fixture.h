#pragma once
// A database service over a real "tolva.db" in a temporary application-support folder.
#include "korval_pos/services/database_service.h"
#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/helpers/devices/device_helper.h"
#include "korval_pos/services/helpers/devices/document_counters.h"
#include "korval_pos/services/listeners/database_listener.h"
#include "korval_pos/services/outcome.h"
#include "korval_pos/services/sqlite_database.h"
#include "korval_pos/services/sync/sync_service.h"
#include "korval_shared/models/user.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QString>

#include <map>
#include <memory>
#include <vector>

namespace korval {
// Failures show a refusal's code and its values (long ones cut). Declared here, beside
// every store test, so that each test program prints refusals the same way.
void PrintTo(const Refusal& refusal, std::ostream* os);
}  // namespace korval

namespace korval::test {

// A device record as the cloud would deliver it when pairing.
Device sampleDevice();
// The acting user of a store write, holding exactly these roles.
User actingUser(const QString& id, const QString& name, const QStringList& roles);
// An account row ready for insertion.
Account sampleAccount(const QString& id, const QString& accountNo, const QString& type,
                      const std::optional<QString>& parentNo, double balance = 0);

// The queue as (tableName, recordId, operation) triples, in row order.
struct QueuedRow {
    QString tableName;
    QString recordId;
    QString operation;
    friend bool operator==(const QueuedRow&, const QueuedRow&) = default;
};
// A row turned into the cloud's form of it: "_id" instead of "id", no "syncStatus".
inline Json asDocument(Json row)
{
    Json doc = Json::object();
    doc["_id"] = row["id"];
    row.erase("id");
    row.erase("syncStatus");
    for (auto& [k, v] : row.items()) doc[k] = v;
    return doc;
}

std::vector<QueuedRow> queuedRows(SqliteDatabase& db);
void PrintTo(const QueuedRow& row, std::ostream* os);

// One table's rows: how many, and a SHA-256 of them all in order (by rowid; rows of a
// table without one in the order of their text).
struct TableDigest {
    long long rows = 0;
    QByteArray sha256;
    friend bool operator==(const TableDigest&, const TableDigest&) = default;
};
void PrintTo(const TableDigest& digest, std::ostream* os);
// Every table of the database by name: what a refused write must leave as it was.
std::map<QString, TableDigest> digestTables(SqliteDatabase& db);

// Counts the statements the connection runs whose SQL contains a text.
class StatementCounter {
public:
    explicit StatementCounter(SqliteDatabase& db);
    ~StatementCounter();
    int count(const QString& fragment) const;
    // The statements run, as prepared (placeholders unbound).
    const QStringList& statements() const { return m_statements; }

private:
    SqliteDatabase& m_db;
    QStringList m_statements;
    static int onTrace(unsigned type, void* self, void* statement, void* sql);
};

class ServiceFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens (or reopens) the service over dbPath().
    DatabaseService& openService();
    // Stores sampleDevice() directly and reopens the service, as after pairing.
    DatabaseService& openServiceWithDevice();
    // As openServiceWithDevice(), for the device `uuid` talking to the cloud at `url`
    // (KORVAL_CLOUD_URL, unset again at tear-down).
    DatabaseService& openServiceFor(const QString& url, const QString& uuid);
    QString dbPath() const { return m_dir.filePath(QStringLiteral("tolva.db")); }
    SqliteDatabase& db() { return m_service->database(); }
    DatabaseService& service() { return *m_service; }
    void insertAccounts(const std::vector<Account>& accounts);

    // The signed-in user of catalogue writes.
    const User stocker{.id = QStringLiteral("u-stock"), .roles = {QStringLiteral("inventoryManage")}};
    // The signed-in user of sales.
    const User seller{.id = QStringLiteral("u1"), .name = QStringLiteral("Amal"), .roles = {QStringLiteral("sell")}};
    // The same user allowed to discount: discount fees are the sale editors'.
    const User editor{.id = QStringLiteral("u1"), .name = QStringLiteral("Amal"),
                      .roles = {QStringLiteral("sell"), QStringLiteral("sellEdit")}};
    // The acting user of the chart of accounts, the vouchers and the journal.
    const User bookkeeper{.id = QStringLiteral("u-books"),
                          .name = QStringLiteral("Huda"),
                          .roles = {QStringLiteral("bonds"), QStringLiteral("customers"), QStringLiteral("suppliers")}};

    ScopedAppSupportDir m_dir;
    std::unique_ptr<DatabaseService> m_service;
    // How many times a service was opened: tells one opening from the next at the same address.
    int m_openings = 0;
    bool m_cloudUrlSet = false;
};

}  // namespace korval::test

#include "service_fixture.h"

#include <sqlite3.h>

#include <ostream>

namespace korval::test {

namespace {

// Until the declared schema is opened by the service, the tests make the tables
// they use themselves.
void prepareTables(const QString& path)
{
    auto db = SqliteDatabase::open(path);
    db->executeScript(QStringLiteral(R"(
CREATE TABLE IF NOT EXISTS accounts (id TEXT PRIMARY KEY NOT NULL, name TEXT, accountNo TEXT, isGeneral INTEGER, isPrimary INTEGER, type TEXT, subType TEXT, phone TEXT, balance REAL, creditLimit REAL, relatedTo TEXT, taxNo TEXT, parentNo TEXT, address TEXT, archived INTEGER DEFAULT 0, syncStatus INTEGER DEFAULT 0, lastModified DATETIME DEFAULT 'CURRENT_TIMESTAMP');
CREATE TABLE IF NOT EXISTS device (id TEXT PRIMARY KEY NOT NULL, uuid TEXT NOT NULL, companyName TEXT NOT NULL, shopName TEXT NOT NULL, shopNameEn TEXT, regNo TEXT, taxNo TEXT, currentSell TEXT NOT NULL, currentBuy TEXT NOT NULL, currentBond TEXT NOT NULL, currentJournalEntry TEXT NOT NULL DEFAULT '000000000', globalDiscountPerc REAL NOT NULL DEFAULT 0, costAccountingEnabled INTEGER DEFAULT 0, defaultLaborRate REAL DEFAULT 0, defaultMachineRate REAL DEFAULT 0, taxPerc REAL NOT NULL, address TEXT, addressEn TEXT, note TEXT, logo TEXT, contacts TEXT, closeEvery INTEGER NOT NULL DEFAULT 3, lastClosing DATETIME NOT NULL DEFAULT '2025-05-12 00:00:00', createdAt DATETIME NOT NULL DEFAULT '2025-05-12 00:00:00', syncStatus INTEGER DEFAULT 0, lastModified DATETIME DEFAULT 'CURRENT_TIMESTAMP', gainOnDisposalAccountId TEXT, lossOnDisposalAccountId TEXT, posTerminalMode INTEGER DEFAULT 0, primaryHost TEXT, primaryDeviceId TEXT, primaryDeviceName TEXT);
CREATE TABLE IF NOT EXISTS sync_queue (id INTEGER PRIMARY KEY AUTOINCREMENT, tableName TEXT NOT NULL, recordId TEXT NOT NULL, operation TEXT NOT NULL, syncData TEXT, retryCount INTEGER DEFAULT 0, createdAt DATETIME DEFAULT 'CURRENT_TIMESTAMP', lastAttempt DATETIME);
CREATE TABLE IF NOT EXISTS sales (id TEXT PRIMARY KEY NOT NULL, invoiceNo TEXT);
CREATE TABLE IF NOT EXISTS sales_items (id TEXT PRIMARY KEY NOT NULL, invoiceId TEXT);
CREATE TABLE IF NOT EXISTS purchases (id TEXT PRIMARY KEY NOT NULL);
CREATE TABLE IF NOT EXISTS purchases_items (id TEXT PRIMARY KEY NOT NULL, invoiceId TEXT);
CREATE TABLE IF NOT EXISTS bonds (id TEXT PRIMARY KEY NOT NULL);
CREATE TABLE IF NOT EXISTS stock_movements (id TEXT PRIMARY KEY NOT NULL);
CREATE TABLE IF NOT EXISTS sessions (id TEXT PRIMARY KEY NOT NULL, finished DATETIME);
CREATE TABLE IF NOT EXISTS financial_periods (id TEXT PRIMARY KEY NOT NULL);
CREATE TABLE IF NOT EXISTS price_previews (id TEXT PRIMARY KEY NOT NULL);
CREATE TABLE IF NOT EXISTS price_preview_items (id TEXT PRIMARY KEY NOT NULL, previewId TEXT);
CREATE TABLE IF NOT EXISTS purchase_orders (id TEXT PRIMARY KEY NOT NULL);
CREATE TABLE IF NOT EXISTS purchase_order_items (id TEXT PRIMARY KEY NOT NULL, orderId TEXT);
CREATE TABLE IF NOT EXISTS journal_entries (id TEXT PRIMARY KEY NOT NULL);
CREATE TABLE IF NOT EXISTS items (id TEXT PRIMARY KEY NOT NULL, name TEXT, qty REAL);
)"));
}

}  // namespace

Device sampleDevice()
{
    Device d;
    d.id = QStringLiteral("dev1");
    d.uuid = QStringLiteral("uuid-1");
    d.companyName = QStringLiteral("Company");
    d.shopName = QStringLiteral("متجر");
    d.currentSell = d.currentBuy = d.currentBond = QStringLiteral("000000000");
    d.taxPerc = 15;
    d.contacts = {QStringLiteral("0500000000")};
    d.lastClosing = *DateTime::local(2025, 1, 1);
    d.closeEvery = 3;
    d.createdAt = *DateTime::local(2025, 1, 1);
    return d;
}

Account sampleAccount(const QString& id, const QString& accountNo, const QString& type,
                      const std::optional<QString>& parentNo, double balance)
{
    Account a;
    a.id = id;
    a.name = QStringLiteral("Account ") + accountNo;
    a.accountNo = accountNo;
    a.type = type;
    a.subType = QStringLiteral("budget");
    a.balance = balance;
    a.parentNo = parentNo;
    return a;
}

std::vector<QueuedRow> queuedRows(SqliteDatabase& db)
{
    std::vector<QueuedRow> out;
    for (const Json& row : db.query(QStringLiteral("SELECT tableName, recordId, operation FROM sync_queue ORDER BY id")))
        out.push_back({qs(row["tableName"].get<std::string>()), qs(row["recordId"].get<std::string>()),
                       qs(row["operation"].get<std::string>())});
    return out;
}

void PrintTo(const QueuedRow& row, std::ostream* os)
{
    *os << "{" << ss(row.tableName) << ", " << ss(row.recordId) << ", " << ss(row.operation) << "}";
}

StatementCounter::StatementCounter(SqliteDatabase& db) : m_db(db)
{
    sqlite3_trace_v2(m_db.handle(), SQLITE_TRACE_STMT, &StatementCounter::onTrace, this);
}

StatementCounter::~StatementCounter() { sqlite3_trace_v2(m_db.handle(), 0, nullptr, nullptr); }

int StatementCounter::onTrace(unsigned type, void* self, void* statement, void*)
{
    if (type == SQLITE_TRACE_STMT) {
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        static_cast<StatementCounter*>(self)->m_statements.append(QString::fromUtf8(sql ? sql : ""));
    }
    return 0;
}

int StatementCounter::count(const QString& fragment) const
{
    int n = 0;
    for (const QString& s : m_statements)
        if (s.contains(fragment)) ++n;
    return n;
}

void ServiceFixture::SetUp() { openService(); }

void ServiceFixture::TearDown() { m_service.reset(); }

DatabaseService& ServiceFixture::openService()
{
    m_service.reset();
    prepareTables(dbPath());
    m_service = DatabaseService::openAt(dbPath());
    return *m_service;
}

DatabaseService& ServiceFixture::openServiceWithDevice()
{
    Json row = sampleDevice().toMap();
    row["syncStatus"] = 1;
    db().insert(QStringLiteral("device"), row);
    return openService();
}

void ServiceFixture::insertAccounts(const std::vector<Account>& accounts)
{
    for (const Account& a : accounts) db().insert(QStringLiteral("accounts"), a.toMap());
    service().reloadAccountsCache();
}

}  // namespace korval::test

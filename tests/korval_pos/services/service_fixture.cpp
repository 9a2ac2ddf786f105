/*
 * Supplies service tests with sample records, an opened database service, and ways to observe what
 * a write did. SetUp opens the service over a file in the fixture's temporary folder; the device
 * variants insert a row through that open service and then reopen it, so start-up finds the
 * device. Each opening destroys the previous service, which ends every reference to it or its
 * database, including the one inside a StatementCounter. The queue, digest and statement helpers
 * read the same connection the service writes through.
 */
#include "service_fixture.h"

#include <sqlite3.h>

#include <QCryptographicHash>

#include <ostream>

namespace korval {

// An argument of 41 characters is shown as its first 40 and an ellipsis; one of 40 is shown whole.
void PrintTo(const Refusal& refusal, std::ostream* os)
{
    *os << "{code " << static_cast<int>(refusal.code);
    for (const QString& arg : refusal.args)
        *os << ", \"" << arg.left(40).toStdString() << (arg.size() > 40 ? "…" : "") << "\"";
    *os << "}";
}

}  // namespace korval

namespace korval::test {

Device sampleDevice()
{
    Device d;
    d.id = QStringLiteral("dev1");
    d.uuid = QStringLiteral("uuid-1");
    d.companyName = QStringLiteral("Company");
    d.shopName = QStringLiteral("متجر");
    // Nine zeros mean nothing has been issued yet: the first sale after this is expected to be
    // 000000001.
    d.currentSell = d.currentBuy = d.currentBond = QStringLiteral("000000000");
    d.taxPerc = 15;
    d.contacts = {QStringLiteral("0500000000")};
    d.lastClosing = *DateTime::local(2025, 1, 1);
    d.closeEvery = 3;
    d.createdAt = *DateTime::local(2025, 1, 1);
    return d;
}

User actingUser(const QString& id, const QString& name, const QStringList& roles)
{
    return User{.id = id, .name = name, .roles = roles};
}

// The parent is named by account number, not by id; nullopt gives an account without one.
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

void PrintTo(const TableDigest& digest, std::ostream* os)
{
    *os << digest.rows << " rows, " << digest.sha256.toHex().left(12).toStdString();
}

std::map<QString, TableDigest> digestTables(SqliteDatabase& db)
{
    std::map<QString, TableDigest> out;
    for (const Json& t : db.query(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' "
                                                 "AND name NOT LIKE 'sqlite_%' ORDER BY name"))) {
        const QString name = qs(t["name"].get<std::string>());
        // Ordering by rowid is an SQL error on a table declared without one, so the stored CREATE
        // text is searched first. The search is case-sensitive.
        const bool rowid = !(t["sql"].is_string() && qs(t["sql"].get<std::string>()).contains(QLatin1String("WITHOUT ROWID")));
        QStringList rows;
        const QString sql = QStringLiteral("SELECT * FROM \"%1\"").arg(name) + (rowid ? QStringLiteral(" ORDER BY rowid") : QString());
        for (const Json& row : db.query(sql)) rows.append(qs(dumpJson(row)));
        if (!rowid) rows.sort();
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // The newline marks where a row ends; without it, the same text split differently between
        // rows would give the same hash.
        for (const QString& row : rows) hash.addData((row + QLatin1Char('\n')).toUtf8());
        out[name] = TableDigest{.rows = static_cast<long long>(rows.size()), .sha256 = hash.result()};
    }
    return out;
}

// SQLite keeps the raw pointer to this object and one trace callback per connection. A second
// counter on the same connection silences the first, and the object must not be moved.
StatementCounter::StatementCounter(SqliteDatabase& db) : m_db(db)
{
    sqlite3_trace_v2(m_db.handle(), SQLITE_TRACE_STMT, &StatementCounter::onTrace, this);
}

// Unregisters before the object dies, or the next statement would call into freed memory. The
// connection must still be open here, so let the counter go before reopening the service.
StatementCounter::~StatementCounter() { sqlite3_trace_v2(m_db.handle(), 0, nullptr, nullptr); }

int StatementCounter::onTrace(unsigned type, void* self, void* statement, void* text)
{
    // A trigger's program is traced as "-- TRIGGER name" under the statement that fired
    // it: the statement itself was counted already.
    const char* shown = static_cast<const char*>(text);
    if (type == SQLITE_TRACE_STMT && !(shown && shown[0] == '-' && shown[1] == '-')) {
        // Adds one entry per run: a statement prepared once and run three times appears three
        // times.
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        static_cast<StatementCounter*>(self)->m_statements.append(QString::fromUtf8(sql ? sql : ""));
    }
    return 0;
}

// Counts statements, not occurrences: a fragment found twice in one statement adds one.
int StatementCounter::count(const QString& fragment) const
{
    int n = 0;
    for (const QString& s : m_statements)
        if (s.contains(fragment)) ++n;
    return n;
}

void ServiceFixture::SetUp() { openService(); }

// The service closes while its folder still exists. The variable belongs to the whole process and
// would otherwise reach later tests.
void ServiceFixture::TearDown()
{
    m_service.reset();
    if (m_cloudUrlSet) qunsetenv("KORVAL_CLOUD_URL");
}

DatabaseService& ServiceFixture::openService()
{
    // Closes the old service before the new one opens the same file; assignment alone would have
    // both open at once. If opening throws, no service is left and service() must not be used.
    m_service.reset();
    m_service = DatabaseService::openAt(dbPath());
    ++m_openings;
    return *m_service;
}

DatabaseService& ServiceFixture::openServiceWithDevice()
{
    Json row = sampleDevice().toMap();
    row["syncStatus"] = 1;
    db().insert(QStringLiteral("device"), row);
    return openService();
}

DatabaseService& ServiceFixture::openServiceFor(const QString& url, const QString& uuid)
{
    // Set before the reopening below, so the new service starts with this address in its
    // environment.
    qputenv("KORVAL_CLOUD_URL", url.toUtf8());
    m_cloudUrlSet = true;
    Json row = sampleDevice().toMap();
    row["uuid"] = ss(uuid);
    row["syncStatus"] = 1;
    // The condition matches every row, leaving the given device as the only one.
    db().remove(QStringLiteral("device"), QStringLiteral("1 = 1"), {});
    db().insert(QStringLiteral("device"), row);
    return openService();
}

void ServiceFixture::insertAccounts(const std::vector<Account>& accounts)
{
    for (const Account& a : accounts) db().insert(QStringLiteral("accounts"), a.toMap());
    // The rows bypass the ledger, so it reloads once after the last insert.
    service().ledger().reloadAccounts();
}

}  // namespace korval::test

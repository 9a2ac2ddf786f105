/*
 * Checks the SQL text that the table model produces, and then how SchemaMigrator brings SQLite
 * files up to the declared tables. The model tests only compare strings. The migration tests open
 * a file in a temporary folder, give it an earlier state by script or version number, run the
 * migrator and read the result from SQLite's own catalogue. StatementTrace listens on the
 * connection during some runs to tell statements that write from those that only read.
 */
#include "korval_pos/services/models/schema_migrator.h"
#include "korval_pos/services/models/schema_model.h"
#include "korval_pos/services/sqlite_database.h"
#include "korval_pos/services/table_definitions.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace korval {
namespace {

// Returns a reference into the given vector, so a caller that keeps it must keep the vector alive.
// An undeclared name throws and fails the test instead of yielding an empty table.
const DatabaseTable& declared(const std::vector<DatabaseTable>& tables, const QString& name)
{
    for (const auto& t : tables)
        if (t.name == name) return t;
    throw std::runtime_error("no table " + ss(name));
}

// ---- SQL text of the model ----

TEST(SchemaModelTest, ProducesTheExactStatements)
{
    const auto tables = TableDefinitions::getAllTables();
    const auto& units = declared(tables, "units");
    EXPECT_EQ(units.createSql(),
              "CREATE TABLE IF NOT EXISTS units (id TEXT PRIMARY KEY NOT NULL, name TEXT, nameEn TEXT, syncStatus INTEGER "
              "DEFAULT 0, lastModified DATETIME DEFAULT 'CURRENT_TIMESTAMP');");
    EXPECT_EQ(units.createIndexesSql(),
              QStringList{"CREATE INDEX IF NOT EXISTS idx_units_sync ON units (syncStatus, lastModified);"});

    const auto& users = declared(tables, "users");
    EXPECT_EQ(users.createSql(),
              "CREATE TABLE IF NOT EXISTS users (id TEXT PRIMARY KEY NOT NULL, name TEXT, username TEXT, roles TEXT, "
              "password TEXT, syncStatus INTEGER DEFAULT 0, lastModified DATETIME DEFAULT 'CURRENT_TIMESTAMP');");
    EXPECT_EQ(users.createIndexesSql(),
              (QStringList{"CREATE UNIQUE INDEX IF NOT EXISTS idx_users_username ON users (username);",
                           "CREATE INDEX IF NOT EXISTS idx_users_sync ON users (syncStatus, lastModified);"}));

    EXPECT_EQ(declared(tables, "financial_periods").indexes.back().createSql(),
              "CREATE UNIQUE INDEX IF NOT EXISTS idx_financial_periods_unique ON financial_periods (startDate, endDate);");
    EXPECT_EQ(declared(tables, "sync_queue").columns.front().sql(), "id INTEGER PRIMARY KEY AUTOINCREMENT");

    // Missing columns in declared order; names as SQLite compares them.
    const auto& sales = declared(tables, "sales");
    // Acts as the column list of a stored table that lacks orderType and createdAt. customerName
    // is then put in capitals, and it must still count as present because SQLite would reject the
    // added column as a duplicate.
    QStringList present;
    for (const auto& c : sales.columns)
        if (c.name != "orderType" && c.name != "createdAt") present << c.name;
    present.replaceInStrings(QStringLiteral("customerName"), QStringLiteral("CUSTOMERNAME"));
    EXPECT_EQ(sales.generateAlterSql(present),
              (QStringList{"ALTER TABLE sales ADD COLUMN orderType TEXT DEFAULT 'dineIn';",
                           "ALTER TABLE sales ADD COLUMN createdAt DATETIME;"}));

    QStringList indexes{"idx_users_sync", "IDX_USERS_USERNAME"};  // index names compare exactly
    // Only the sync index is matched. The name in capitals does not count as idx_users_username,
    // so that index, the first one declared, is returned for creation.
    EXPECT_EQ(users.generateIndexAlterSql(indexes), QStringList{users.indexes[0].createSql()});
    EXPECT_TRUE(users.generateIndexAlterSql({"idx_users_username", "idx_users_sync"}).isEmpty());
}

TEST(SchemaModelTest, FormatsDefaultsAndTypes)
{
    EXPECT_EQ(ColumnDefault(0).sql(), "0");
    EXPECT_EQ(ColumnDefault(9999).sql(), "9999");
    // A real default keeps its decimal point, which sets 0.0 apart from the integer 0.
    EXPECT_EQ(ColumnDefault(0.0).sql(), "0.0");
    EXPECT_EQ(ColumnDefault(2.5).sql(), "2.5");
    EXPECT_EQ(ColumnDefault("").sql(), "''");
    // Text is quoted whatever it says, so this default is the word itself and not SQLite's current
    // time. As a constant it is also accepted by ALTER TABLE ADD COLUMN.
    EXPECT_EQ(ColumnDefault("CURRENT_TIMESTAMP").sql(), "'CURRENT_TIMESTAMP'");
    EXPECT_EQ(ColumnDefault("it's").sql(), "'it''s'");
    // Having no default differs from an empty text default, which gives two quotes.
    EXPECT_FALSE(ColumnDefault().isSet());

    // Sets every attribute at once to pin their order; SQLite's grammar wants AUTOINCREMENT
    // directly after PRIMARY KEY. The text is only compared, never run.
    const DatabaseColumn all{.name = "x",
                             .type = ColumnType::real,
                             .notNull = true,
                             .primaryKey = true,
                             .autoIncrement = true,
                             .defaultValue = 1};
    EXPECT_EQ(all.sql(), "x REAL PRIMARY KEY AUTOINCREMENT NOT NULL DEFAULT 1");
    EXPECT_EQ(columnTypeSql(ColumnType::datetime), "DATETIME");
    EXPECT_EQ(columnTypeSql(ColumnType::blob), "BLOB");
    EXPECT_EQ(columnTypeName(ColumnType::integer), "ColumnType.integer");
}

// ---- opening and migrating files ----

// Records every statement SQLite runs, to tell reads from writes.
class StatementTrace {
public:
    explicit StatementTrace(SqliteDatabase& db) : m_db(db)
    {
        // SQLite keeps one trace callback per connection, so a later StatementTrace on the same
        // database takes over from an earlier one. It also keeps the raw this pointer, so the
        // object must stay where it is while registered.
        sqlite3_trace_v2(m_db.handle(), SQLITE_TRACE_STMT, &StatementTrace::callback, this);
    }
    // Unregisters the callback so that the connection cannot call into a destroyed object. The
    // database must outlive the trace, which is why tests declare it first.
    ~StatementTrace() { sqlite3_trace_v2(m_db.handle(), 0, nullptr, nullptr); }

    // Everything that is not a plain read.
    QStringList writes() const
    {
        QStringList out;
        for (QString sql : m_all) {
            sql = sql.trimmed();
            // The final semicolon is cut, so expected statements in the tests are written without
            // it or shortened with chopped(1).
            if (sql.endsWith(';')) sql.chop(1);
            // "--" lines are SQLite's notes on the pragma functions the reads use.
            // The full-text module reads the file's data_version, and its integrity-check
            // command, though an INSERT, only reads (the file stays byte for byte).
            if (sql.startsWith(QStringLiteral("SELECT")) || sql.startsWith(QStringLiteral("--")) ||
                sql == QStringLiteral("PRAGMA user_version") || sql == QStringLiteral("PRAGMA 'main'.data_version") ||
                (sql.startsWith(QStringLiteral("INSERT INTO ")) && sql.endsWith(QStringLiteral("VALUES ('integrity-check', 1)"))))
                continue;
            out << sql;
        }
        return out;
    }

private:
    // For this event SQLite passes the statement's text as the last argument, with placeholders in
    // place of bound values. The text is copied because the pointer belongs to SQLite.
    static int callback(unsigned, void* self, void*, void* sql)
    {
        static_cast<StatementTrace*>(self)->m_all << QString::fromUtf8(static_cast<const char*>(sql));
        return 0;
    }
    SqliteDatabase& m_db;
    QStringList m_all;
};

class SchemaMigrationTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Each call opens the same file, so closing one connection and calling this again stands for
    // the next start of the program.
    std::unique_ptr<SqliteDatabase> open() { return SqliteDatabase::open(dir.filePath("tolva.db")); }
    // The declared tables, without those of the search indexes and the kept counts.
    static QStringList tableNames(SqliteDatabase& db)
    {
        QStringList out;
        // An underscore in LIKE matches any character, hence the escaped ones in the search table
        // patterns. A new helper table beside the declared ones has to be excluded here too, or
        // the table lists compared in the tests no longer match.
        for (const auto& r : db.query(QStringLiteral(
                 "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' "
                 "AND name NOT LIKE 'item\\_search%' ESCAPE '\\' AND name NOT LIKE 'sales\\_search%' ESCAPE '\\' "
                 "AND name NOT IN ('sales_listed_count', 'sales_list_marks', 'ledger_postings', 'ledger_line_blocks', 'ledger_checkpoints', 'ledger_checkpoint_sums') ORDER BY name")))
            out << qs(r["name"]);
        return out;
    }
    static QStringList columnNames(SqliteDatabase& db, const QString& table)
    {
        QStringList out;
        for (const auto& r : db.query(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {jText(table)}))
            out << qs(r["name"]);
        return out;
    }
    static std::optional<Json> index(SqliteDatabase& db, const QString& name)
    {
        return db.queryOne(QStringLiteral("SELECT tbl_name, sql FROM sqlite_master WHERE type='index' AND name=?"),
                           {jText(name)});
    }
    // SQLite raises schema_version itself when the schema changes, so an equal value means that no
    // table or index was made or dropped. It is separate from user_version, which holds the
    // migrator's version.
    static long long schemaVersion(SqliteDatabase& db)
    {
        return db.queryOne(QStringLiteral("PRAGMA schema_version"))->at("schema_version").get<long long>();
    }

    QTemporaryDir dir;
};

TEST_F(SchemaMigrationTest, UpToDateFileIsOnlyRead)
{
    {
        auto db = open();
        SchemaMigrator::initSchema(*db);
    }
    auto db = open();
    const long long before = schemaVersion(*db);
    // A file that cannot be opened reads as empty, so a -wal file absent both before and after the
    // run compares equal.
    const auto bytes = [&](const char* suffix) {
        QFile file(dir.filePath(QStringLiteral("tolva.db") + QLatin1String(suffix)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // Both snapshots are taken after opening, so whatever opening the file writes is not blamed on
    // initSchema.
    const QByteArray fileBefore = bytes("");
    const QByteArray walBefore = bytes("-wal");
    StatementTrace trace(*db);
    SchemaMigrator::initSchema(*db);
    EXPECT_EQ(trace.writes().join('\n'), QString());
    EXPECT_EQ(schemaVersion(*db), before);
    EXPECT_TRUE(bytes("") == fileBefore);
    EXPECT_TRUE(bytes("-wal") == walBefore);
    EXPECT_EQ(db->userVersion(), 1);
}

TEST_F(SchemaMigrationTest, OldFileGetsWhatItLacksAndKeepsEverythingElse)
{
    {
        auto db = open();
        // The file already has version 1, so its missing tables must come from the migration and
        // not from first creation. The users indexes have their uniqueness swapped, units has a
        // column of another type and one in other letter case, sales lacks columns and has an
        // extra one, and legacy_notes is not declared at all.
        db->executeScript(QStringLiteral(R"(
PRAGMA user_version = 1;
CREATE TABLE users (id TEXT PRIMARY KEY NOT NULL, name TEXT, username TEXT, roles TEXT, password TEXT,
  syncStatus INTEGER DEFAULT 0, lastModified DATETIME DEFAULT 'CURRENT_TIMESTAMP');
INSERT INTO users (id, username, lastModified) VALUES ('u1', 'ali', '2024-01-01'), ('u2', 'sara', '2024-01-02');
CREATE INDEX idx_users_username ON users (username);
CREATE UNIQUE INDEX idx_users_sync ON users (syncStatus, lastModified);
CREATE TABLE items (id TEXT PRIMARY KEY NOT NULL, name TEXT, nameEn TEXT, unit TEXT NOT NULL);
INSERT INTO items (id, name, unit) VALUES ('i1', 'tea', 'u');
CREATE INDEX idx_items_name ON items (nameEn);
CREATE TABLE units (id TEXT PRIMARY KEY NOT NULL, name INTEGER, NAMEEN TEXT);
CREATE TABLE sales (id TEXT PRIMARY KEY NOT NULL, invoiceNo TEXT, legacyFlag INTEGER, createdAt DATETIME);
INSERT INTO sales (id, invoiceNo, legacyFlag) VALUES ('s1', '000000001', 7);
CREATE INDEX idx_sales_invoiceNo ON sales (invoiceNo);
CREATE INDEX idx_sales_legacy ON sales (legacyFlag);
CREATE TABLE legacy_notes (id INTEGER PRIMARY KEY, note TEXT);
INSERT INTO legacy_notes (note) VALUES ('keep me');
CREATE INDEX idx_legacy_notes_note ON legacy_notes (note);
)"));
    }
    auto db = open();
    StatementTrace trace(*db);
    SchemaMigrator::initSchema(*db);
    const QStringList writes = trace.writes();
    EXPECT_EQ(db->userVersion(), 1);

    // Missing tables come from the migration, with their indexes.
    QStringList expectedTables;
    for (const auto& t : TableDefinitions::getAllTables()) expectedTables << t.name;
    expectedTables << "legacy_notes";
    expectedTables.sort();
    EXPECT_EQ(tableNames(*db), expectedTables);
    EXPECT_TRUE(writes.contains(declared(TableDefinitions::getAllTables(), "cost_centers").createSql().chopped(1)));
    for (const char* name : {"idx_cost_centers_archived_sort", "idx_cost_centers_parent", "idx_cost_centers_sync"})
        EXPECT_TRUE(index(*db, name).has_value()) << name;

    // Missing columns are added after the stored ones, and stored rows read the default.
    EXPECT_TRUE(writes.contains("ALTER TABLE sales ADD COLUMN orderType TEXT DEFAULT 'dineIn'"));
    const QStringList salesColumns = columnNames(*db, "sales");
    // The 4 stored columns plus 23 added ones. legacyFlag is among the stored four though it is
    // not declared.
    ASSERT_EQ(salesColumns.size(), 27);
    EXPECT_EQ(salesColumns.mid(0, 5), (QStringList{"id", "invoiceNo", "legacyFlag", "createdAt", "invoiceId"}));
    EXPECT_EQ(salesColumns.last(), "lastModified");
    // The row was written before most of these columns existed, and SQLite supplies their defaults
    // on reading. createdAt was already stored without a value, so it stays null.
    EXPECT_EQ(db->queryOne(QStringLiteral("SELECT * FROM sales"))->dump(),
              R"({"id":"s1","invoiceNo":"000000001","legacyFlag":7,"createdAt":null,"invoiceId":null,)"
              R"("customer":null,"customerName":null,"customerTaxNo":null,"customerPhone":null,"user":null,)"
              R"("userName":null,"type":null,"cash":null,"ePayment":null,"tax":null,"discount":null,"total":null,)"
              R"("paid":null,"address":null,"tableId":null,"tableName":null,"waiter":null,"waiterName":null,)"
              R"("orderType":"dineIn","status":"closed","syncStatus":0,"lastModified":"CURRENT_TIMESTAMP"})");

    // A stored column keeps its type; one stored in other letter case is not added twice.
    EXPECT_EQ(columnNames(*db, "units"), (QStringList{"id", "name", "NAMEEN", "syncStatus", "lastModified"}));
    EXPECT_EQ(db->queryOne(QStringLiteral("SELECT type FROM pragma_table_info('units') WHERE name='name'"))->at("type"),
              "INTEGER");

    // Uniqueness that differs is rebuilt, both ways; other stored definitions stay.
    EXPECT_EQ(qs(index(*db, "idx_users_username")->at("sql")), "CREATE UNIQUE INDEX idx_users_username ON users (username)");
    // The opposite case: stored as unique, declared as plain. SQLite's catalogue keeps the
    // statement without IF NOT EXISTS and without the semicolon, so the expected text has neither.
    EXPECT_EQ(qs(index(*db, "idx_users_sync")->at("sql")),
              "CREATE INDEX idx_users_sync ON users (syncStatus, lastModified)");
    EXPECT_TRUE(writes.contains("DROP INDEX IF EXISTS idx_users_username"));
    EXPECT_EQ(qs(index(*db, "idx_items_name")->at("sql")), "CREATE INDEX idx_items_name ON items (nameEn)");
    EXPECT_EQ(qs(index(*db, "idx_sales_invoiceNo")->at("sql")), "CREATE INDEX idx_sales_invoiceNo ON sales (invoiceNo)");

    // Missing indexes of stored tables are created.
    for (const char* name : {"idx_items_category", "idx_items_sync", "idx_sales_createdAt", "idx_sales_open", "idx_sales_invoiceId",
                             "idx_sales_listed_ids", "idx_units_sync"})
        EXPECT_TRUE(index(*db, name).has_value()) << name;

    // Undeclared tables, columns and indexes are untouched, with their data.
    EXPECT_TRUE(index(*db, "idx_sales_legacy").has_value());
    EXPECT_TRUE(index(*db, "idx_legacy_notes_note").has_value());
    EXPECT_EQ(db->queryOne(QStringLiteral("SELECT note FROM legacy_notes"))->at("note"), "keep me");
    // The final state alone would not show an object dropped and made again with the same text, so
    // the statements themselves are searched. The nameEn check covers units, where the column is
    // stored as NAMEEN.
    for (const auto& sql : writes) {
        EXPECT_FALSE(sql.contains(QStringLiteral("legacy"), Qt::CaseInsensitive)) << ss(sql);
        EXPECT_FALSE(sql.contains(QStringLiteral("idx_items_name"))) << ss(sql);
        EXPECT_FALSE(sql.contains(QStringLiteral("idx_sales_invoiceNo"))) << ss(sql);
        EXPECT_FALSE(sql.contains(QStringLiteral("ADD COLUMN nameEn"))) << ss(sql);
    }
    EXPECT_EQ(db->queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM users"))->at("n"), 2);
    EXPECT_EQ(db->queryOne(QStringLiteral("SELECT isProductionItem, syncStatus FROM items"))->dump(),
              R"({"isProductionItem":0,"syncStatus":0})");

    // The next start finds nothing to do.
    StatementTrace again(*db);
    SchemaMigrator::initSchema(*db);
    EXPECT_EQ(again.writes().join('\n'), QString());
}

TEST_F(SchemaMigrationTest, VersionStepCreatesOnlyAtVersionZero)
{
    const auto tables = TableDefinitions::getAllTables();
    {
        // A newer version's file is refused and left at its version, with nothing made.
        auto db = open();
        // The migrator's own version is 1, so 2 is the smallest number that counts as newer.
        db->setUserVersion(2);
        EXPECT_THROW(SchemaMigrator::openVersioned(*db, tables), DatabaseTooNewError);
        EXPECT_FALSE(db->inTransaction());
        EXPECT_EQ(db->userVersion(), 2);
        EXPECT_TRUE(tableNames(*db).isEmpty());
        EXPECT_THROW(SchemaMigrator::refuseNewer(db->userVersion()), DatabaseTooNewError);
        EXPECT_NO_THROW(SchemaMigrator::refuseNewer(1));
        // A version that is not known is let through; only a number above the current one is
        // refused.
        EXPECT_NO_THROW(SchemaMigrator::refuseNewer(std::nullopt));
    }
    {
        auto db = open();
        // This is the file from the block above, opened again. A negative number is not newer, so
        // it is accepted and raised to 1.
        db->setUserVersion(-3);
        SchemaMigrator::openVersioned(*db, tables);
        EXPECT_EQ(db->userVersion(), 1);
    }
}

TEST_F(SchemaMigrationTest, FailedCreationLeavesVersionZeroAndNoTables)
{
    auto tables = TableDefinitions::getAllTables();
    // The index names a column that does not exist, so creation fails at its CREATE INDEX, after
    // earlier statements have already made tables.
    tables[1].indexes.push_back(DatabaseIndex{.name = "idx_categories_bad", .tableName = "categories", .columns = {"nope"}});
    auto db = open();
    EXPECT_THROW(SchemaMigrator::initSchema(*db, tables), SqliteError);
    EXPECT_FALSE(db->inTransaction());
    // The version must still be 0, because that is what makes the next start run the creation step
    // again. At 1 the file would pass for one already created.
    EXPECT_EQ(db->userVersion(), 0);
    EXPECT_TRUE(tableNames(*db).isEmpty());  // users, made before the failure, rolled back too

    // The next start with the right declarations creates everything.
    SchemaMigrator::initSchema(*db);
    EXPECT_EQ(db->userVersion(), 1);
    // tableNames leaves out the search and ledger helper tables, so adding a declared table
    // changes this number.
    EXPECT_EQ(tableNames(*db).size(), 37);
}

TEST_F(SchemaMigrationTest, FailingStatementStopsTheMigrationWithItsError)
{
    {
        auto db = open();
        // Two users share a username while the stored index is not unique. The declared index is
        // unique, so rebuilding it must fail on these rows.
        db->executeScript(QStringLiteral(R"(
PRAGMA user_version = 1;
CREATE TABLE users (id TEXT PRIMARY KEY NOT NULL, name TEXT, username TEXT);
INSERT INTO users (id, username) VALUES ('u1', 'same'), ('u2', 'same');
CREATE INDEX idx_users_username ON users (username);
)"));
    }
    auto db = open();
    try {
        SchemaMigrator::initSchema(*db);
        FAIL() << "expected the unique index to fail";
    } catch (const SqliteError& e) {
        // The primary code is compared because SQLite reports a uniqueness failure with a more
        // specific extended code.
        EXPECT_EQ(e.primaryCode(), SQLITE_CONSTRAINT);
    }
    // Done before the failure: the columns added; not done: every later table.
    EXPECT_EQ(columnNames(*db, "users"),
              (QStringList{"id", "name", "username", "roles", "password", "syncStatus", "lastModified"}));
    // Unlike first creation, the migration is not rolled back as a whole: the new users columns
    // stay, and no table after users has been made.
    EXPECT_EQ(tableNames(*db), QStringList{"users"});
    EXPECT_EQ(db->queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM users"))->at("n"), 2);  // no row lost
}

}  // namespace
}  // namespace korval

/*
 * Checks the SQLite wrapper against real database files in a temporary folder: opening, binding
 * and reading values, write helpers, refused misuse, nested transactions with their after-commit
 * actions, and syncing and cutting the write-ahead log. The fixture opens a fresh database with
 * one table before each test, and the tests work through that connection, opening others on the
 * same file when they need a reopen or a reader. Transactions nest as scopes: leaving one without
 * a commit undoes its writes and drops its callbacks, while callbacks that survive wait for the
 * outermost commit. The last part puts a wrapper around SQLite's file layer to count lock
 * requests, and it sees only connections opened while the wrapper is registered.
 */
#include "korval_pos/services/sqlite_database.h"
#include "korval_pos/services/sqlite_later_sync.h"
#include "korval_pos/services/sqlite_log.h"

#include "korval_shared/utils/log.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>

namespace korval {
namespace {

class SqliteDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The folder "sub" does not exist yet, so open has to create it before SQLite can create
        // the file; SQLite itself makes no folders.
        db = SqliteDatabase::open(dir.filePath("sub/test.db"));
        // There is a column for each storage kind, and d has a default so that a test can tell a
        // column left out of an insert from one written as null.
        db->executeScript(QStringLiteral(
            "CREATE TABLE t (id TEXT PRIMARY KEY NOT NULL, i INTEGER, r REAL, s TEXT, b BLOB, d TEXT DEFAULT 'dflt');"));
    }
    long long count(const QString& table = QStringLiteral("t"))
    {
        // The table name is joined into the text because SQLite cannot bind identifiers. COUNT
        // gives one row even for an empty table, so the result can be dereferenced without a
        // check.
        return db->queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table)->at("n").get<long long>();
    }

    // Declared before db so that it is destroyed after it: members go in reverse order, and the
    // connection must close its files before the folder is deleted.
    QTemporaryDir dir;
    std::unique_ptr<SqliteDatabase> db;
};

TEST_F(SqliteDatabaseTest, OpensWithWalFullSyncAndNoForeignKeysInCreatedFolder)
{
    EXPECT_TRUE(QFile::exists(dir.filePath("sub/test.db")));
    EXPECT_EQ(db->queryOne(QStringLiteral("PRAGMA journal_mode"))->at("journal_mode"), "wal");
    EXPECT_EQ(db->queryOne(QStringLiteral("PRAGMA synchronous"))->at("synchronous"), 2);  // FULL
    EXPECT_EQ(db->queryOne(QStringLiteral("PRAGMA foreign_keys"))->at("foreign_keys"), 0);
}

TEST_F(SqliteDatabaseTest, OpeningAFileThatIsNotADatabaseFailsAndLeavesItAlone)
{
    const QString path = dir.filePath("junk.db");
    // A database file starts with a fixed SQLite header, which a run of 'x' does not match. SQLite
    // reads the header only on first real access, so open must touch the file to notice.
    const QByteArray junk(4096, 'x');
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(junk);
    }
    try {
        SqliteDatabase::open(path);
        FAIL() << "expected SqliteError";
    } catch (const SqliteError& e) {
        EXPECT_EQ(e.primaryCode(), SQLITE_NOTADB);
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Compares the whole content, so even a failed open that wrote a header or cut the file short
    // would show.
    EXPECT_EQ(f.readAll(), junk);
}

// Every value kind travels through a bound argument and back with its own type.
TEST_F(SqliteDatabaseTest, BindsAndReadsEveryValueKind)
{
    // The name serves twice, as the trace label and as the id of the inserted row, so names must
    // differ or the primary key refuses the second one.
    struct Case {
        const char* name;
        Json bound;
        const char* column;
        Json expected;
    };
    // 9007199254740993 is 2^53 + 1, which a double cannot hold: a detour through one would return
    // 9007199254740992. Booleans come back as 1 and 0 because SQLite has no boolean type, and the
    // bytes 00 ff 10 come back as the base64 text AP8Q.
    const std::vector<Case> cases = {
        {"null", Json(nullptr), "s", Json(nullptr)},
        {"true", Json(true), "i", Json(1)},
        {"false", Json(false), "i", Json(0)},
        {"integer", Json(std::int64_t{9007199254740993}), "i", Json(std::int64_t{9007199254740993})},
        {"negative", Json(-42), "i", Json(-42)},
        {"unsigned", Json(std::uint64_t{7}), "i", Json(7)},
        {"real", Json(12.5), "r", Json(12.5)},
        {"whole real stays real", Json(3.0), "r", Json(3.0)},
        {"text", Json("سلام, it's \"quoted\"; DROP TABLE t;--"), "s", Json("سلام, it's \"quoted\"; DROP TABLE t;--")},
        {"empty text", Json(""), "s", Json("")},
        {"object as JSON text", Json{{"a", 1}}, "s", Json("{\"a\":1}")},
        {"blob as base64", Json::binary({0x00, 0xff, 0x10}), "b", Json("AP8Q")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the column name, taken from the table above, is put into the text; the id and the
        // value travel as bound arguments.
        db->execute(QStringLiteral("INSERT INTO t (id, %1) VALUES (?, ?)").arg(QLatin1String(c.column)),
                    {Json(c.name), c.bound});
        const auto row = db->queryOne(QStringLiteral("SELECT %1 AS v FROM t WHERE id = ?").arg(QLatin1String(c.column)),
                                      {Json(c.name)});
        ASSERT_TRUE(row.has_value());
        EXPECT_EQ(row->at("v"), c.expected);
        // Equality alone is too weak here, since the JSON library treats 3 and 3.0 as equal. The
        // type check is what catches a real that came back as an integer.
        EXPECT_EQ(row->at("v").type(), c.expected.type());
    }
    EXPECT_EQ(count(), static_cast<long long>(cases.size()));  // the text did not run as SQL
}

TEST_F(SqliteDatabaseTest, RowsKeepResultColumnOrderAndNativeTypes)
{
    db->insert(QStringLiteral("t"), Json{{"id", "a"}, {"i", 2}, {"r", 1.25}});
    db->insert(QStringLiteral("t"), Json{{"id", "b"}, {"i", 1}});
    // The columns are asked for in an order that is neither that of the table nor alphabetical, so
    // a result that sorted its keys or followed the table would fail below. Sorting by i puts b
    // (1) before a (2), against the order of insertion.
    const auto rows = db->query(QStringLiteral("SELECT s, r, i, id, d FROM t ORDER BY i"));
    ASSERT_EQ(rows.size(), 2u);
    std::vector<std::string> keys;
    for (const auto& [k, v] : rows[0].items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"s", "r", "i", "id", "d"}));
    EXPECT_EQ(rows[0].dump(), R"({"s":null,"r":null,"i":1,"id":"b","d":"dflt"})");
    EXPECT_EQ(rows[1].dump(), R"({"s":null,"r":1.25,"i":2,"id":"a","d":"dflt"})");
    EXPECT_TRUE(rows[1]["i"].is_number_integer());
    EXPECT_TRUE(rows[1]["r"].is_number_float());

    // A query without a match is no error: queryOne gives an empty optional and query an empty
    // list.
    EXPECT_FALSE(db->queryOne(QStringLiteral("SELECT * FROM t WHERE id = ?"), {Json("none")}).has_value());
    EXPECT_TRUE(db->query(QStringLiteral("SELECT * FROM t WHERE id = ?"), {Json("none")}).empty());
}

TEST_F(SqliteDatabaseTest, InsertUpdateRemoveAndConflicts)
{
    db->insert(QStringLiteral("t"), Json{{"id", "a"}, {"i", 1}});
    EXPECT_EQ(db->changes(), 1);
    EXPECT_THROW(db->insert(QStringLiteral("t"), Json{{"id", "a"}, {"i", 2}}), SqliteError);
    // Ignore leaves the stored row as it was, so i is still 1 and not 3; Replace below puts the
    // new row in its place and i becomes 4.
    db->insert(QStringLiteral("t"), Json{{"id", "a"}, {"i", 3}}, SqliteDatabase::Conflict::Ignore);
    EXPECT_EQ(db->queryOne(QStringLiteral("SELECT i FROM t"))->at("i"), 1);
    db->insert(QStringLiteral("t"), Json{{"id", "a"}, {"i", 4}}, SqliteDatabase::Conflict::Replace);
    EXPECT_EQ(db->queryOne(QStringLiteral("SELECT i, d FROM t"))->dump(), R"({"i":4,"d":"dflt"})");

    db->insert(QStringLiteral("t"), Json{{"id", "b"}, {"i", 5}});
    // A text primary key does not stand in for the rowid, so the table keeps a separate integer
    // rowid, and that is the value compared here.
    EXPECT_EQ(db->lastInsertRowId(), db->queryOne(QStringLiteral("SELECT rowid AS r FROM t WHERE id='b'"))->at("r"));
    // At this point a has i = 4 and b has i = 5, so both pass i > 3 and the result is 2. The
    // argument 3 has to reach the placeholder of the condition although two column values come
    // before it.
    EXPECT_EQ(db->update(QStringLiteral("t"), Json{{"s", "x"}, {"r", 0.5}}, QStringLiteral("i > ?"), {Json(3)}), 2);
    EXPECT_EQ(db->update(QStringLiteral("t"), Json{{"s", "y"}}, QStringLiteral("id = ?"), {Json("none")}), 0);
    EXPECT_EQ(db->queryOne(QStringLiteral("SELECT s, r FROM t WHERE id = 'b'"))->dump(), R"({"s":"x","r":0.5})");
    EXPECT_EQ(db->remove(QStringLiteral("t"), QStringLiteral("id = ?"), {Json("a")}), 1);
    // Without a condition remove takes every row; a is already gone, so only b is left and the
    // count is 1.
    EXPECT_EQ(db->remove(QStringLiteral("t"), QString(), {}), 1);
    EXPECT_EQ(count(), 0);
}

TEST_F(SqliteDatabaseTest, MisuseIsRefusedWithAnError)
{
    // Names are checked; values never reach the SQL text.
    const QStringList badNames = {QString(), QStringLiteral("t; DROP TABLE t"), QStringLiteral("t\""),
                                  QStringLiteral("a b"), QStringLiteral("t--"), QStringLiteral("näme")};
    // Each name is tried both as a table and as a column key, because both end up in the SQL text
    // and neither can be bound.
    for (const auto& name : badNames) {
        SCOPED_TRACE(ss(name));
        EXPECT_THROW(db->insert(name, Json{{"id", "x"}}), SqliteError);
        EXPECT_THROW(db->insert(QStringLiteral("t"), Json{{ss(name), 1}}), SqliteError);
        EXPECT_THROW(db->update(name, Json{{"i", 1}}, QString(), {}), SqliteError);
        EXPECT_THROW(db->update(QStringLiteral("t"), Json{{ss(name), 1}}, QString(), {}), SqliteError);
        EXPECT_THROW(db->remove(name, QString(), {}), SqliteError);
    }
    EXPECT_TRUE(SqliteDatabase::isPlainIdentifier(QStringLiteral("sales_items2")));
    EXPECT_TRUE(SqliteDatabase::isPlainIdentifier(QStringLiteral("lastModified")));

    EXPECT_THROW(db->execute(QStringLiteral("INSERT INTO t (id) VALUES (?)")), SqliteError);  // argument missing
    EXPECT_THROW(db->execute(QStringLiteral("INSERT INTO t (id) VALUES ('a')"), {Json(1)}), SqliteError);
    // One call runs one statement. If the first half ran before the second was noticed, the row
    // 'a' would stay behind and the count of 0 below would fail.
    EXPECT_THROW(db->execute(QStringLiteral("INSERT INTO t (id) VALUES ('a'); DELETE FROM t")), SqliteError);
    // An update with no columns has nothing to set, and an array has no column names, so both are
    // refused instead of becoming broken SQL.
    EXPECT_THROW(db->update(QStringLiteral("t"), Json::object(), QString(), {}), SqliteError);
    EXPECT_THROW(db->insert(QStringLiteral("t"), Json::array()), SqliteError);
    try {
        db->query(QStringLiteral("SELECT nope FROM t"));
        FAIL();
    } catch (const SqliteError& e) {
        // The error text is SQLite's own message with nothing added, so code that matches on it
        // depends on that exact wording.
        EXPECT_EQ(std::string(e.what()), "no such column: nope");
        EXPECT_EQ(e.primaryCode(), SQLITE_ERROR);
    }
    // Covers all the refusals above at once: none of them may have written a row before it threw.
    EXPECT_EQ(count(), 0);
    // The statement cache is not left in a bad state by the failures.
    db->execute(QStringLiteral("INSERT INTO t (id) VALUES (?)"), {Json("ok")});
    EXPECT_EQ(count(), 1);
}

TEST_F(SqliteDatabaseTest, ConstraintErrorCarriesItsCode)
{
    db->insert(QStringLiteral("t"), Json{{"id", "a"}});
    try {
        db->insert(QStringLiteral("t"), Json{{"id", "a"}});
        FAIL();
    } catch (const SqliteError& e) {
        EXPECT_EQ(e.primaryCode(), SQLITE_CONSTRAINT);
        // The extended code keeps the primary one in its low byte: 1555 = 6 * 256 + 19, where 19
        // is SQLITE_CONSTRAINT. Callers can test for the broad kind or for the exact constraint.
        EXPECT_EQ(e.code(), SQLITE_CONSTRAINT_PRIMARYKEY);
    }
}

TEST_F(SqliteDatabaseTest, UserVersionRoundTrips)
{
    EXPECT_EQ(db->userVersion(), 0);
    db->setUserVersion(7);
    EXPECT_EQ(db->userVersion(), 7);
}

// The number is written into the text on purpose: each i gives a different statement, whereas a
// bound argument would reuse a single cached one 300 times. The second round asks again for
// statements seen in the first.
TEST_F(SqliteDatabaseTest, ManyDistinctStatementsStayUsable)
{
    // More statements than the cache holds: old ones are dropped and prepared again.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 300; ++i)
            EXPECT_EQ(db->queryOne(QStringLiteral("SELECT %1 AS v").arg(i))->at("v"), i);
}

// ---- transactions ----

TEST_F(SqliteDatabaseTest, CommittedTransactionKeepsChangesAndRunsCallbacksAfterCommit)
{
    std::vector<std::string> events;
    {
        SqliteDatabase::Transaction outer(*db);
        EXPECT_TRUE(db->inTransaction());
        db->insert(QStringLiteral("t"), Json{{"id", "a"}});
        // The callback queries the database itself, so "outer:2" shows that it ran when both rows
        // were in place. If it ran at registration, it would count 1.
        db->afterCommit([&] { events.push_back("outer:" + std::to_string(count())); });
        {
            SqliteDatabase::Transaction inner(*db);
            db->insert(QStringLiteral("t"), Json{{"id", "b"}});
            db->afterCommit([&] { events.push_back("inner"); });
            inner.commit();
        }
        EXPECT_TRUE(events.empty());  // an inner commit is not the end
        outer.commit();
    }
    EXPECT_FALSE(db->inTransaction());
    // Callbacks run in the order they were registered across all levels, so the outer one comes
    // first although the inner scope committed earlier.
    EXPECT_EQ(events, (std::vector<std::string>{"outer:2", "inner"}));
    EXPECT_EQ(count(), 2);

    // Without a transaction the action runs at once.
    db->afterCommit([&] { events.push_back("now"); });
    EXPECT_EQ(events.back(), "now");
}

TEST_F(SqliteDatabaseTest, ExceptionRollsBackEverythingAndDropsCallbacks)
{
    int ran = 0;
    try {
        SqliteDatabase::Transaction outer(*db);
        db->insert(QStringLiteral("t"), Json{{"id", "a"}});
        db->afterCommit([&] { ++ran; });
        SqliteDatabase::Transaction inner(*db);
        db->insert(QStringLiteral("t"), Json{{"id", "b"}});
        db->afterCommit([&] { ++ran; });
        // The throw skips both commits. Unwinding then destroys inner before outer, each without a
        // commit, so the inner level is undone first and the whole transaction after it.
        db->insert(QStringLiteral("t"), Json{{"id", "a"}});  // duplicate: throws
        inner.commit();
        outer.commit();
    } catch (const SqliteError&) {
    }
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(ran, 0);
    // Nothing lingers: the next transaction starts cleanly and its callback runs.
    SqliteDatabase::Transaction next(*db);
    // If the level count or the two dropped callbacks had survived the rollback, this transaction
    // would be taken for a nested one, or ran would end above 1.
    db->insert(QStringLiteral("t"), Json{{"id", "c"}});
    db->afterCommit([&] { ++ran; });
    next.commit();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(count(), 1);
}

TEST_F(SqliteDatabaseTest, InnerRollbackUndoesOnlyItsPartAndItsCallbacks)
{
    std::vector<std::string> events;
    {
        SqliteDatabase::Transaction outer(*db);
        db->insert(QStringLiteral("t"), Json{{"id", "kept"}});
        db->afterCommit([&] { events.push_back("kept"); });
        {
            SqliteDatabase::Transaction inner(*db);
            db->insert(QStringLiteral("t"), Json{{"id", "undone"}});
            db->afterCommit([&] { events.push_back("undone"); });
            {
                SqliteDatabase::Transaction innermost(*db);
                // Registered two levels below the outer transaction. The commit of innermost only
                // hands the callback up to inner, and it is dropped there with the rest of what
                // inner holds.
                db->afterCommit([&] { events.push_back("undone too"); });
                innermost.commit();  // lands in inner, which is then rolled back
            }
        }  // no commit
        // Rolling back an inner scope must not end the outer one, which still has a row and a
        // callback waiting for its own commit.
        EXPECT_TRUE(db->inTransaction());
        outer.commit();
    }
    EXPECT_EQ(events, (std::vector<std::string>{"kept"}));
    const auto rows = db->query(QStringLiteral("SELECT id FROM t"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["id"], "kept");
}

// Keyed callbacks run once per key for all that commits; a key whose scope rolled back
// no longer stands for anything, so a later one with that key runs.
TEST_F(SqliteDatabaseTest, KeyedCallbacksRunOncePerCommittedKey)
{
    std::vector<std::string> events;
    // The returned action refers to events and copies the pointer e. That works because events
    // outlives the transactions and the labels are string literals, which last for the whole run.
    const auto note = [&](const char* e) { return [&events, e] { events.push_back(e); }; };
    {
        SqliteDatabase::Transaction outer(*db);
        db->afterCommitOnce(QStringLiteral("a"), note("a first"));
        {
            SqliteDatabase::Transaction inner(*db);
            db->afterCommitOnce(QStringLiteral("a"), note("a again"));  // waiting around it
            db->afterCommitOnce(QStringLiteral("b"), note("b undone"));
        }  // rolled back
        {
            SqliteDatabase::Transaction inner(*db);
            db->afterCommitOnce(QStringLiteral("b"), note("b kept"));
            inner.commit();
        }
        db->afterCommitOnce(QStringLiteral("b"), note("b again"));  // merged into outer
        outer.commit();
    }
    // The second "a" is skipped because the outer scope already holds that key. "b undone" leaves
    // with its scope and frees the key, so "b kept" is accepted, and once that has merged into
    // outer it blocks "b again".
    EXPECT_EQ(events, (std::vector<std::string>{"a first", "b kept"}));
    // Outside a transaction: at once, every time.
    db->afterCommitOnce(QStringLiteral("a"), note("now"));
    db->afterCommitOnce(QStringLiteral("a"), note("now"));
    // Two events from the transaction plus two immediate ones make 4: with nothing to wait for,
    // the key does not hold back the second call.
    EXPECT_EQ(events.size(), 4u);
}

TEST_F(SqliteDatabaseTest, TransactionMisuseIsAnError)
{
    SqliteDatabase::Transaction outer(*db);
    SqliteDatabase::Transaction inner(*db);
    // Levels close from the inside out. The refused call must leave outer open and usable, since
    // the same object commits successfully further down.
    EXPECT_THROW(outer.commit(), SqliteError);  // inner still open
    inner.commit();
    EXPECT_THROW(inner.commit(), SqliteError);  // twice
    outer.commit();
    EXPECT_FALSE(db->inTransaction());
}

TEST_F(SqliteDatabaseTest, FailingCallbackIsLoggedAndDoesNotStopTheOthers)
{
    LogCapture log;
    int ran = 0;
    SqliteDatabase::Transaction tx(*db);
    db->insert(QStringLiteral("t"), Json{{"id", "a"}});
    db->afterCommit([] { throw std::runtime_error("boom"); });
    db->afterCommit([&] { ++ran; });
    // The data is already committed when callbacks run, so an exception passed on from here would
    // tell the caller that a saved transaction had failed.
    EXPECT_NO_THROW(tx.commit());
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(log.contains(QStringLiteral("[database] after-commit action failed: boom")));
    EXPECT_EQ(count(), 1);
}

TEST_F(SqliteDatabaseTest, CommittedDataSurvivesReopenAndRolledBackDoesNot)
{
    {
        SqliteDatabase::Transaction tx(*db);
        db->insert(QStringLiteral("t"), Json{{"id", "saved"}});
        tx.commit();
    }
    {
        // Left without a commit, so the destructor rolls the row back before the connection is
        // closed.
        SqliteDatabase::Transaction tx(*db);
        db->insert(QStringLiteral("t"), Json{{"id", "lost"}});
    }
    // Closes the old connection before the new one opens. The assignment alone would open the
    // second while the first still lived, and the file would not be read afresh.
    db.reset();
    db = SqliteDatabase::open(dir.filePath("sub/test.db"));
    const auto rows = db->query(QStringLiteral("SELECT id FROM t"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["id"], "saved");
}

// Commits made while a later sync lives skip the log's sync, and only then: inside a
// transaction (the level would apply to a commit begun before), without a write-ahead
// log, or at another level, nothing changes. The level is FULL again afterwards, and
// the step flushes the log, also once the connection has removed it.
TEST_F(SqliteDatabaseTest, ALaterSyncDefersOnlyAWholeTransactionsWaitForTheDisk)
{
    // SQLite numbers the levels 1 for NORMAL, 2 for FULL and 3 for EXTRA. The setting belongs to
    // the connection, so it has to be read through db itself.
    const auto level = [&] { return db->queryOne(QStringLiteral("PRAGMA synchronous"))->at("synchronous").get<int>(); };
    // Kept outside the block because the step must work after the object that made it is gone, and
    // again after the connection is closed.
    std::function<bool()> step;
    {
        SqliteLaterSync later(*db);
        EXPECT_TRUE(later.deferring());
        EXPECT_EQ(level(), 1);
        // The transaction begins after later is made and ends before it is destroyed. SQLite does
        // not change the sync level inside a transaction, so both switches have to happen outside
        // one.
        SqliteDatabase::Transaction tx(*db);
        db->insert(QStringLiteral("t"), Json{{"id", "a"}});
        tx.commit();
        step = later.syncStep();
    }
    EXPECT_EQ(level(), 2);
    EXPECT_TRUE(QFile::exists(dir.filePath("sub/test.db-wal")));
    EXPECT_TRUE(step());

    struct Case {
        const char* name;
        const char* before;
        bool inTransaction;
    };
    // The order of the cases matters, because settings carry over on the same connection: the last
    // case sets FULL again after EXTRA. The levels found before each case are therefore 2, 3 and
    // 2.
    for (const Case& c : {Case{"inside a transaction", "", true}, Case{"level EXTRA", "PRAGMA synchronous=EXTRA", false},
                          Case{"journal DELETE", "PRAGMA synchronous=FULL; PRAGMA journal_mode=DELETE", false}}) {
        SCOPED_TRACE(c.name);
        if (*c.before) db->executeScript(QString::fromLatin1(c.before));
        const int was = level();
        std::optional<SqliteDatabase::Transaction> tx;
        // Declared before later, so it outlives it and is still open when later is destroyed. It
        // is never committed and ends with each pass of the loop, having written nothing.
        if (c.inTransaction) tx.emplace(*db);
        {
            SqliteLaterSync later(*db);
            EXPECT_FALSE(later.deferring());
            EXPECT_EQ(level(), was);
            // Callers need not ask whether the sync was deferred: when it was not, there is still
            // a step to run and it reports success.
            EXPECT_TRUE(later.syncStep()());
        }
        EXPECT_EQ(level(), was);
    }

    // The last connection folds the log into the file and removes it.
    db.reset();
    EXPECT_FALSE(QFile::exists(dir.filePath("sub/test.db-wal")));
    // This is the step taken in the first block, now run with no log file left, and a missing log
    // has to count as success.
    EXPECT_TRUE(step());
}

// Counts the writer's lock of a log's shared memory (its first slot, taken alone) as
// asked for by connections opened while it stands as SQLite's default: other files and
// connections are SQLite's own, untouched.
class WriterLockWatch {
public:
    // Copies the default file layer and replaces only how files are opened, then registers the
    // copy as the new default. Connections opened earlier keep the layer they started with, so
    // their locks are not counted.
    WriterLockWatch()
    {
        s_real = sqlite3_vfs_find(nullptr);
        s_taken = 0;
        m_vfs = *s_real;
        // SQLite allocates this many bytes for each open file. Our File comes first and the real
        // layer's own file data directly behind it, so the size must cover both.
        m_vfs.szOsFile = int(sizeof(File)) + s_real->szOsFile;
        m_vfs.zName = "writer-lock-watch";
        // The copy still carries the real layer's place in SQLite's list of layers; registration
        // links it in anew.
        m_vfs.pNext = nullptr;
        m_vfs.xOpen = [](sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* out) {
            auto* file = reinterpret_cast<File*>(f);
            // One past our File is the start of the space reserved for the real layer by szOsFile.
            file->real = reinterpret_cast<sqlite3_file*>(file + 1);
            const int rc = s_real->xOpen(s_real, name, file->real, flags, out);
            // SQLite calls xClose only on files with methods set. Leaving them null after a failed
            // open, or for a file the real layer gave none, keeps calls from being forwarded to
            // nothing.
            file->base.pMethods = rc == SQLITE_OK && file->real->pMethods ? &kMethods : nullptr;
            return rc;
        };
        sqlite3_vfs_register(&m_vfs, 1);
    }
    ~WriterLockWatch()
    {
        // Makes the real layer the default again before ours is removed; registering a layer that
        // is already known only moves it to the front.
        sqlite3_vfs_register(s_real, 1);
        sqlite3_vfs_unregister(&m_vfs);
    }
    int taken() const { return s_taken; }

private:
    // The base must stay the first member: SQLite knows these objects only as sqlite3_file
    // pointers, and the casts back to File rely on both having the same address.
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
    };
    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
    static const sqlite3_io_methods* of(sqlite3_file* f) { return real(f)->pMethods; }
    // Static because SQLite takes plain function pointers, which cannot capture an object. Only
    // one watch can therefore stand at a time, and each new one resets the count.
    static inline sqlite3_vfs* s_real = nullptr;
    static inline std::atomic<int> s_taken{0};
    // The entries follow SQLite's own order, and version 3 is what makes it use the shared memory
    // and fetch entries at the end. Each one swaps our file for the real one and passes the call
    // on.
    static constexpr sqlite3_io_methods kMethods = {
        3,
        [](sqlite3_file* f) { return of(f)->xClose(real(f)); },
        [](sqlite3_file* f, void* b, int n, sqlite3_int64 at) { return of(f)->xRead(real(f), b, n, at); },
        [](sqlite3_file* f, const void* b, int n, sqlite3_int64 at) { return of(f)->xWrite(real(f), b, n, at); },
        [](sqlite3_file* f, sqlite3_int64 size) { return of(f)->xTruncate(real(f), size); },
        [](sqlite3_file* f, int flags) { return of(f)->xSync(real(f), flags); },
        [](sqlite3_file* f, sqlite3_int64* size) { return of(f)->xFileSize(real(f), size); },
        [](sqlite3_file* f, int lock) { return of(f)->xLock(real(f), lock); },
        [](sqlite3_file* f, int lock) { return of(f)->xUnlock(real(f), lock); },
        [](sqlite3_file* f, int* out) { return of(f)->xCheckReservedLock(real(f), out); },
        [](sqlite3_file* f, int op, void* arg) { return of(f)->xFileControl(real(f), op, arg); },
        [](sqlite3_file* f) { return of(f)->xSectorSize(real(f)); },
        [](sqlite3_file* f) { return of(f)->xDeviceCharacteristics(real(f)); },
        [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
            return of(f)->xShmMap(real(f), page, size, extend, out);
        },
        [](sqlite3_file* f, int offset, int n, int flags) {
            // Slot 0 is the writer's lock in SQLite's log layout; the checkpoint lock is slot 1.
            // Comparing the flags exactly leaves out releases and shared locks. The request is
            // counted before it is forwarded, so one that ends up busy counts too.
            if (offset == 0 && n == 1 && flags == (SQLITE_SHM_LOCK | SQLITE_SHM_EXCLUSIVE)) ++s_taken;
            return of(f)->xShmLock(real(f), offset, n, flags);
        },
        [](sqlite3_file* f) { of(f)->xShmBarrier(real(f)); },
        [](sqlite3_file* f, int remove) { return of(f)->xShmUnmap(real(f), remove); },
        [](sqlite3_file* f, sqlite3_int64 at, int n, void** out) { return of(f)->xFetch(real(f), at, n, out); },
        [](sqlite3_file* f, sqlite3_int64 at, void* p) { return of(f)->xUnfetch(real(f), at, p); },
    };
    // SQLite keeps a pointer to this until the destructor unregisters it, so the watch has to
    // outlive the connections opened through it.
    sqlite3_vfs m_vfs{};
};

// A report's cut of the log beside a till. The cut takes the writer's lock, which the
// till's next sale waits for; it once took it with pages still to copy, and the sale
// waited for the copy and two syncs of the disk. While a reader's snapshot keeps part of
// the log, the cut copies what it may and leaves the lock alone; once nothing is left
// it cuts the log to nothing.
TEST_F(SqliteDatabaseTest, TheLogsCutTakesTheWritersLockOnlyOnceNothingIsLeftToCopy)
{
    const QString path = dir.filePath("sub/test.db");
    const QString log = path + QStringLiteral("-wal");
    db->insert(QStringLiteral("t"), Json{{"id", "before"}});
    const std::unique_ptr<SqliteDatabase> reader = SqliteDatabase::openReadOnly(path);
    // BEGIN alone takes no snapshot; the SELECT does. From here on the reader needs the state with
    // one row, and a checkpoint may not copy log content newer than that.
    ASSERT_EQ(sqlite3_exec(reader->handle(), "BEGIN; SELECT COUNT(*) FROM t;", nullptr, nullptr, nullptr), SQLITE_OK);
    // Each insert is a transaction of its own and lands in the log behind the reader's snapshot,
    // which leaves content that cannot be copied yet.
    for (int i = 0; i < 20; ++i) db->insert(QStringLiteral("t"), Json{{"id", "during-" + std::to_string(i)}});
    {
        // Must stand before checkpointLog opens its connection. The locks of db and reader, both
        // opened earlier, stay out of the count.
        const WriterLockWatch watch;
        checkpointLog(path, 50);
        EXPECT_EQ(watch.taken(), 0);
    }
    EXPECT_GT(QFileInfo(log).size(), 0);
    db->insert(QStringLiteral("t"), Json{{"id", "after"}});

    // Ends the snapshot, so the rest of the log may now be copied, including the row written since
    // the first cut.
    ASSERT_EQ(sqlite3_exec(reader->handle(), "COMMIT;", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        const WriterLockWatch watch;
        checkpointLog(path, 50);
        EXPECT_GT(watch.taken(), 0);
    }
    EXPECT_EQ(QFileInfo(log).size(), 0);
    // 1 row before, 20 during and 1 after make 22: cutting the log lost none of them.
    EXPECT_EQ(count(), 22);
}

}  // namespace
}  // namespace korval

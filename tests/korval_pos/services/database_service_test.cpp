// Opening the database service and the cloud's partial reset.
#include "service_fixture.h"
#include "shell_state.h"

#include "korval_pos/services/models/schema_migrator.h"
#include "korval_pos/services/shop_file_preparation.h"
#include "korval_pos/services/sqlite_database.h"
#include "korval_pos/services/table_definitions.h"
#include "korval_shared/utils/local_shared.h"
#include "korval_shared/utils/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace korval::test {
namespace {

// Opens the service through its shared instance instead of the fixture, to cover what a first
// start does on an empty folder: create the file, lay down the schema and leave the device record
// absent.
TEST(DatabaseServiceStartTest, AFreshStartCreatesTheDatabaseInTheApplicationSupportFolder)
{
    ScopedAppSupportDir dir;
    LocalShared settings(dir.filePath(QStringLiteral("store.tw")));
    settings.load();
    // Makes sure that the file found after getInstance was created by that call and was not there
    // before.
    ASSERT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("tolva.db"))));

    DatabaseService& service = DatabaseService::getInstance(settings);
    EXPECT_EQ(DatabaseService::instance(), &service);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("tolva.db"))));
    EXPECT_EQ(QFileInfo(service.database().path()), QFileInfo(dir.filePath(QStringLiteral("tolva.db"))));
    // With the declared schema.
    EXPECT_EQ(service.database().userVersion(), 1);
    // Every declared table is looked up by name in SQLite's own catalogue, so a table added to the
    // definitions but not created fails here and is named in the message.
    for (const DatabaseTable& table : TableDefinitions::getAllTables())
        EXPECT_TRUE(service.database().queryOne(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?"),
                                                {jText(table.name)}))
            << ss(table.name);
    EXPECT_FALSE(service.deviceHelper->getDevice());
    // A second call opens nothing new.
    EXPECT_EQ(&DatabaseService::getInstance(settings), &service);
    // The reference held above is dead after this call. Shutting down also leaves no shared
    // instance behind for the tests that run later in the same process.
    DatabaseService::shutdownInstance();
    EXPECT_EQ(DatabaseService::instance(), nullptr);
}

class DatabaseServiceTest : public ServiceFixture {
protected:
    // Start-up's shell over the service just opened.
    void openShell() { m_shell = std::make_unique<ShellState>(service(), m_dir.filePath(QStringLiteral("store.tw"))); }
    // Stays null until openShell is called. Calling it again replaces the shell with one over the
    // service open at that moment.
    std::unique_ptr<ShellState> m_shell;
    void TearDown() override
    {
        // The shell refers to the service, so it has to go before the fixture's own TearDown runs.
        m_shell.reset();
        ServiceFixture::TearDown();
    }
};

// With no device row the service asks for the recovery socket and leaves the sync socket and the
// automatic sync alone. The next test checks the opposite state, so the two kinds of connection
// are not asked for together.
TEST_F(DatabaseServiceTest, ANewInstallationWaitsForRecovery)
{
    EXPECT_FALSE(service().deviceHelper->getDevice());
    EXPECT_TRUE(service().syncService->recoverySocketRequested());
    EXPECT_FALSE(service().syncService->syncSocketRequested());
    EXPECT_FALSE(service().syncService->autoSyncRunning());
    EXPECT_TRUE(service().ledger().accounts().empty());
    EXPECT_TRUE(service().printersCache.empty());
    openShell();
    EXPECT_FALSE(m_shell->app().logo());
}

TEST_F(DatabaseServiceTest, WithADeviceRecordTheCachesLoadAndSyncStarts)
{
    insertAccounts({sampleAccount("a1", "1", "debtor", std::nullopt, 10)});
    const QString logoPath = m_dir.filePath(QStringLiteral("logo.png"));
    writeFile(logoPath, QByteArray("PNG-bytes"));
    Device device = sampleDevice();
    device.logo = logoPath;
    // The row, the account and the logo file are all in place before the service is opened,
    // because opening is what loads the caches and decides between sync and recovery.
    db().insert(QStringLiteral("device"), device.toMap());
    openService();
    openShell();
    ASSERT_TRUE(m_shell->app().device());
    EXPECT_EQ(m_shell->app().device()->uuid, QStringLiteral("uuid-1"));
    EXPECT_EQ(m_shell->app().logo(), QByteArray("PNG-bytes"));
    ASSERT_EQ(service().ledger().accounts().size(), 1u);
    EXPECT_TRUE(service().syncService->syncSocketRequested());
    EXPECT_TRUE(service().syncService->autoSyncRunning());
    EXPECT_FALSE(service().syncService->recoverySocketRequested());

    // A logo path naming no file leaves no logo.
    db().execute(QStringLiteral("UPDATE device SET logo = ?"), {ss(m_dir.filePath(QStringLiteral("gone.png")))});
    openService();
    openShell();
    EXPECT_FALSE(m_shell->app().logo());
}

TEST_F(DatabaseServiceTest, TheShellReadsTheLogoAgainWhenTheDeviceIsLoaded)
{
    // The shell is opened first, with no device to show. It is not rebuilt later, so the device
    // and logo read at the end can only have reached it through the service's own announcement.
    openShell();
    ASSERT_FALSE(m_shell->app().device());
    const QString logoPath = m_dir.filePath(QStringLiteral("logo.png"));
    writeFile(logoPath, QByteArray("PNG-bytes"));
    Device device = sampleDevice();
    device.logo = logoPath;
    // As pairing leaves it: the row first, then the service loads it.
    db().insert(QStringLiteral("device"), device.toMap());
    service().initDevice();
    ASSERT_TRUE(m_shell->app().device());
    EXPECT_EQ(m_shell->app().logo(), QByteArray("PNG-bytes"));
}

TEST_F(DatabaseServiceTest, AShiftLeftOpenByAnEarlierRunIsTheCurrentOne)
{
    // What tells the two shifts apart is the finished column: the first row has a time in it, the
    // second leaves it null and so counts as still open.
    db().executeScript(QStringLiteral(
        "INSERT INTO sessions (id, user, userName, started, finished) VALUES ('closed', 'u1', 'A', '2025-01-01T08:00:00.000', '2025-01-01T16:00:00.000');"
        "INSERT INTO sessions (id, user, userName, started) VALUES ('open', 'u2', 'B', '2025-01-02T08:00:00.000');"));
    openService();
    openShell();
    ASSERT_TRUE(m_shell->app().session());
    EXPECT_EQ(m_shell->app().session()->id, QStringLiteral("open"));
    EXPECT_EQ(m_shell->app().session()->userName, QStringLiteral("B"));
}

// Fills tables that the reset empties as well as tables it must keep, so that a reset that goes
// too far is noticed as surely as one that stops short.
class PartialResetTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        openServiceWithDevice();
        // These columns hold the last number taken, not the next one: with 000000012 stored, the
        // next sale is 000000013. The four values differ, so counters that were mixed up would
        // show.
        db().execute(QStringLiteral("UPDATE device SET currentSell = '000000012', currentBuy = '000000003', "
                                    "currentBond = '000000004', currentJournalEntry = '000000020'"));
        // One balance is above zero and one below, so both signs are seen to be zeroed.
        insertAccounts({sampleAccount("a1", "1", "debtor", std::nullopt, 10),
                        sampleAccount("a2", "2", "creditor", std::nullopt, -5)});
        // The sale s1 has one line and one fee, which shows whether the rows hanging on a sale
        // leave with it. The item and the journal entry belong to what the reset keeps.
        db().executeScript(QStringLiteral(
            "INSERT INTO sales (id) VALUES ('s1'), ('s2');"
            "INSERT INTO sales_items (id, invoiceId) VALUES ('l1', 's1');"
            "INSERT INTO sell_fees (id, saleId, name) VALUES ('f1', 's1', 'Service');"
            "INSERT INTO bonds (id, fromAccount, fromName, toAccount, toName, user, userName, type, price, createdAt)"
            "  VALUES ('b1', 'a1', 'A', 'a2', 'B', 'u', 'U', 'receipt', 5, '2025-01-01T00:00:00.000');"
            "INSERT INTO sessions (id) VALUES ('ss1');"
            "INSERT INTO items (id, name, unit, qty) VALUES ('i1', 'Tea', 'u1', 4);"
            "INSERT INTO journal_entries (id, date, type, user, userName, createdAt)"
            "  VALUES ('j1', '2025-01-01', 'manual', 'u', 'U', '2025-01-01');"));
        // Five records wait in the queue. Three belong to tables that are emptied (sales, bonds,
        // sessions) and two to tables that stay (items, accounts), which gives the two rows
        // expected after the reset.
        for (const auto& [table, id, op] : std::vector<std::tuple<const char*, const char*, const char*>>{
                 {"sales", "s1", "CREATE"},
                 {"bonds", "b1", "CREATE"},
                 {"sessions", "ss1", "UPDATE"},
                 {"items", "i1", "UPDATE"},
                 {"accounts", "a1", "UPDATE"}})
            service().syncService->markForSync(QString::fromLatin1(table), QString::fromLatin1(id),
                                               QString::fromLatin1(op));
    }
    // Takes the database as a parameter so that it can count in the backup copy as well. The table
    // name is joined into the text because SQL does not allow an identifier to be bound, so pass
    // only fixed names. COUNT(*) gives one row even for an empty table, which is why the result is
    // dereferenced unchecked.
    long long countOf(SqliteDatabase& database, const char* table)
    {
        return (*database.queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM ") + QString::fromLatin1(table)))["n"]
            .get<long long>();
    }
};

TEST_F(PartialResetTest, EmptiesTheTradeTablesAfterTakingACopy)
{
    LogCapture log;
    const QString backup = service().partialReset();

    // The copy is a readable database holding the data as it was.
    ASSERT_TRUE(QFileInfo::exists(backup));
    // The copy lies beside the live database. Only the start of its name is fixed here; the rest
    // is left open.
    EXPECT_EQ(QFileInfo(backup).dir(), QFileInfo(dbPath()).dir());
    EXPECT_TRUE(QFileInfo(backup).fileName().startsWith(QStringLiteral("tolva-backup-")));
    {
        // Two sales and five queue rows are the counts from before the reset, which shows that the
        // copy was taken before anything was deleted. The block closes the copy again when it
        // ends.
        auto copy = SqliteDatabase::open(backup);
        EXPECT_EQ(countOf(*copy, "sales"), 2);
        EXPECT_EQ(countOf(*copy, "sync_queue"), 5);
    }

    // A sale's fees go with it, as its lines do.
    for (const char* table : {"sales", "sales_items", "sell_fees", "bonds", "sessions"})
        EXPECT_EQ(countOf(db(), table), 0) << table;
    EXPECT_EQ(countOf(db(), "items"), 1);
    EXPECT_EQ(countOf(db(), "journal_entries"), 1);
    // The balances are checked in the table and in the ledger's memory. If only the rows were
    // zeroed, the running service would go on working with the old amounts.
    for (const Json& row : db().query(QStringLiteral("SELECT balance FROM accounts"))) EXPECT_EQ(row["balance"], 0.0);
    for (const Account& a : service().ledger().accounts()) EXPECT_EQ(a.balance, 0.0);
    EXPECT_EQ(service().counters().getCurrentSellNo(), QStringLiteral("000000001"));
    EXPECT_EQ(service().counters().getCurrentBuyNo(), QStringLiteral("000000001"));
    EXPECT_EQ(service().counters().getCurrentBondNo(), QStringLiteral("000000001"));
    // Journal entries are kept, so their numbering carries on from 000000020 to 000000021. The
    // documents that were deleted start again at 000000001.
    EXPECT_EQ(service().counters().getCurrentJournalEntryNo(), QStringLiteral("000000021"));
    // Queue rows of the emptied tables are gone; the others wait as before.
    EXPECT_EQ(queuedRows(db()), (std::vector<QueuedRow>{{"items", "i1", "UPDATE"}, {"accounts", "a1", "UPDATE"}}));

    EXPECT_EQ(log.lines().first(), QStringLiteral("[partialReset] starting…"));
    // The counts follow from the rows of SetUp: two sales with one line and one fee, one bond, one
    // session and two accounts. Emptied tables that held nothing are still listed, with 0.
    EXPECT_TRUE(log.contains(QStringLiteral(
        "[partialReset] rows deleted — financial_periods: 0, sessions: 1, sales: 2, sales_items: 1, sell_fees: 1, "
        "purchases: 0, purchases_items: 0, bonds: 1, stock_movements: 0, price_previews: 0, price_preview_items: 0, "
        "purchase_orders: 0, purchase_order_items: 0; accounts zeroed: 2")));
    EXPECT_EQ(log.lines().last(), QStringLiteral("[partialReset] complete — in-memory caches refreshed."));
}

TEST_F(PartialResetTest, AFailureChangesNothing)
{
    // The trigger makes the reset fail partway. It fires once for each row deleted, so it depends
    // on the session row from SetUp; with an empty table the delete would pass. RAISE(ABORT)
    // undoes just the failing statement, so the rest of the reset has to be rolled back as a
    // whole.
    db().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON sessions BEGIN SELECT RAISE(ABORT, 'no'); END"));
    EXPECT_THROW(service().partialReset(), SqliteError);
    EXPECT_EQ(countOf(db(), "sales"), 2);
    EXPECT_EQ(countOf(db(), "sync_queue"), 5);
    // The counter still holds 000000012, so the next number is 000000013 and not the 000000001 of
    // a finished reset.
    EXPECT_EQ(service().counters().getCurrentSellNo(), QStringLiteral("000000013"));
    EXPECT_EQ((*db().queryOne(QStringLiteral("SELECT balance FROM accounts WHERE id = 'a1'")))["balance"], 10.0);
}

// A file from before the list marks and the ledger's checkpoints, with a shop's history:
// 60,000 sales and 24,000 entries over twelve years.
QString olderShopFile(const QString& folder)
{
    const QString path = folder + QStringLiteral("/older.db");
    {
        // The inner block closes the database before the path is returned, because the callers
        // copy the file as an ordinary file and need everything to be in it.
        auto db = SqliteDatabase::open(path);
        SchemaMigrator::initSchema(*db);
        // The recursive queries count from 1 up and derive each row from its number. Sale 1000
        // gets a total of 1000 % 997 + 0.25 = 3.25, and entry 13 is dated 2015-02-10. Debit and
        // credit of an entry use the same rowid, so each entry balances. The marks and checkpoints
        // are removed last, since the insert trigger is still in place while the sales are
        // written.
        db->executeScript(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60000) "
            "INSERT INTO sales (id, invoiceNo, customerName, userName, type, total, status, createdAt) "
            "SELECT printf('%08x', i), printf('9%08d', i), 'Hind', 'u1', 'Cash', (i % 997) + 0.25, 'closed', "
            "'2024-05-01T10:00:00.000' FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 24000) "
            "INSERT INTO journal_entries (id, serialNo, date, type, user, userName, createdAt) "
            "SELECT 'je' || i, printf('%09d', i), printf('%04d-%02d-10T08:00:00.000', 2014 + i % 12, 1 + i % 12), "
            "'manual', 'u1', 'Amal', '2014-01-01T08:00:00.000' FROM n;"
            "INSERT INTO journal_entry_lines (id, journalEntryId, accountId, debit, credit) "
            "SELECT id || 'd', id, 'a' || (rowid % 7), (rowid % 50) + 0.5, 0 FROM journal_entries;"
            "INSERT INTO journal_entry_lines (id, journalEntryId, accountId, debit, credit) "
            "SELECT id || 'c', id, 'b' || (rowid % 5), 0, (rowid % 50) + 0.5 FROM journal_entries;"
            "DROP TABLE sales_list_marks; DROP TRIGGER sales_list_marks_insert;"
            "DELETE FROM ledger_checkpoint_sums; DELETE FROM ledger_checkpoints;"));
    }
    return path;
}

// What the preparation makes: the marks and the checkpoints with their sums.
QStringList preparedState(const QString& path)
{
    // Opened read-only, so that looking at the state cannot change it. Each query is ordered,
    // which makes the lists equal whenever the contents are, whatever order the rows were written
    // in.
    auto db = SqliteDatabase::openReadOnly(path);
    QStringList rows;
    for (const Json& r : db->query(QStringLiteral("SELECT sort, k, id, n FROM sales_list_marks ORDER BY sort, k, id")))
        rows << QString::fromStdString(r.dump());
    for (const Json& r : db->query(QStringLiteral("SELECT cutoff FROM ledger_checkpoints ORDER BY cutoff")))
        rows << QString::fromStdString(r.dump());
    for (const Json& r : db->query(QStringLiteral(
             "SELECT cutoff, accountId, debit, credit, n FROM ledger_checkpoint_sums ORDER BY cutoff, accountId")))
        rows << QString::fromStdString(r.dump());
    return rows;
}

int checkpointsIn(const QString& path)
{
    // Also read-only, since it is used on a file whose preparation was cut off and must not touch
    // it before the next start does.
    auto db = SqliteDatabase::openReadOnly(path);
    return int(db->queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM ledger_checkpoints"))->at("n").get<long long>());
}

// A start killed while it brings an older file up to date (in either step) leaves a sound
// file, which the next start finishes: it ends as one that was never stopped.
TEST(DatabaseServicePrepareTest, AStartKilledWhileBringingAnOlderFileUpToDateIsFinishedByTheNext)
{
    QTemporaryDir dir;
    const QString older = olderShopFile(dir.path());
    // This copy is prepared without interruption and serves as the measure for the killed ones.
    // The callback is told of each step, and the order is the schema first, then the checkpoints.
    const QString whole = dir.filePath(QStringLiteral("whole.db"));
    ASSERT_TRUE(QFile::copy(older, whole));
    std::vector<PrepareStep> steps;
    prepareShopFile(whole, [&](PrepareStep step) { steps.push_back(step); });
    EXPECT_EQ(steps, (std::vector{PrepareStep::Schema, PrepareStep::Checkpoints}));
    const QStringList expected = preparedState(whole);
    // There must be enough checkpoints for a kill in that step to leave some of them missing.
    ASSERT_GT(checkpointsIn(whole), 10);

    for (const PrepareStep killedIn :
         {PrepareStep::Schema, PrepareStep::Checkpoints}) {
        SCOPED_TRACE(int(killedIn));
        const QString path = dir.filePath(QStringLiteral("killed-%1.db").arg(int(killedIn)));
        // Every round starts from the untouched older file, so the second kill does not profit
        // from work finished in the first.
        ASSERT_TRUE(QFile::copy(older, path));
        // The pipe carries one byte from the child to the parent, to say that the chosen step has
        // begun.
        int told[2];
        ASSERT_EQ(pipe(told), 0);
        // A real process is needed, because only that can be killed without any cleanup. The
        // helpers above close their databases when they return, which matters here: an SQLite
        // connection must not be carried across a fork.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The start to be killed: it says when it begins the step, and works on.
            prepareShopFile(path, [&](PrepareStep step) {
                // Writes one byte and lets the step go on, so the kill arrives while the work is
                // under way. The cast and the negation only quiet the warning about an unused
                // result.
                if (step == killedIn) (void)!write(told[1], "s", 1);
            });
            // _exit ends the child without running the exit handlers or flushing the output
            // buffers it inherited, and keeps it from returning into the test runner as a second
            // copy.
            _exit(0);
        }
        char byte = 0;
        // Blocks until the child reports the step, so the kill cannot come before it.
        ASSERT_EQ(read(told[0], &byte, 1), 1);
        // SIGKILL cannot be caught: no destructor and no rollback runs in the child, and the file
        // stays just as it was at that moment.
        kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is really gone, so that nothing else has the file open when it is
        // examined.
        waitpid(child, &status, 0);
        close(told[0]);
        close(told[1]);
        // Shows that the child died from the signal. Had it finished first, it would have left
        // through _exit(0) and the round would prove nothing, so the older file must hold enough
        // history for the work to outlast the signal's arrival.
        ASSERT_TRUE(WIFSIGNALED(status));
        // Only a kill in the checkpoint step can be seen in this count: some are missing compared
        // with the uninterrupted file, so the work was cut off midway.
        if (killedIn == PrepareStep::Checkpoints) {
            EXPECT_LT(checkpointsIn(path), checkpointsIn(whole));
        }

        {
            // Opening for writing lets SQLite recover whatever the killed process left unfinished.
            // On a sound file integrity_check gives a single row whose one column reads "ok".
            auto check = SqliteDatabase::open(path);
            EXPECT_EQ(check->queryOne(QStringLiteral("PRAGMA integrity_check"))->begin().value(), "ok");
        }
        // The next start goes over the same file. Comparing all marks, checkpoints and sums also
        // catches rows added twice, not just rows still missing.
        prepareShopFile(path, [](PrepareStep) {});
        EXPECT_EQ(preparedState(path), expected);
    }
}

}  // namespace
}  // namespace korval::test

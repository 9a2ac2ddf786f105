// The upload queue's rules: which changes are queued and how a record's later changes
// combine with the one already waiting.
#include "service_fixture.h"

#include "korval_shared/utils/date_time.h"

#include <QEventLoop>
#include <QTimer>

namespace korval::test {
namespace {

// One markForSync call to replay. The fields point at string literals, which outlive the test, so
// nothing here owns memory.
struct Call {
    const char* table;
    const char* id;
    const char* operation;
};

// The calls of a case run in order against an emptied queue. The rows in expected are compared as
// a vector, so their number and order count as well as their content.
struct QueueCase {
    const char* name;
    std::vector<Call> calls;
    std::vector<QueuedRow> expected;
};

class SyncQueueTest : public ServiceFixture {};

TEST_F(SyncQueueTest, CombinesTheChangesOfARecordAsTheRulesSay)
{
    const std::vector<QueueCase> cases = {
        {"created then updated twice goes up once as a create",
         {{"items", "a", "CREATE"}, {"items", "a", "UPDATE"}, {"items", "a", "UPDATE"}},
         {{"items", "a", "CREATE"}}},
        {"a deletion replaces a waiting update",
         {{"categories", "c", "UPDATE"}, {"categories", "c", "DELETE"}},
         {{"categories", "c", "DELETE"}}},
        {"a deletion of a record the cloud never received leaves nothing",
         {{"items", "n", "CREATE"}, {"items", "n", "UPDATE"}, {"items", "n", "DELETE"}},
         {}},
        {"a waiting deletion stays", {{"items", "d", "DELETE"}, {"items", "d", "UPDATE"}, {"items", "d", "DELETE"}},
         {{"items", "d", "DELETE"}}},
        {"records are apart by table and id",
         {{"items", "x", "CREATE"}, {"units", "x", "UPDATE"}, {"items", "y", "DELETE"}},
         {{"items", "x", "CREATE"}, {"units", "x", "UPDATE"}, {"items", "y", "DELETE"}}},
        {"tables without a cloud document queue no create or update",
         {{"journal_entries", "j", "CREATE"},
          {"journal_entries", "j", "UPDATE"},
          {"devices", "dev", "UPDATE"},
          {"restaurant_tables", "t", "CREATE"},
          {"restaurant_tables", "t", "UPDATE"}},
         {}},
        {"deletions are queued for any table", {{"restaurant_tables", "t", "UPDATE"}, {"restaurant_tables", "t", "DELETE"}},
         {{"restaurant_tables", "t", "DELETE"}}},
    };
    for (const QueueCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, and some reuse a record, such as restaurant_tables "t".
        // Without this a row left by one case would combine with the calls of the next.
        db().execute(QStringLiteral("DELETE FROM sync_queue"));
        for (const Call& call : c.calls)
            service().syncService->markForSync(QString::fromLatin1(call.table), QString::fromLatin1(call.id),
                                               QString::fromLatin1(call.operation));
        EXPECT_EQ(queuedRows(db()), c.expected);
    }
}

TEST_F(SyncQueueTest, AQueuedRowStartsWithNoRetriesAndTheTimeItWasQueued)
{
    // Read before the call, to serve as the lower bound for the stored time.
    const DateTime before = DateTime::now();
    service().syncService->markForSync(QStringLiteral("sales"), QStringLiteral("s1"), QStringLiteral("CREATE"));
    const auto row = db().queryOne(QStringLiteral("SELECT * FROM sync_queue"));
    ASSERT_TRUE(row);
    EXPECT_EQ((*row)["retryCount"], 0);
    // The column's declared default is the literal text CURRENT_TIMESTAMP, not a time, so a row
    // that relied on it would carry no real queueing time. markForSync has to supply one.
    const auto queuedAt = DateTime::parse(qs((*row)["createdAt"].get<std::string>()));
    ASSERT_TRUE(queuedAt);
    // The stored time may lie up to 1 ms before the reading taken ahead of the call.
    EXPECT_GE(*queuedAt, before.addMs(-1));
    // The operation defaults to an update.
    service().syncService->markForSync(QStringLiteral("users"), QStringLiteral("u1"));
    // The sales row is still waiting, so the new row is looked for at the end of the queue.
    EXPECT_EQ(queuedRows(db()).back(), (QueuedRow{"users", "u1", "UPDATE"}));
}

TEST_F(SyncQueueTest, WritesFromTheCloudAreNotQueuedBack)
{
    SyncService& sync = *service().syncService;
    db().writeFromCloud([&] {
        db().writeFromCloud(
            [&] { sync.markForSync(QStringLiteral("items"), QStringLiteral("a"), QStringLiteral("UPDATE")); });
        // The inner scope has ended but the outer one has not, so the mark must still hold here. A
        // deletion makes this strict, as deletions are otherwise queued for any table.
        sync.markForSync(QStringLiteral("items"), QStringLiteral("b"), QStringLiteral("DELETE"));
    });
    EXPECT_TRUE(queuedRows(db()).empty());
    EXPECT_EQ(sync.recoveryDepth(), 0);
    // The same call as in the inner scope is now queued, which shows that the mark ended with the
    // outer scope.
    sync.markForSync(QStringLiteral("items"), QStringLiteral("a"), QStringLiteral("UPDATE"));
    EXPECT_EQ(queuedRows(db()), (std::vector<QueuedRow>{{"items", "a", "UPDATE"}}));
}

TEST_F(SyncQueueTest, TheCloudMarkCoversOnlyTheWritesOfItsScopeNotAnEventLoopRunInside)
{
    SyncService& sync = *service().syncService;
    db().writeFromCloud([&] {
        // Whatever is served by an event loop run inside the cloud write is the user's own.
        QEventLoop loop;
        // A zero timer fires only once an event loop runs, so this handler executes inside
        // loop.exec() while the cloud write is still on the stack.
        QTimer::singleShot(0, &loop, [&] {
            sync.markForSync(QStringLiteral("sales"), QStringLiteral("s-user"), QStringLiteral("CREATE"));
            loop.quit();
        });
        loop.exec();
        // Back in the cloud write after the nested loop, the mark must apply again: this row must
        // not appear.
        sync.markForSync(QStringLiteral("items"), QStringLiteral("from-cloud"), QStringLiteral("UPDATE"));
    });
    EXPECT_EQ(queuedRows(db()), (std::vector<QueuedRow>{{"sales", "s-user", "CREATE"}}));
}

TEST_F(SyncQueueTest, TheQueueRowFollowsTheOutcomeOfTheWriteAroundIt)
{
    SyncService& sync = *service().syncService;
    // Written by hand so that an update is already waiting when the transaction below replaces it
    // with a deletion.
    db().execute(QStringLiteral("INSERT INTO sync_queue (tableName, recordId, operation) VALUES ('items', 'w', 'UPDATE')"));
    {
        // Leaving the scope without commit rolls back. Both effects must go: the added sales row
        // disappears, and the deletion of "w" gives way to the update that waited before.
        SqliteDatabase::Transaction tx(db());
        sync.markForSync(QStringLiteral("sales"), QStringLiteral("lost"), QStringLiteral("CREATE"));
        sync.markForSync(QStringLiteral("items"), QStringLiteral("w"), QStringLiteral("DELETE"));
        // no commit: the document failed
    }
    EXPECT_EQ(queuedRows(db()), (std::vector<QueuedRow>{{"items", "w", "UPDATE"}}));
    {
        SqliteDatabase::Transaction tx(db());
        sync.markForSync(QStringLiteral("sales"), QStringLiteral("kept"), QStringLiteral("CREATE"));
        tx.commit();
    }
    // The earlier update is still first in the queue, so only the last row is compared.
    EXPECT_EQ(queuedRows(db()).back(), (QueuedRow{"sales", "kept", "CREATE"}));
}

}  // namespace
}  // namespace korval::test

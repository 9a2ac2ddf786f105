// Replies kept for writes sent twice: found under the same device and id for a day,
// never across devices, and swept afterwards.
#include "korval_pos/services/service_fixture.h"

#include "korval_pos/services/helpers/devices/lan_reply_store.h"
#include "korval_pos/services/lan/lan_request_once.h"

namespace korval::test {
namespace {

// The tests read and write the tables behind db() directly, so each one starts with an opened
// service.
class LanReplyStoreTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        openService();
    }
};

// The table sits on both sides of each limit: 8 and 64 characters pass, 7 and 65 fail. The other
// bad ids, apart from the empty one, are long enough, so it is the space, underscore or line break
// that refuses them.
TEST(LanReplyStoreIds, RequestIdsAreEightToSixtyFourLettersDigitsOrHyphens)
{
    const struct {
        const char* id;
        bool valid;
    } cases[] = {
        {"abcd-123", true}, {"ABCDEFGH", true}, {"0123456789012345678901234567890123456789012345678901234567890123", true},
        {"abc-123", false}, {"01234567890123456789012345678901234567890123456789012345678901234", false},
        {"abcd 1234", false}, {"abcd_1234", false}, {"abcd\n1234", false}, {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(LanReplyStore::validRequestId(QString::fromUtf8(c.id)), c.valid) << c.id;
    // Twelve letters is within the length range, so this id is refused because its letters are not
    // ASCII. A check built on Unicode letter classes would let it through.
    EXPECT_FALSE(LanReplyStore::validRequestId(QStringLiteral("عددعددعددعدد")));
}

TEST_F(LanReplyStoreTest, AKeptReplyIsFoundForItsDeviceAndIdForADay)
{
    LanReplyStore store(db());
    // A fixed start time makes every later time in the test a plain offset from t0, whatever day
    // the test runs on.
    const DateTime t0 = *DateTime::local(2026, 3, 1, 12);
    const LanReplyStore::KeptReply reply{.status = 200, .contentType = "application/json", .body = R"({"n":1})"};
    {
        // The store writes within the caller's transaction, so a reply and the write it belongs to
        // are committed or dropped together.
        SqliteDatabase::Transaction tx(db());
        store.keep(QStringLiteral("t1"), QStringLiteral("req-0001"), reply, t0);
        tx.commit();
    }
    // One second before the end of its life the reply is still found, and one second after it,
    // further down, it is not. The exact millisecond of expiry is not pinned here.
    const auto found = store.find(QStringLiteral("t1"), QStringLiteral("req-0001"), t0.addMs(LanReplyStore::kKeptMs - 1000));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->status, 200);
    EXPECT_EQ(found->contentType, "application/json");
    EXPECT_EQ(found->body, R"({"n":1})");
    // Both lookups use t0, when the reply is fresh, so a miss can only come from the other device
    // or the other id.
    EXPECT_FALSE(store.find(QStringLiteral("t2"), QStringLiteral("req-0001"), t0));
    EXPECT_FALSE(store.find(QStringLiteral("t1"), QStringLiteral("req-0002"), t0));
    // No sweep has been called yet. The miss comes from the time handed to find, which must judge
    // the age itself and not rely on old rows having been removed.
    EXPECT_FALSE(store.find(QStringLiteral("t1"), QStringLiteral("req-0001"), t0.addMs(LanReplyStore::kKeptMs + 1000)));

    // A reply kept inside a write that rolls back is gone with it.
    try {
        SqliteDatabase::Transaction tx(db());
        store.keep(QStringLiteral("t1"), QStringLiteral("req-0002"), reply, t0);
        // The throw leaves the block before any commit, so the transaction is destroyed
        // uncommitted and takes the kept row with it.
        throw std::runtime_error("the write failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(store.find(QStringLiteral("t1"), QStringLiteral("req-0002"), t0));

    // An expired reply under the same id gives way to the new one.
    const auto kept = [&] { return db().queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM lan_request_replies"))->at("n"); };
    // By now the first reply under t1 and req-0001 is a second past its life, but its key is the
    // same as the one about to be kept.
    const DateTime later = t0.addMs(LanReplyStore::kKeptMs + 1000);
    {
        SqliteDatabase::Transaction tx(db());
        store.keep(QStringLiteral("t1"), QStringLiteral("req-0001"),
                   {.status = 201, .contentType = "application/json", .body = R"({"n":2})"}, later);
        tx.commit();
    }
    const auto renewed = store.find(QStringLiteral("t1"), QStringLiteral("req-0001"), later);
    ASSERT_TRUE(renewed);
    EXPECT_EQ(renewed->status, 201);
    EXPECT_EQ(renewed->body, R"({"n":2})");
    // A count of one shows that the new reply replaced the expired row instead of being added
    // beside it.
    EXPECT_EQ(kept(), 1);

    // The renewed reply's life is counted from later, not from t0, so the sweep has to run a full
    // life after that. It returns the number of rows removed.
    EXPECT_EQ(store.sweep(later.addMs(LanReplyStore::kKeptMs + 1000)), 1);
    EXPECT_EQ(kept(), 0);
}

TEST_F(LanReplyStoreTest, AWriteSentTwiceRunsOnceAndTheRepeatGetsTheFirstReply)
{
    // The time of the last sweep belongs to the caller and starts empty, meaning that no sweep has
    // happened yet.
    std::optional<DateTime> lastSweep;
    LanRequestOnce once(db(), lastSweep);
    const DateTime t0 = *DateTime::local(2026, 3, 1, 12);
    int runs = 0;
    // The write: a unit stored under a new id each time it runs.
    const auto write = [&] {
        // The counter goes into both the row id and the reply body, so an unwanted second run
        // would show in the count, in the table and in what the caller gets back.
        ++runs;
        db().execute(QStringLiteral("INSERT INTO units (id, name) VALUES (?, 'kg')"), {jText(QString::number(runs))});
        return LanReply::json("{\"run\":" + QByteArray::number(runs) + "}");
    };
    const auto units = [&] { return db().queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM units"))->at("n").get<int>(); };
    // Units are compared with this starting count, so the test does not depend on how many the
    // opened database already holds.
    const int before = units();
    LanRequest request;
    request.headers.insert("x-request-id", "order-7f3a");
    const LanReply first = once.run(QStringLiteral("t1"), request, t0, write);
    // The repeat comes a minute later, well within the reply's life. The write is not called
    // again, so body, status and content type must all come from the kept row.
    const LanReply again = once.run(QStringLiteral("t1"), request, t0.addMs(60'000), write);
    EXPECT_EQ(first.body, "{\"run\":1}");
    EXPECT_EQ(again.body, first.body);
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.contentType, "application/json");
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(units(), before + 1);
    // Another device with the same id is another request.
    EXPECT_EQ(once.run(QStringLiteral("t2"), request, t0, write).body, "{\"run\":2}");

    // Without a usable id nothing runs.
    for (const QByteArray& id : {QByteArray(), QByteArray("short"), QByteArray("has space 123")}) {
        // Three ways to lack a usable id: no header at all, five characters, and thirteen
        // characters with spaces in them.
        LanRequest bad;
        if (!id.isEmpty()) bad.headers.insert("x-request-id", id);
        const LanReply refused = once.run(QStringLiteral("t1"), bad, t0, write);
        EXPECT_EQ(refused.status, 400);
        EXPECT_EQ(refused.body, "x-request-id required");
    }
    // The two runs are the first one for t1 and the one for t2. None of the refused requests
    // reached the write.
    EXPECT_EQ(runs, 2);

    // A refused or failing write keeps nothing: the same id runs again.
    LanRequest retried;
    retried.headers.insert("x-request-id", "order-8b00");
    // The write inserts a row before it answers 422. A refusal status must roll that insert back,
    // although nothing was thrown.
    EXPECT_EQ(once.run(QStringLiteral("t1"), retried, t0, [&] {
        db().execute(QStringLiteral("INSERT INTO units (id, name) VALUES ('half', 'g')"));
        return LanReply::text(422, QStringLiteral("unknown item or unit"));
    }).status, 422);
    // An exception from the write reaches the caller unchanged, and the id is left free for
    // another try.
    EXPECT_THROW(once.run(QStringLiteral("t1"), retried, t0, [&]() -> LanReply { throw std::runtime_error("disk full"); }),
                 std::runtime_error);
    // Only the units of runs 1 and 2 are there, so the row named half was rolled back with its
    // refusal.
    EXPECT_EQ(units(), before + 2);
    // After a 422 and an exception under the same id, the write really runs and is the third run.
    // Had either failure been kept, the old answer would come back instead.
    EXPECT_EQ(once.run(QStringLiteral("t1"), retried, t0, write).body, "{\"run\":3}");
}

TEST_F(LanReplyStoreTest, ExpiredRepliesAreSweptByWritesAtMostOnceAMinuteAndNeverGivenBack)
{
    // This outlives the single requests below. It is what limits sweeping to once a minute
    // although each request gets a new LanRequestOnce.
    std::optional<DateTime> lastSweep;
    const DateTime t0 = *DateTime::local(2026, 3, 1, 12);
    const auto write = [] { return LanReply::json("{}"); };
    const auto run = [&](const char* id, const DateTime& now) {
        LanRequest request;
        request.headers.insert("x-request-id", id);
        // One per request, as the server makes them.
        return LanRequestOnce(db(), lastSweep).run(QStringLiteral("t1"), request, now, write);
    };
    const auto kept = [&] {
        // Sorted ids make the lists below comparable as a whole. Digits sort before letters, so
        // req-later comes last.
        QStringList ids;
        db().each(QStringLiteral("SELECT requestId FROM lan_request_replies ORDER BY requestId"), {},
                  [&](const SqliteDatabase::Row& row) { ids << qs(row.text(0)); });
        return ids;
    };
    ASSERT_EQ(run("req-early", t0).status, 200);
    // Kept 10 s after the first: it expires 10 s after a day has passed.
    ASSERT_EQ(run("req-later", t0.addMs(10'000)).status, 200);

    // One millisecond past the life of req-early, while req-later, kept 10 s after it, still has
    // 9,999 ms left. The sweep that comes with this write therefore takes just the first.
    const DateTime day = t0.addMs(LanReplyStore::kKeptMs + 1);
    ASSERT_EQ(run("req-0003", day).status, 200);
    EXPECT_EQ(kept(), (QStringList{QStringLiteral("req-0003"), QStringLiteral("req-later")}));

    // 30 s on "req-later" has expired: not swept yet, but never given back.
    ASSERT_EQ(run("req-0004", day.addMs(30'000)).status, 200);
    // The three are req-0003, req-0004 and the expired req-later. Only 30 s have passed since the
    // last sweep, so this write did not start another.
    EXPECT_EQ(kept().size(), 3);
    LanReplyStore store(db());
    EXPECT_FALSE(store.find(QStringLiteral("t1"), QStringLiteral("req-later"), day.addMs(30'000)));

    // A minute after the last sweep it goes.
    ASSERT_EQ(run("req-0005", day.addMs(LanRequestOnce::kSweepEveryMs)).status, 200);
    // Exactly kSweepEveryMs after the last sweep is already enough for the next one. The three
    // numbered ids are at most a minute old and stay.
    EXPECT_EQ(kept(), (QStringList{QStringLiteral("req-0003"), QStringLiteral("req-0004"), QStringLiteral("req-0005")}));
}

}  // namespace
}  // namespace korval::test

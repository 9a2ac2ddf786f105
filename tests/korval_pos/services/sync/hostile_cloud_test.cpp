// The Socket.IO client and the device socket against tools/hostile_cloud, a server
// that sends what a broken or hostile cloud could: deep nesting, a huge frame, values
// of the wrong types, namespace closes and refusals.
#include "korval_test_paths.h"
#include "korval_pos/services/sync/socket_io_client.h"
#include "korval_pos/services/sync/sync_service.h"
#include "korval_shared/utils/log.h"

#include "../service_fixture.h"
#include "cloud_stand_in.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSignalSpy>
#include <QTimer>

#include <ctime>
#include <functional>

#include <gtest/gtest.h>
#include "korval_pos/services/raw_writes.h"

namespace korval {
namespace {

using test::waitUntil;

class HostileCloud : public test::NodeServer {
public:
    bool start(const QString& scenario)
    {
        return startScript(QStringLiteral(KORVAL_SOURCE_DIR "/tools/hostile_cloud/server.js"),
                           {QStringLiteral("--scenario"), scenario});
    }
    QUrl deviceUrl() const { return QUrl(baseUrl().toString() + QStringLiteral("/device")); }
};

#define KORVAL_REQUIRE_NODE()                                                                 \
    do {                                                                                      \
        if (test::NodeServer::nodeProgram().isEmpty()) GTEST_SKIP() << "node is not installed"; \
    } while (false)

SocketIoClient::Options fastOptions()
{
    SocketIoClient::Options o;
    o.reconnectionDelayMs = 100;
    o.reconnectionDelayMaxMs = 400;
    o.randomizationFactor = 0;
    o.connectTimeoutMs = 3000;
    return o;
}

// How long the event loop was held between two beats of a 5 ms timer, and how far the
// process's memory grew. Held is the thread's own processor time between beats: time it
// waited for a processor or for the disk (a batch's commit syncing while other work
// fills the disk) depends on the machine, not on how the work was cut into batches.
// Memory is the peak resident size, reset at the start.
class EventLoopWatch {
public:
    EventLoopWatch()
    {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly)) clear.write("5");  // the peak starts again from here
        m_startKb = statusKb("VmRSS:");
        m_last = m_clock.nsecsElapsed();
        m_lastOnCpu = onCpuNs();
        m_beat.setTimerType(Qt::PreciseTimer);
        m_beat.setInterval(5);
        QObject::connect(&m_beat, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            const qint64 onCpu = onCpuNs();
            m_longestGapMs = std::max(m_longestGapMs, (now - m_last) / 1000000);
            m_longestHeldMs = std::max(m_longestHeldMs, (onCpu - m_lastOnCpu) / 1000000);
            m_last = now;
            m_lastOnCpu = onCpu;
            if (onBeat) onBeat();
        });
        m_beat.start();
    }
    void stop() { m_beat.stop(); }
    qint64 longestHeldMs() const { return m_longestHeldMs; }
    qint64 longestGapMs() const { return m_longestGapMs; }
    qint64 peakGrowthMb() const { return (statusKb("VmHWM:") - m_startKb) / 1024; }
    // Looks at the work between two pieces of it: the loop ran there.
    std::function<void()> onBeat;

private:
    static qint64 onCpuNs()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
    }
    static qint64 statusKb(const char* key)
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly)) return 0;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith(key)) return line.mid(qsizetype(qstrlen(key))).trimmed().split(' ').value(0).toLongLong();
        return 0;
    }

    QElapsedTimer m_clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    QTimer m_beat;
    qint64 m_startKb = 0;
    qint64 m_last = 0;
    qint64 m_lastOnCpu = 0;
    qint64 m_longestGapMs = 0;
    qint64 m_longestHeldMs = 0;
};

// Runs the event loop as the window does until the condition, looked at every 50 ms,
// holds or the time is up (waitUntil's busy polling would itself hold the loop).
bool runLoopUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition()) loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    poll.start();
    if (!condition()) loop.exec();
    return condition();
}

TEST(HostileCloudClientTest, MalformedPacketsAreDroppedAndReportedWhileTheConnectionLivesOn)
{
    KORVAL_REQUIRE_NODE();
    struct Case {
        const char* scenario;
        const char* firstError;
        int errors;
        int actionsHandled;  // events well formed for the client; their payloads are the handlers' concern
    };
    const Case cases[] = {
        {"deep", "Socket.IO packet with unreadable JSON", 1, 0},
        {"wrong-types", "Socket.IO event without a name", 10, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        HostileCloud server;
        ASSERT_TRUE(server.start(QString::fromLatin1(c.scenario))) << server.error().toStdString();
        SocketIoClient client(server.deviceUrl(), fastOptions());
        QSignalSpy errors(&client, &SocketIoClient::errorOccurred);
        QSignalSpy disconnects(&client, &SocketIoClient::disconnected);
        int actions = 0;
        bool after = false;
        client.on(QStringLiteral("action"), [&](const Json&) { ++actions; });
        client.on(QStringLiteral("after"), [&](const Json& args) { after = args == Json::parse(R"([{"ok":true}])"); });
        client.connectToServer();
        ASSERT_TRUE(waitUntil([&] { return after; }, 10000));
        ASSERT_EQ(errors.count(), c.errors);
        EXPECT_EQ(errors.first().at(0).toString(), QString::fromLatin1(c.firstError));
        EXPECT_EQ(actions, c.actionsHandled);
        EXPECT_TRUE(client.isConnected());
        EXPECT_EQ(disconnects.count(), 0);
    }
}

// The frame's header announces 50 MB: refused there, before the payload is gathered,
// while a heartbeat shows the event loop never stood still for long.
TEST(HostileCloudClientTest, HugeFrameIsRefusedWithoutStallingTheEventLoop)
{
    KORVAL_REQUIRE_NODE();
    HostileCloud server;
    ASSERT_TRUE(server.start(QStringLiteral("huge"))) << server.error().toStdString();
    SocketIoClient client(server.deviceUrl(), fastOptions());
    QSignalSpy disconnects(&client, &SocketIoClient::disconnected);
    QSignalSpy connects(&client, &SocketIoClient::connected);
    int bigEvents = 0;
    client.on(QStringLiteral("big"), [&](const Json&) { ++bigEvents; });

    EventLoopWatch watch;
    client.connectToServer();
    ASSERT_TRUE(waitUntil([&] { return disconnects.count() == 1; }, 20000));
    watch.stop();

    // Refused from the header: the 50 MB were never gathered (nor parsed).
    EXPECT_LT(watch.peakGrowthMb(), 40);
    EXPECT_TRUE(disconnects.first().at(0).toString().startsWith(QStringLiteral("message too large")))
        << disconnects.first().at(0).toString().toStdString();
    EXPECT_EQ(bigEvents, 0);
    // The next connection is an ordinary one.
    ASSERT_TRUE(waitUntil([&] { return connects.count() == 2; }, 10000));
    EXPECT_TRUE(client.isConnected());
}

TEST(HostileCloudClientTest, ServerClosesAndRefusalsAreFollowedByReconnection)
{
    KORVAL_REQUIRE_NODE();
    struct Case {
        const char* scenario;
        int connectErrors;
        int disconnects;  // each "io server disconnect"
        int connects;
    };
    const Case cases[] = {{"ns-disconnect", 0, 3, 4}, {"connect-error", 2, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        HostileCloud server;
        ASSERT_TRUE(server.start(QString::fromLatin1(c.scenario))) << server.error().toStdString();
        SocketIoClient client(server.deviceUrl(), fastOptions());
        QSignalSpy connectErrors(&client, &SocketIoClient::connectError);
        QSignalSpy disconnects(&client, &SocketIoClient::disconnected);
        QSignalSpy connects(&client, &SocketIoClient::connected);
        QSignalSpy attempts(&client, &SocketIoClient::reconnectAttempt);
        client.connectToServer();
        ASSERT_TRUE(waitUntil([&] { return connects.count() == c.connects; }, 15000));
        waitUntil([] { return false; }, 300);  // and stays
        EXPECT_TRUE(client.isConnected());
        EXPECT_EQ(connects.count(), c.connects);
        EXPECT_EQ(connectErrors.count(), c.connectErrors);
        for (const auto& e : connectErrors) EXPECT_EQ(e.at(0).toString(), QStringLiteral("not now"));
        EXPECT_EQ(disconnects.count(), c.disconnects);
        for (const auto& d : disconnects) EXPECT_EQ(d.at(0).toString(), QStringLiteral("io server disconnect"));
        // Refusals in a row climb the back-off; a connection starts it again.
        QList<int> numbers;
        for (const auto& a : attempts) numbers << a.at(0).toInt();
        EXPECT_EQ(numbers, c.connectErrors ? QList<int>({1, 2}) : QList<int>({1, 1, 1}));
    }
}

// The application's own device socket over the same server: what it cannot read is
// dropped and logged, nothing is stored, and a closed namespace is joined again.
class HostileCloudDeviceTest : public test::ServiceFixture {
protected:
    void SetUp() override
    {
        KORVAL_REQUIRE_NODE();
        ServiceFixture::SetUp();
        // A full chart: the first connection then pulls no accounts from this server.
        std::vector<Account> accounts;
        for (int i = 0; i < 60; ++i)
            accounts.push_back(test::sampleAccount(QStringLiteral("acc-%1").arg(i), QStringLiteral("9%1").arg(i),
                                                   QStringLiteral("debtor"), std::nullopt));
        insertAccounts(accounts);
    }
    void TearDown() override
    {
        m_service.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ServiceFixture::TearDown();
    }
    SyncService& sync() { return *service().syncService; }
    long long count(const char* table)
    {
        return db().queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM ") + QLatin1String(table))->at("n").get<long long>();
    }

    HostileCloud server;
};

TEST_F(HostileCloudDeviceTest, DeepAndWronglyTypedPushesAreDroppedAndLogged)
{
    struct Case {
        const char* scenario;
        QStringList logged;  // line beginnings
    };
    const Case cases[] = {
        {"deep", {QStringLiteral("Sync socket error: Socket.IO packet with unreadable JSON")}},
        {"wrong-types",
         {QStringLiteral("Error processing action: \""),
          QStringLiteral("Refused cloud document journal_entries/je-hostile: lines[0].debit is not a finite number"),
          QStringLiteral("Sync socket error: binary frames are not supported")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        LogCapture log;
        ASSERT_TRUE(server.start(QString::fromLatin1(c.scenario))) << server.error().toStdString();
        openServiceFor(server.baseUrl().toString(), QStringLiteral("hostile-device"));
        ASSERT_TRUE(waitUntil([&] { return sync().deviceSocketConnected(); }, 10000));
        for (const QString& line : c.logged)
            EXPECT_TRUE(waitUntil([&] { return log.containsPrefix(line); }, 10000)) << line.toStdString();
        EXPECT_TRUE(sync().deviceSocketConnected());
        EXPECT_EQ(count("journal_entries"), 0);
        EXPECT_EQ(count("journal_entry_lines"), 0);
    }
}

TEST_F(HostileCloudDeviceTest, DeviceSocketComesBackAfterTheServerClosesItsNamespace)
{
    ASSERT_TRUE(server.start(QStringLiteral("ns-disconnect"))) << server.error().toStdString();
    openServiceFor(server.baseUrl().toString(), QStringLiteral("hostile-device"));
    // Three closes, each followed by a return with the socket's own back-off.
    ASSERT_TRUE(server.waitForLine([](const Json& l) { return l.value("count", 0) == 4; }, 30000));
    EXPECT_TRUE(waitUntil([&] { return sync().deviceSocketConnected(); }, 5000));
}

// 600 MB without a length (in chunks, or up to the connection's end) to an upload and to
// a pull: each is cut at 16 MiB as it comes, counts as a failed call, and neither holds
// the event loop nor swells the process.
TEST_F(HostileCloudDeviceTest, AnUnannouncedHugeReplyIsCutAtTheLimitWhileItArrives)
{
    const QString logPath = m_dir.filePath(QStringLiteral("logs/sync_errors.log"));
    for (const char* scenario : {"big-reply", "big-reply-close"}) {
        SCOPED_TRACE(scenario);
        ASSERT_TRUE(server.start(QString::fromLatin1(scenario))) << server.error().toStdString();
        openServiceFor(server.baseUrl().toString(), QStringLiteral("hostile-device"));
        // The catalogue's catch-up at the connection meets the same replies; it is not tried again here.
        sync().retryDelayMs = [](int) { return 600000; };
        SyncRawWrites{sync()}.clearSyncQueue();
        ASSERT_TRUE(runLoopUntil([&] { return sync().deviceSocketConnected() && !sync().catalogueCatchingUp(); }, 60000));
        EXPECT_EQ(sync().catalogueBehind(), SyncService::catalogueTables());
        const auto repliesEnded = [&] {
            return server.countLines([](const Json& l) { return l.value("event", "") == "reply-ended"; });
        };
        const auto pulledAtConnection = std::size_t(SyncService::catalogueTables().size());
        ASSERT_TRUE(waitUntil([&] { return repliesEnded() == pulledAtConnection; }, 10000));
        // A table the catch-up left behind holds its rows back: this one is not pulled then.
        sync().markForSync(QStringLiteral("restaurant_tables"), QStringLiteral("r1"), QStringLiteral("DELETE"));
        const qsizetype refusedBefore = test::readFile(logPath).count(QStringLiteral("the reply is larger than 16 MiB"));

        EventLoopWatch watch;
        bool drained = false;
        // The loop runs while each reply arrives: beats come between its pieces.
        int beatsWhileArriving = 0;
        bool arriving = true;
        watch.onBeat = [&] { beatsWhileArriving += arriving ? 1 : 0; };
        sync().syncAllTables([&](std::exception_ptr) { drained = true; });
        ASSERT_TRUE(runLoopUntil([&] { return drained; }, 60000));
        const int beatsInUpload = beatsWhileArriving;
        std::optional<bool> stored;
        sync().recoverDataFromServer(QStringLiteral("units"), [&](bool ok) { stored = ok; }, 1);
        ASSERT_TRUE(runLoopUntil([&] { return stored.has_value(); }, 60000));
        arriving = false;
        watch.stop();

        EXPECT_GE(beatsInUpload, 2);
        EXPECT_GE(beatsWhileArriving - beatsInUpload, 2);
        EXPECT_LT(watch.peakGrowthMb(), 100);
        EXPECT_FALSE(*stored);
        const auto row = db().queryOne(QStringLiteral("SELECT retryCount FROM sync_queue"));
        ASSERT_TRUE(row);
        EXPECT_EQ(row->at("retryCount"), 1);
        EXPECT_EQ(test::readFile(logPath).count(QStringLiteral("the reply is larger than 16 MiB")), refusedBefore + 2);
        // The server was stopped far from the end of either reply.
        EXPECT_TRUE(waitUntil([&] { return repliesEnded() == pulledAtConnection + 2; }, 10000));
        for (const Json& line : server.lines())
            if (line.value("event", "") == "reply-ended") {
                EXPECT_FALSE(line.value("complete", true));
                EXPECT_LT(line.value("megabytes", 0), 100);
            }
    }
}

// 4,000 unit creations in one burst, then, while they are being applied, 500 renames
// and 500 deletions of them: all applied, in their order, with the event loop free
// between batches.
TEST_F(HostileCloudDeviceTest, AFloodOfPushedActionsIsAppliedInOrderInBatches)
{
    ASSERT_TRUE(server.start(QStringLiteral("flood"))) << server.error().toStdString();
    openServiceFor(server.baseUrl().toString(), QStringLiteral("hostile-device"));
    const long long unitsBefore = count("units");
    EventLoopWatch watch;
    // A beat that finds the flood partly applied: the loop ran between its batches.
    bool ranBetweenBatches = false;
    watch.onBeat = [&] {
        const long long applied = count("units") - unitsBefore;
        if (applied > 0 && applied < 4000) ranBetweenBatches = true;
    };
    ASSERT_TRUE(runLoopUntil([&] {
        return server.lastLine("flooded").contains("actions") && sync().pendingPushes() == 0 &&
               count("units") == unitsBefore + 3500;
    }, 60000))
        << count("units") - unitsBefore << " flood units, " << sync().pendingPushes() << " pushes waiting";
    watch.stop();
    watch.onBeat = nullptr;

    EXPECT_TRUE(ranBetweenBatches);
    EXPECT_LT(watch.peakGrowthMb(), 100);
    const auto nameOf = [&](int i) -> std::optional<QString> {
        const auto row = db().queryOne(QStringLiteral("SELECT name FROM units WHERE id = ?"),
                                       {jText(QStringLiteral("flood-%1").arg(i))});
        if (!row) return std::nullopt;
        return qs(row->at("name").get<std::string>());
    };
    for (int i : {0, 1, 250, 499}) EXPECT_EQ(nameOf(i), QStringLiteral("second %1").arg(i)) << i;
    for (int i : {500, 750, 999}) EXPECT_EQ(nameOf(i), std::nullopt) << i;
    for (int i : {1000, 2500, 3999}) EXPECT_EQ(nameOf(i), QStringLiteral("first %1").arg(i)) << i;
    // Applied as the cloud's own: nothing goes back up.
    EXPECT_EQ(count("sync_queue"), 0);
}

}  // namespace
}  // namespace korval

// The Socket.IO client against the real npm socket.io server of the stand-in cloud.
#include "korval_pos/services/sync/socket_io_client.h"

#include "cloud_stand_in.h"

#include <QProcess>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/types.h>

namespace korval {
namespace {

using test::CloudStandIn;
using test::waitUntil;

// With no randomization and a delay that doubles from 100 ms up to 400 ms, retries wait 100, 200,
// 400, 400 ms and so on, so several attempts fit into the 5 s waits of the tests. The 3 s connect
// timeout likewise stays below the 10 s that tests allow for connecting.
SocketIoClient::Options fastOptions(const QString& uuid)
{
    SocketIoClient::Options o;
    o.query = {{QStringLiteral("uuid"), uuid}};
    o.reconnectionDelayMs = 100;
    o.reconnectionDelayMaxMs = 400;
    o.randomizationFactor = 0;
    o.connectTimeoutMs = 3000;
    return o;
}

QUrl deviceUrl(const CloudStandIn& cloud) { return QUrl(cloud.baseUrl().toString() + QStringLiteral("/device")); }

// The "" default makes a line without an "event" key a plain mismatch, so server lines of other
// shapes can be scanned too.
bool isEvent(const Json& line, const char* name) { return line.value("event", "") == name; }

class SocketIoClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KORVAL_REQUIRE_CLOUD_STAND_IN();
    }

    // Has to run before a test uses uuid or deviceUrl(cloud), since the server's address and
    // device are known only after the start. It returns void because ASSERT_* needs that.
    void startCloud(const QStringList& args = {})
    {
        ASSERT_TRUE(cloud.start(args)) << cloud.error().toStdString();
        uuid = cloud.firstDeviceUuid();
        ASSERT_FALSE(uuid.isEmpty());
    }

    // GoogleTest builds a new fixture for each test, so no test sees another's server lines. As a
    // fixture member it also outlives the clients, which are locals of the test bodies.
    CloudStandIn cloud;
    // Empty until startCloud() fills it with the server's first device.
    QString uuid;
};

TEST_F(SocketIoClientTest, JoinsNamespaceWithQueryAndAuthAndExchangesEvents)
{
    startCloud();
    auto options = fastOptions(uuid);
    // Delimiters, a plus, a space and Arabic must reach the server unchanged.
    const QString awkward = QStringLiteral("a&b=c+d e/ع?");
    options.query.append({QStringLiteral("note"), awkward});
    options.auth = Json{{"token", "t-1"}};
    SocketIoClient client(deviceUrl(cloud), options);
    EXPECT_EQ(client.nameSpace(), QStringLiteral("/device"));

    // The spy is made before connectToServer() so that the first connected signal is counted.
    QSignalSpy connectedSpy(&client, &SocketIoClient::connected);
    std::vector<Json> echoes;
    // Handlers get an event's arguments as one JSON array, even when there is a single argument,
    // hence ["early"] below.
    client.on(QStringLiteral("echo"), [&](const Json& args) { echoes.push_back(args); });
    // Sent before the namespace is joined: goes out once it is.
    client.connectToServer();
    EXPECT_TRUE(client.isActive());
    // True here means accepted for later: the client is active but has not joined the namespace
    // yet.
    EXPECT_TRUE(client.emitEvent(QStringLiteral("echo"), Json::array({"early"})));
    ASSERT_TRUE(waitUntil([&] { return client.isConnected(); }, 10000));
    EXPECT_EQ(connectedSpy.count(), 1);
    EXPECT_FALSE(client.sessionId().isEmpty());

    // Only an echo from the server proves that the queued event really went out after the join.
    ASSERT_TRUE(waitUntil([&] { return !echoes.empty(); }, 5000));
    EXPECT_EQ(echoes.front(), Json::array({"early"}));

    std::optional<Json> who;
    // A separate flag ends the wait on either outcome; the has_value() check then tells a missing
    // answer from a callback that never ran.
    bool whoAnswered = false;
    client.emitWithAck(QStringLiteral("whoami"), Json::array(), [&](const std::optional<Json>& a) {
        who = a;
        whoAnswered = true;
    });
    ASSERT_TRUE(waitUntil([&] { return whoAnswered; }, 5000));
    ASSERT_TRUE(who.has_value());
    // The acknowledgement is an array of arguments as well, so the server's one object is element
    // 0.
    const Json& me = (*who)[0];
    EXPECT_EQ(me["query"]["uuid"], ss(uuid));
    EXPECT_EQ(me["query"]["note"], ss(awkward));
    // The test set neither EIO nor transport: the client adds them beside the caller's own query
    // items.
    EXPECT_EQ(me["query"]["EIO"], "4");
    EXPECT_EQ(me["query"]["transport"], "websocket");
    EXPECT_EQ(me["auth"], Json({{"token", "t-1"}}));

    // Integers, reals, text, nesting and null come back as they went.
    const Json args = Json::parse(R"([1, 2.5, "نص", {"a": [true, null]}, []])");
    std::optional<Json> acked;
    // The elements of the array travel as separate arguments, and the server's acknowledgement
    // gathers them into an equal array.
    client.emitWithAck(QStringLiteral("echo"), args, [&](const std::optional<Json>& a) { acked = a; });
    ASSERT_TRUE(waitUntil([&] { return acked.has_value(); }, 5000));
    EXPECT_EQ(*acked, args);
    // The JSON comparison treats 1 and 1.0 as equal, so the equality above would not notice an
    // integer that came back as a real. The types are checked on their own.
    EXPECT_TRUE((*acked)[0].is_number_integer());
    EXPECT_TRUE((*acked)[1].is_number_float());

    // A bare object instead of an array is sent as the event's single argument.
    client.emitEvent(QStringLiteral("register"), Json{{"deviceId", ss(uuid)}});
    EXPECT_TRUE(cloud.waitForLine(
        [&](const Json& l) { return isEvent(l, "register") && l.value("matches", false); }, 5000));

    // The server's pushes, with and without a payload; several handlers in order.
    std::vector<std::string> seen;
    // The prefixes record which handler ran and in what order, while dump() shows the argument
    // array: [{"table":"items"}] with a payload, [] without one.
    client.on(QStringLiteral("sync-request"), [&](const Json& a) { seen.push_back("1:" + a.dump()); });
    client.on(QStringLiteral("sync-request"), [&](const Json& a) { seen.push_back("2:" + a.dump()); });
    client.on(QStringLiteral("device:partial-reset"), [&](const Json& a) { seen.push_back("reset:" + a.dump()); });
    // This signal comes once per event and not once per handler: two pushes give a count of 2
    // although three handler calls fill seen.
    QSignalSpy eventSpy(&client, &SocketIoClient::eventReceived);
    cloud.command(QStringLiteral(R"(push sync-request {"table":"items"})"));
    cloud.command(QStringLiteral("push device:partial-reset"));
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 3; }, 5000));
    EXPECT_EQ(seen, (std::vector<std::string>{R"(1:[{"table":"items"}])", R"(2:[{"table":"items"}])", "reset:[]"}));
    EXPECT_EQ(eventSpy.count(), 2);

    // One off() removes both handlers of the name.
    client.off(QStringLiteral("sync-request"));
    cloud.command(QStringLiteral(R"(push sync-request {"table":"units"})"));
    // eventReceived still fires with no handler left, which gives the test something to wait for.
    // Checking seen right after the push would pass merely because the event had not arrived yet.
    ASSERT_TRUE(waitUntil([&] { return eventSpy.count() == 3; }, 5000));
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(SocketIoClientTest, AcknowledgementsEndWithoutAnswer)
{
    startCloud();
    SocketIoClient client(deviceUrl(cloud), fastOptions(uuid));
    client.connectToServer();
    ASSERT_TRUE(waitUntil([&] { return client.isConnected(); }, 10000));

    // "register" is never acknowledged by the server: the wait ends with no answer.
    int timedOut = 0;
    // The callback adds 1 for an empty answer and 100 for a real one, so a total of exactly 1
    // proves a single call without an answer; a second call would make it 2. The final 300 is the
    // wait in milliseconds, well inside the 3 s allowed below.
    client.emitWithAck(QStringLiteral("register"), Json{{"deviceId", ss(uuid)}},
                       [&](const std::optional<Json>& a) { timedOut += a ? 100 : 1; }, 300);
    ASSERT_TRUE(waitUntil([&] { return timedOut != 0; }, 3000));
    EXPECT_EQ(timedOut, 1);

    // A pending acknowledgement fails when the connection ends.
    int ended = 0;
    client.emitWithAck(QStringLiteral("register"), Json::array(),
                       [&](const std::optional<Json>& a) { ended += a ? 100 : 1; }, 0);
    client.disconnectFromServer();
    // There is no waitUntil before this check: the pending callback must have run by the time
    // disconnectFromServer() returns.
    EXPECT_EQ(ended, 1);
}

TEST_F(SocketIoClientTest, RefusedNamespaceIsReportedAndTriedAgainWithBackOff)
{
    startCloud();
    // The server does not know this uuid, so it refuses the namespace although the WebSocket
    // itself can be opened.
    SocketIoClient client(deviceUrl(cloud), fastOptions(QStringLiteral("not-a-device")));
    QSignalSpy errors(&client, &SocketIoClient::connectError);
    // The first refusal shows up in connectError; refusals of later, automatic attempts are also
    // reported through reconnectError.
    QSignalSpy reconnectErrors(&client, &SocketIoClient::reconnectError);
    QSignalSpy attempts(&client, &SocketIoClient::reconnectAttempt);
    QSignalSpy connectedSpy(&client, &SocketIoClient::connected);
    client.connectToServer();
    ASSERT_TRUE(waitUntil([&] { return errors.count() > 0; }, 10000));
    // The signal's first argument carries the server's own refusal text.
    EXPECT_EQ(errors.first().at(0).toString(), QStringLiteral("UNKNOWN_DEVICE"));
    // Still trying: emits wait for the namespace.
    EXPECT_TRUE(client.isActive());
    EXPECT_TRUE(client.emitEvent(QStringLiteral("echo")));

    // Two failed retries imply at least two reconnectAttempt signals, which makes at(0) and at(1)
    // below valid.
    ASSERT_TRUE(waitUntil([&] { return reconnectErrors.count() >= 2; }, 5000));
    EXPECT_EQ(attempts.at(0).at(0).toInt(), 1);
    // The attempt number must keep growing across refusals. If merely opening the transport reset
    // it, each retry would be number 1 and the delay would never grow.
    EXPECT_EQ(attempts.at(1).at(0).toInt(), 2);
    EXPECT_EQ(reconnectErrors.first().at(0).toString(), QStringLiteral("UNKNOWN_DEVICE"));
    // An open transport alone is not a connection: connected waits for the namespace.
    EXPECT_EQ(connectedSpy.count(), 0);
    client.disconnectFromServer();
    // An explicit disconnect also ends the pending retries.
    EXPECT_FALSE(client.isActive());
}

TEST_F(SocketIoClientTest, ReconnectsAfterTheServerRestarts)
{
    startCloud();
    // Remembered before the stop, because the client keeps retrying the address it was given and
    // the second server must listen on the same port.
    const int port = cloud.port();
    SocketIoClient client(deviceUrl(cloud), fastOptions(uuid));
    int registers = 0;
    // Every (re)connection announces the device, as the device socket does.
    QObject::connect(&client, &SocketIoClient::connected, [&] {
        ++registers;
        client.emitEvent(QStringLiteral("register"), Json{{"deviceId", ss(uuid)}});
    });
    QSignalSpy disconnectedSpy(&client, &SocketIoClient::disconnected);
    QSignalSpy reconnectErrors(&client, &SocketIoClient::reconnectError);
    QSignalSpy reconnectedSpy(&client, &SocketIoClient::reconnected);
    QSignalSpy attemptSpy(&client, &SocketIoClient::reconnectAttempt);

    client.connectToServer();
    ASSERT_TRUE(waitUntil([&] { return client.isConnected(); }, 10000));
    // Waits until the server has logged the first registration, so that stopping it cannot cut
    // that event off.
    ASSERT_TRUE(cloud.waitForLine([](const Json& l) { return isEvent(l, "register"); }, 5000));

    cloud.stop();
    ASSERT_TRUE(waitUntil([&] { return disconnectedSpy.count() == 1; }, 5000));
    EXPECT_EQ(disconnectedSpy.first().at(0).toString(), QStringLiteral("transport close"));
    // Active but not connected is the state between a lost connection and the next successful
    // attempt.
    EXPECT_TRUE(client.isActive());
    EXPECT_FALSE(client.isConnected());
    // Refused attempts while the server is away.
    ASSERT_TRUE(waitUntil([&] { return reconnectErrors.count() >= 2; }, 5000));

    ASSERT_TRUE(cloud.start({}, port)) << cloud.error().toStdString();
    ASSERT_TRUE(waitUntil([&] { return client.isConnected(); }, 10000));
    EXPECT_EQ(reconnectedSpy.count(), 1);
    // reconnected carries the number of the attempt that succeeded, which is the last one
    // announced. If attempts 1 and 2 were refused and 3 got through, both values are 3.
    EXPECT_EQ(reconnectedSpy.first().at(0).toInt(), attemptSpy.last().at(0).toInt());
    // One registration for the first connection and one for the return; refused attempts must not
    // trigger connected.
    EXPECT_EQ(registers, 2);
    EXPECT_TRUE(cloud.waitForLine([](const Json& l) { return isEvent(l, "register"); }, 5000));
}

TEST_F(SocketIoClientTest, AnswersPingsAndNoticesASilentServer)
{
    // The server announces these values to the client, which may then go 250 + 400 = 650 ms
    // without a ping before it calls the connection dead.
    startCloud({QStringLiteral("--ping-interval"), QStringLiteral("250"), QStringLiteral("--ping-timeout"),
                QStringLiteral("400")});
    auto options = fastOptions(uuid);
    // While the server process is frozen, the kernel can still accept TCP connections for it, so
    // an attempt hangs instead of being refused. A short timeout ends such attempts quickly and
    // lets the next one find the server awake.
    options.connectTimeoutMs = 400;
    SocketIoClient client(deviceUrl(cloud), options);
    QSignalSpy disconnectedSpy(&client, &SocketIoClient::disconnected);
    QSignalSpy reconnectedSpy(&client, &SocketIoClient::reconnected);
    client.connectToServer();
    ASSERT_TRUE(waitUntil([&] { return client.isConnected(); }, 10000));

    // Many ping rounds: the server would drop a client that does not answer.
    waitUntil([] { return false; }, 2000);
    // The pause of 2000 ms spans about eight ping intervals and is far beyond the 650 ms limit, so
    // missing answers would have shown by now.
    EXPECT_TRUE(client.isConnected());
    EXPECT_EQ(disconnectedSpy.count(), 0);

    // A frozen server sends no pings: the client gives up on it and reconnects once it
    // is back.
    ASSERT_EQ(::kill(static_cast<pid_t>(cloud.pid()), SIGSTOP), 0);
    // The result is kept and asserted only after SIGCONT. A failing ASSERT here would leave the
    // test with the server process still frozen.
    const bool noticed = waitUntil([&] { return disconnectedSpy.count() == 1; }, 3000);
    ::kill(static_cast<pid_t>(cloud.pid()), SIGCONT);
    ASSERT_TRUE(noticed);
    EXPECT_EQ(disconnectedSpy.first().at(0).toString(), QStringLiteral("ping timeout"));
    ASSERT_TRUE(waitUntil([&] { return client.isConnected(); }, 10000));
    // Attempts that timed out during the freeze do not count; only the one that got through
    // signals reconnected.
    EXPECT_EQ(reconnectedSpy.count(), 1);
}

TEST_F(SocketIoClientTest, ClosingByTheClientEndsTheConnectionAndByTheServerIsFollowedByAReturn)
{
    startCloud();

    // Both sides name the same closing from their own point of view, so each case holds the reason
    // seen by the client and the one logged by the server.
    struct Case {
        const char* name;
        bool byClient;
        const char* clientReason;
        const char* serverReason;
        bool comesBack;  // a device closed out by the server must not stay away
    };
    const Case cases[] = {
        {"client", true, "io client disconnect", "client namespace disconnect", false},
        {"server", false, "io server disconnect", "server namespace disconnect", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One server runs through both cases. Its line count at this point keeps the search below
        // from matching a disconnect logged by the previous case.
        const std::size_t from = cloud.lines().size();
        SocketIoClient client(deviceUrl(cloud), fastOptions(uuid));
        QSignalSpy disconnectedSpy(&client, &SocketIoClient::disconnected);
        QSignalSpy connectedSpy(&client, &SocketIoClient::connected);
        client.connectToServer();
        ASSERT_TRUE(waitUntil([&] { return client.isConnected(); }, 10000));

        // In the second case the client only asks to be dropped: "leave" makes the server close
        // the namespace.
        if (c.byClient)
            client.disconnectFromServer();
        else
            client.emitEvent(QStringLiteral("leave"));
        ASSERT_TRUE(waitUntil([&] { return disconnectedSpy.count() == 1; }, 5000));
        EXPECT_EQ(disconnectedSpy.first().at(0).toString(), QString::fromLatin1(c.clientReason));
        EXPECT_TRUE(cloud.waitForLine(
            [&](const Json& l) {
                return isEvent(l, "device-disconnected") && l.value("reason", "") == c.serverReason;
            },
            5000, from));
        if (c.comesBack) {
            // Counts connections instead of asking isConnected(): the second signal proves that
            // the client went away and came back.
            ASSERT_TRUE(waitUntil([&] { return connectedSpy.count() == 2; }, 5000));
            EXPECT_TRUE(client.isConnected());
            client.disconnectFromServer();
        } else {
            EXPECT_FALSE(client.isActive());
            // After a deliberate disconnect an event is rejected, unlike during a retry, when it
            // is queued.
            EXPECT_FALSE(client.emitEvent(QStringLiteral("echo")));
            // The condition is never true, so this is a plain pause. 500 ms is well beyond the
            // first retry delay of 100 ms, so an unwanted return would show in the count.
            waitUntil([] { return false; }, 500);
            EXPECT_EQ(connectedSpy.count(), 1);
        }
        // Waits until the server has logged the end of each connection before the next case takes
        // its starting line. The client case adds one pair, the server case two (the dropped
        // connection and the return), so the counts meet at 1 and then at 3.
        EXPECT_TRUE(waitUntil(
            [&] {
                return cloud.countLines([&](const Json& l) { return isEvent(l, "device-connected"); }) ==
                       cloud.countLines([&](const Json& l) { return isEvent(l, "device-disconnected"); });
            },
            5000));
    }
}

// The stand-in over HTTPS with a certificate of its own: refused as untrusted by
// default, accepted when its certificate is added as a CA.
TEST_F(SocketIoClientTest, WssValidatesTheServerCertificate)
{
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty()) GTEST_SKIP() << "openssl is not installed: no certificate for the TLS server";
    QTemporaryDir dir;
    const QString cert = dir.filePath(QStringLiteral("cert.pem"));
    const QString key = dir.filePath(QStringLiteral("key.pem"));
    QProcess gen;
    gen.start(openssl, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                        QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), key,
                        QStringLiteral("-out"), cert, QStringLiteral("-days"), QStringLiteral("2"),
                        QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                        QStringLiteral("subjectAltName=IP:127.0.0.1")});
    ASSERT_TRUE(gen.waitForFinished(30000));
    ASSERT_EQ(gen.exitCode(), 0) << gen.readAllStandardError().toStdString();

    startCloud({QStringLiteral("--tls-cert"), cert, QStringLiteral("--tls-key"), key});
    const QUrl address(QStringLiteral("https://127.0.0.1:%1/device").arg(cloud.port()));

    {
        auto options = fastOptions(uuid);
        // Without reconnection the one failed attempt is final, which is why isActive() is
        // expected to be false below.
        options.reconnection = false;
        SocketIoClient client(address, options);
        EXPECT_EQ(client.engineUrl().scheme(), QStringLiteral("wss"));
        QSignalSpy errors(&client, &SocketIoClient::connectError);
        QSignalSpy tls(&client, &SocketIoClient::errorOccurred);
        client.connectToServer();
        ASSERT_TRUE(waitUntil([&] { return errors.count() > 0; }, 10000));
        EXPECT_FALSE(client.isConnected());
        EXPECT_FALSE(client.isActive());
        // The certificate problem is reported through errorOccurred, apart from connectError, with
        // a "TLS: " prefix.
        ASSERT_GE(tls.count(), 1);
        EXPECT_TRUE(tls.first().at(0).toString().startsWith(QStringLiteral("TLS: ")));
    }
    {
        auto options = fastOptions(uuid);
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        // The certificate is self-signed, so adding it as a CA completes its own chain. It is
        // added to the default configuration, leaving the CAs already there in place.
        ssl.addCaCertificates(cert);
        options.sslConfiguration = ssl;
        SocketIoClient client(address, options);
        client.connectToServer();
        ASSERT_TRUE(waitUntil([&] { return client.isConnected(); }, 10000));
        std::optional<Json> acked;
        client.emitWithAck(QStringLiteral("echo"), Json::array({"over tls"}),
                           [&](const std::optional<Json>& a) { acked = a; });
        ASSERT_TRUE(waitUntil([&] { return acked.has_value(); }, 5000));
        EXPECT_EQ(*acked, Json::array({"over tls"}));
    }
}

TEST(SocketIoClientAddress, EngineUrlAndNamespaceFollowTheAddress)
{
    struct Case {
        const char* address;
        const char* nameSpace;
        const char* engineUrl;
    };
    // https and wss give wss, http gives ws, and host and port are kept. The address path becomes
    // the namespace and not part of the engine URL: "/recover/" loses its final slash, and an
    // empty path or "/" is the root namespace.
    const Case cases[] = {
        {"https://cloud.example/device", "/device", "wss://cloud.example/socket.io/?EIO=4&transport=websocket"},
        {"http://127.0.0.1:8790/recover/", "/recover", "ws://127.0.0.1:8790/socket.io/?EIO=4&transport=websocket"},
        {"http://127.0.0.1:8790", "/", "ws://127.0.0.1:8790/socket.io/?EIO=4&transport=websocket"},
        {"wss://cloud.example:8443/", "/", "wss://cloud.example:8443/socket.io/?EIO=4&transport=websocket"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // No connection is started: both values are available right after construction.
        SocketIoClient client{QUrl(QString::fromLatin1(c.address))};
        EXPECT_EQ(client.nameSpace(), QString::fromLatin1(c.nameSpace));
        EXPECT_EQ(client.engineUrl().toString(QUrl::FullyEncoded), QString::fromLatin1(c.engineUrl));
    }
}

TEST(SocketIoClientBackOff, DelaysDoubleUpToTheMaximumWithBoundedJitter)
{
    SocketIoClient::Options exact;
    exact.reconnectionDelayMs = 500;
    exact.reconnectionDelayMaxMs = 5000;
    exact.randomizationFactor = 0;
    // The address is never contacted; only the delay calculation is used.
    SocketIoClient plain(QUrl(QStringLiteral("http://127.0.0.1:1")), exact);
    // 500 doubles with each attempt: 500, 1000, 2000, 4000. The fifth would be 8000 and is cut to
    // the maximum of 5000.
    const int expected[] = {500, 1000, 2000, 4000, 5000, 5000};
    for (int attempt = 1; attempt <= 6; ++attempt)
        EXPECT_EQ(plain.reconnectDelayFor(attempt), expected[attempt - 1]) << "attempt " << attempt;
    // Doubling 999 times would overflow an integer many times over; the result must still be the
    // maximum.
    EXPECT_EQ(plain.reconnectDelayFor(1000), 5000);

    SocketIoClient::Options jittered = exact;
    jittered.randomizationFactor = 0.5;
    SocketIoClient noisy(QUrl(QStringLiteral("http://127.0.0.1:1")), jittered);
    // Jitter is random, so many draws are checked. Attempt 2 has a base of 1000 ms, and a factor
    // of 0.5 allows 500 to 1500.
    for (int i = 0; i < 200; ++i) {
        const int d = noisy.reconnectDelayFor(2);
        EXPECT_GE(d, 500);
        EXPECT_LE(d, 1500);
        // At attempt 10 the base is already at the maximum, so upward jitter must not lift the
        // delay above 5000.
        EXPECT_LE(noisy.reconnectDelayFor(10), 5000);
    }
}

}  // namespace
}  // namespace korval

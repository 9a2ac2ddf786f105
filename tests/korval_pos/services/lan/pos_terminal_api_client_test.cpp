// The terminal's client against the primary's real server on loopback, and against a
// small server that answers whatever a test gives it (refusals, broken and hostile
// replies).
#include "lan_server_fixture.h"

#include "korval_pos/services/helpers/devices/pos_terminal_helper.h"
#include "korval_pos/services/lan/pos_terminal_api_client.h"
#include "korval_pos/services/secure_storage.h"

#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace korval::test {
namespace {

using Done = PosTerminalApiClient::Done;

// Turns a callback call into a plain return value by running the event loop until the answer
// arrives, for at most 15 s. It also checks that the callback came exactly once, so every test
// using it checks that too.
PosApiResult clientAwait(const std::function<void(Done)>& call)
{
    std::optional<PosApiResult> out;
    int calls = 0;
    call([&](const PosApiResult& result) {
        ++calls;
        out = result;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return out.has_value(); }, 15000));
    // One more turn of the event loop gives a second callback that is already queued the chance to
    // arrive and be counted.
    QTest::qWait(0);
    EXPECT_EQ(calls, 1);
    // After a timeout the caller still gets a result with an error in it, so reading the error of
    // a call that was expected to fail stays valid.
    return out.value_or(PosApiResult{.error = PosApiException{.message = QStringLiteral("no answer")}});
}

// Answers every request with the bytes of `answer` (given the request's head) and
// closes the connection; `silent` answers nothing.
class CannedPrimary {
public:
    CannedPrimary()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            // One signal can stand for several waiting connections, so they are taken until none
            // is left.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // A request may arrive in several pieces. They are collected per socket, and
                    // nothing is answered until the head and the whole body are there.
                    QByteArray& seen = m_pending[socket];
                    seen += socket->readAll();
                    const qsizetype headEnd = seen.indexOf("\r\n\r\n");
                    if (headEnd < 0) return;
                    const QByteArray head = seen.left(headEnd);
                    const qsizetype lengthAt = head.toLower().indexOf("content-length:");
                    // The 15 is the length of "content-length:". From "content-length: 12" the
                    // rest up to the line end is trimmed and read as 12, and a request without the
                    // header counts as having no body.
                    const int length = lengthAt < 0 ? 0 : head.mid(lengthAt + 15).split('\r').front().trimmed().toInt();
                    // The 4 is the blank line after the head. Answering and closing before the
                    // body has arrived could break the client's sending and look like a network
                    // error.
                    if (seen.size() < headEnd + 4 + length) return;
                    // The head is recorded before the silent check, so requests that get no answer
                    // are counted as well.
                    heads.append(head);
                    m_pending.remove(socket);
                    // The connection stays open without a byte, which makes the client run into
                    // its own timeout instead of seeing a disconnect.
                    if (silent) return;
                    socket->write(answer(head));
                    // Qt closes the socket only after the written bytes have gone out, so the
                    // answer is not cut off here.
                    socket->disconnectFromHost();
                });
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    // Only listening stops, so new connections are refused from then on.
    void close() { m_server.close(); }

    // The length is always the true size of the body. Tests that need a false length or a cut
    // reply write or trim the bytes themselves.
    static QByteArray reply(int status, const QByteArray& body)
    {
        return "HTTP/1.1 " + QByteArray::number(status) + " X\r\ncontent-length: " + QByteArray::number(body.size()) +
               "\r\nconnection: close\r\n\r\n" + body;
    }

    // Looked up anew for each request, so a test can replace it between two calls of the same
    // client.
    std::function<QByteArray(const QByteArray&)> answer = [](const QByteArray&) { return reply(200, "{}"); };
    bool silent = false;
    QList<QByteArray> heads;

private:
    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_pending;
};

// A linked client of the canned primary, holding a session.
struct CannedClient {
    // The link is written to storage first because bootstrap() is what reads it. No session comes
    // from this: tests that need one log in with a canned reply.
    explicit CannedClient(quint16 port)
    {
        storage.write(QLatin1String(PosTerminalApiClient::kHostKey), QStringLiteral("127.0.0.1"));
        storage.write(QLatin1String(PosTerminalApiClient::kPortKey), QString::number(port));
        storage.write(QLatin1String(PosTerminalApiClient::kTokenKey), QStringLiteral("device-token"));
        client.bootstrap();
        client.timeoutMs = 3000;
    }
    // Members are built in the order they are declared, so storage has to stand before the client
    // that is given it.
    MemorySecureStorage storage;
    PosTerminalApiClient client{storage};
};

class PosTerminalApiClientTest : public LanServerFixture {
protected:
    void SetUp() override
    {
        LanServerFixture::SetUp();
        // Where the terminal picked its primary; the test's server has a port of its own.
        storage.write(QLatin1String(PosTerminalApiClient::kHostKey), QStringLiteral("127.0.0.1"));
        // The port is the one the system picked, so this can only be written after the base SetUp
        // has started the server, and before bootstrap() reads it.
        storage.write(QLatin1String(PosTerminalApiClient::kPortKey), QString::number(port()));
        client.bootstrap();
    }
    MemorySecureStorage storage;
    PosTerminalApiClient client{storage};
};

// One terminal goes through its whole life here, and each part builds on the state left by the one
// before: linked, approved, signed in, signed out, revoked and unlinked.
TEST_F(PosTerminalApiClientTest, LinksWaitsForApprovalSignsInReadsSignsOutAndIsRevoked)
{
    EXPECT_EQ(client.describeEndpoint(), QStringLiteral("127.0.0.1:%1").arg(port()));
    const PosApiResult linked = clientAwait([&](Done d) { client.link(QStringLiteral("Till 2"), d); });
    ASSERT_TRUE(linked.ok()) << linked.error->toString().toStdString();
    EXPECT_EQ(linked.value["deviceId"], "dev1");
    const QString terminalId = qs(linked.value.value("terminalId", ""));
    // link() has stored the token itself. It is read from storage because the client only tells
    // whether it has one.
    const QString token = storage.values().value(QLatin1String(PosTerminalApiClient::kTokenKey));
    EXPECT_EQ(token.size(), 32);
    // The code is derived from the hash of the token, so the primary can show the same code as the
    // terminal, and a person can compare the two before approving.
    EXPECT_EQ(qs(linked.value.value("code", "")), PosLinkApprovals::linkCode(PosRouter::hashToken(token)));
    EXPECT_TRUE(client.hasDeviceToken());

    // Before approval an ordinary call fails as Pending, while linkStatus below succeeds with the
    // plain value false. Waiting is therefore an answer there, not an error.
    const PosApiResult waiting = clientAwait([&](Done d) { client.fetchUsers(d); });
    ASSERT_FALSE(waiting.ok());
    EXPECT_EQ(waiting.error->failure, PosApiFailure::Pending);
    EXPECT_EQ(waiting.error->toString(), "PosApiException(403): awaiting approval");
    EXPECT_EQ(clientAwait([&](Done d) { client.linkStatus(d); }).value, false);
    ASSERT_TRUE(PosLinkApprovals(db()).approve(manager, terminalId));
    EXPECT_EQ(clientAwait([&](Done d) { client.linkStatus(d); }).value, true);

    const PosApiResult users = clientAwait([&](Done d) { client.fetchUsers(d); });
    ASSERT_TRUE(users.ok());
    EXPECT_EQ(users.value.size(), 2u);
    // A wrong password is a 401 too, but it must stay an ordinary Reply. The client separates it
    // from a revoked device and an ended session by the text of the refusal.
    const PosApiResult wrong = clientAwait([&](Done d) { client.login(QStringLiteral("amal"), QStringLiteral("nope"), d); });
    EXPECT_EQ(wrong.error->status, 401);
    EXPECT_EQ(wrong.error->message, "invalid credentials");
    EXPECT_EQ(wrong.error->failure, PosApiFailure::Reply);
    ASSERT_TRUE(clientAwait([&](Done d) { client.login(QStringLiteral("amal"), QStringLiteral("s3cret"), d); }).ok());
    EXPECT_TRUE(client.hasSession());
    EXPECT_EQ(clientAwait([&](Done d) { client.get(QStringLiteral("/config"), d); }).value["shopName"], "متجر");
    EXPECT_TRUE(clientAwait([&](Done d) { client.get(QStringLiteral("/items"), d); }).value.is_array());
    bool pinged = false;
    client.ping([&](bool up) { pinged = up; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return pinged; }, 5000));

    bool loggedOut = false;
    client.logout([&] { loggedOut = true; });
    // The session is gone as soon as logout() returns, before the primary has answered. The wait
    // below is for the primary to forget it as well.
    EXPECT_FALSE(client.hasSession());
    ASSERT_TRUE(QTest::qWaitFor([&] { return loggedOut; }, 5000));
    EXPECT_EQ(router().sessionCount(), 0);
    // The device token is still good at this point, so the refusal is about the missing session
    // and not about the link.
    const PosApiResult ended = clientAwait([&](Done d) { client.get(QStringLiteral("/config"), d); });
    EXPECT_EQ(ended.error->failure, PosApiFailure::SessionEnded);
    EXPECT_EQ(ended.error->message, "missing user session");

    // Revoked on the primary: every call is refused as such, and the session goes.
    ASSERT_TRUE(clientAwait([&](Done d) { client.login(QStringLiteral("omar"), QStringLiteral("pw-omar"), d); }).ok());
    ASSERT_TRUE(service().posTerminalHelper->revokeTerminal(User{.roles = {QStringLiteral("posManage")}}, terminalId));
    // The calls differ in what they need: some work without a session and one would open a new
    // one. A revoked device must be refused the same way by all of them.
    const std::vector<std::function<void(Done)>> calls = {
        [&](Done d) { client.get(QStringLiteral("/config"), d); },
        [&](Done d) { client.fetchUsers(d); },
        [&](Done d) { client.linkStatus(d); },
        [&](Done d) { client.login(QStringLiteral("amal"), QStringLiteral("s3cret"), d); },
    };
    // Only the first call starts with a session. It must drop it, and the later ones, the login
    // included, must not bring one back.
    for (const auto& call : calls) {
        const PosApiResult refused = clientAwait(call);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error->status, 401);
        EXPECT_EQ(refused.error->failure, PosApiFailure::Revoked);
        EXPECT_EQ(refused.error->message, "invalid or revoked device token");
        EXPECT_FALSE(client.hasSession());
    }
    // The link stays until the user unlinks.
    EXPECT_TRUE(client.hasDeviceToken());
    client.unlink();
    // Unlinking removes host and port along with the token, so the terminal is back to having no
    // primary at all.
    EXPECT_TRUE(storage.values().isEmpty());
    EXPECT_EQ(client.describeEndpoint(), "—");
    // Without a host the call still ends through its callback, with status 0 and a failure of its
    // own instead of a network error.
    const PosApiResult noHost = clientAwait([&](Done d) { client.fetchUsers(d); });
    EXPECT_EQ(noHost.error->failure, PosApiFailure::NoHost);
    EXPECT_EQ(noHost.error->toString(), "PosApiException(0): no primary host configured");
}

TEST(PosTerminalApiClientStore, BootstrapReadsTheStoredLinkAndTheHostKeepsThePortOfTheServer)
{
    struct Case {
        std::optional<QString> port;
        std::optional<QString> token;
        int expectedPort;
        bool linked;
    };
    // A port that is missing, not a number, or above 65535 like 99999 falls back to 4242, and a
    // valid 8080 is kept. Whether the client counts as linked depends on the token and not on the
    // port.
    for (const Case& c : {Case{std::nullopt, QStringLiteral("t"), 4242, true}, Case{QStringLiteral("abc"), QString(), 4242, false},
                          Case{QStringLiteral("99999"), std::nullopt, 4242, false}, Case{QStringLiteral("8080"), QStringLiteral("t"), 8080, true}}) {
        MemorySecureStorage storage;
        storage.write(QLatin1String(PosTerminalApiClient::kHostKey), QStringLiteral("192.168.1.10"));
        // An unset value leaves the key out of storage altogether, which is a different case from
        // storing something unusable.
        if (c.port) storage.write(QLatin1String(PosTerminalApiClient::kPortKey), *c.port);
        if (c.token) storage.write(QLatin1String(PosTerminalApiClient::kTokenKey), *c.token);
        PosTerminalApiClient client(storage);
        client.bootstrap();
        EXPECT_EQ(client.primaryPort(), c.expectedPort) << c.port.value_or("none").toStdString();
        EXPECT_EQ(client.hasDeviceToken(), c.linked);
        EXPECT_EQ(client.describeEndpoint(), QStringLiteral("192.168.1.10:%1").arg(c.expectedPort));
    }
    MemorySecureStorage storage;
    PosTerminalApiClient client(storage);
    client.bootstrap();
    EXPECT_EQ(client.describeEndpoint(), "—");
    EXPECT_TRUE(client.setPrimaryHost(QStringLiteral("192.168.1.10")));
    EXPECT_EQ(client.describeEndpoint(), "192.168.1.10:4242");
    // Setting the host also stores the port in use, here the default, so the next bootstrap()
    // finds a complete address.
    EXPECT_EQ(storage.values().value(QLatin1String(PosTerminalApiClient::kPortKey)), "4242");
    EXPECT_FALSE(PosTerminalApiClient::defaultNickname().isEmpty());
}

TEST(PosTerminalApiClientReplies, EveryReplyIsDecodedOrRefusedClearly)
{
    CannedPrimary primary;
    struct Case {
        const char* label;
        QByteArray reply;
        PosApiFailure failure;
        int status;
        QString message;
        bool sessionKept;
    };
    // Every 401 ends the session whatever its text, and no other reply does. A 200 that cannot be
    // used becomes BadReply with status 500, except the oversized one, which keeps its 200 and is
    // refused on the announced length, as only four bytes of body follow. The 200 nested arrays
    // are well-formed JSON but too deep, and get the same message as broken JSON.
    const Case cases[] = {
        {"401 without a body", CannedPrimary::reply(401, ""), PosApiFailure::Reply, 401, "unauthorized", false},
        {"session expired", CannedPrimary::reply(401, "session expired"), PosApiFailure::SessionEnded, 401, "session expired", false},
        {"revoked", CannedPrimary::reply(401, "invalid or revoked device token"), PosApiFailure::Revoked, 401,
         "invalid or revoked device token", false},
        {"pending", CannedPrimary::reply(403, "awaiting approval"), PosApiFailure::Pending, 403, "awaiting approval", true},
        {"404 without a body", CannedPrimary::reply(404, ""), PosApiFailure::Reply, 404, "http 404", true},
        {"404 with a text", CannedPrimary::reply(404, "Route not found"), PosApiFailure::Reply, 404, "Route not found", true},
        {"too many", CannedPrimary::reply(429, "too many attempts"), PosApiFailure::Reply, 429, "too many attempts", true},
        {"HTML page", CannedPrimary::reply(200, "<html><body>router login</body></html>"), PosApiFailure::BadReply, 500,
         "bad JSON: the reply is not valid JSON", true},
        {"an object, not an array", CannedPrimary::reply(200, R"({"users":[]})"), PosApiFailure::BadReply, 500,
         "reply is not a JSON array", true},
        {"empty success", CannedPrimary::reply(200, ""), PosApiFailure::BadReply, 500, "empty reply", true},
        {"too deep", CannedPrimary::reply(200, QByteArray(200, '[') + QByteArray(200, ']')), PosApiFailure::BadReply, 500,
         "bad JSON: the reply is not valid JSON", true},
        {"announced too large", "HTTP/1.1 200 OK\r\ncontent-length: 40000000\r\n\r\n[1,2", PosApiFailure::BadReply, 200,
         "reply too large", true},
        {"not HTTP", "SSH-2.0-OpenSSH_9.2\r\n", PosApiFailure::Network, 0, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new client per case, because some of the cases drop the session.
        CannedClient canned(primary.port());
        // The login needs a good answer first. Without a session to lose, the check on sessionKept
        // would prove nothing.
        primary.answer = [](const QByteArray&) { return CannedPrimary::reply(200, R"({"sessionToken":"s1"})"); };
        ASSERT_TRUE(clientAwait([&](Done d) { canned.client.login(QStringLiteral("a"), QStringLiteral("b"), d); }).ok());
        primary.answer = [&](const QByteArray&) { return c.reply; };
        // fetchUsers expects an array, which is why the valid object in the table is refused.
        const PosApiResult result = clientAwait([&](Done d) { canned.client.fetchUsers(d); });
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error->failure, c.failure);
        EXPECT_EQ(result.error->status, c.status);
        // For bytes that are not HTTP the wording comes from the network layer, so it is left
        // unchecked.
        if (!c.message.isEmpty()) {
            EXPECT_EQ(result.error->message, c.message);
        }
        EXPECT_EQ(canned.client.hasSession(), c.sessionKept);
        // The device token outlives every one of these replies, even the one that says it was
        // revoked.
        EXPECT_TRUE(canned.client.hasDeviceToken());
    }
}

TEST(PosTerminalApiClientReplies, HeadersCarryTheTokensAndWrongTypedRepliesKeepNothing)
{
    CannedPrimary primary;
    CannedClient canned(primary.port());
    // The token is a number instead of a string. The reply has to be refused as a whole, with
    // nothing kept in the client or in storage.
    primary.answer = [](const QByteArray&) { return CannedPrimary::reply(200, R"({"token":5,"code":"123456"})"); };
    // Removing the key is not enough by itself: the client has already read the token, so it must
    // bootstrap again to become unlinked.
    canned.storage.remove(QLatin1String(PosTerminalApiClient::kTokenKey));
    canned.client.bootstrap();
    EXPECT_EQ(clientAwait([&](Done d) { canned.client.link(QStringLiteral("Till"), d); }).error->failure,
              PosApiFailure::BadReply);
    EXPECT_FALSE(canned.client.hasDeviceToken());
    EXPECT_FALSE(canned.storage.values().contains(QLatin1String(PosTerminalApiClient::kTokenKey)));
    // The text "yes" must not pass for true, or a malformed reply could look like an approval.
    primary.answer = [](const QByteArray&) { return CannedPrimary::reply(200, R"({"approved":"yes"})"); };
    EXPECT_EQ(clientAwait([&](Done d) { canned.client.linkStatus(d); }).error->failure, PosApiFailure::BadReply);
    // The last head is the linkStatus request. With no token the header is left out and not sent
    // empty.
    EXPECT_FALSE(primary.heads.back().toLower().contains("x-pos-device-token"));

    primary.answer = [](const QByteArray&) { return CannedPrimary::reply(200, R"({"token":"tok-1"})"); };
    ASSERT_TRUE(clientAwait([&](Done d) { canned.client.link(QStringLiteral("Till"), d); }).ok());
    EXPECT_EQ(canned.storage.values().value(QLatin1String(PosTerminalApiClient::kTokenKey)), "tok-1");
    primary.answer = [](const QByteArray&) { return CannedPrimary::reply(200, R"({"sessionToken":"ses-1"})"); };
    ASSERT_TRUE(clientAwait([&](Done d) { canned.client.login(QStringLiteral("a"), QStringLiteral(" "), d); }).ok());
    primary.answer = [](const QByteArray&) { return CannedPrimary::reply(200, "[]"); };
    ASSERT_TRUE(clientAwait([&](Done d) { canned.client.get(QStringLiteral("/items"), d); }).ok());
    // Header names do not depend on case, so the whole head is lowered before comparing. This
    // works for the tokens because tok-1 and ses-1 are already lower case.
    const QByteArray head = primary.heads.back().toLower();
    // The caller passed just /items, and the client put /api/pos in front of it.
    EXPECT_TRUE(head.startsWith("get /api/pos/items http/1.1"));
    EXPECT_TRUE(head.contains("x-pos-device-token: tok-1"));
    EXPECT_TRUE(head.contains("x-pos-user-session: ses-1"));
    EXPECT_TRUE(head.contains("content-type: application/json"));
    // The session is never stored.
    for (const QString& value : canned.storage.values()) EXPECT_NE(value, "ses-1");
}

TEST(PosTerminalApiClientReplies, SilentAndGonePrimariesEndInTimeAndLogoutStillForgets)
{
    CannedPrimary primary;
    CannedClient canned(primary.port());
    primary.answer = [](const QByteArray&) { return CannedPrimary::reply(200, R"({"sessionToken":"s1"})"); };
    ASSERT_TRUE(clientAwait([&](Done d) { canned.client.login(QStringLiteral("a"), QStringLiteral("b"), d); }).ok());
    // From here on requests are read but not answered. The shorter timeout keeps the two waits
    // below brief.
    primary.silent = true;
    canned.client.timeoutMs = 300;
    const PosApiResult silent = clientAwait([&](Done d) { canned.client.fetchUsers(d); });
    EXPECT_EQ(silent.error->failure, PosApiFailure::Timeout);
    // A timeout says nothing about the session, so the user stays signed in.
    EXPECT_TRUE(canned.client.hasSession());
    // It starts as true so that the false checked below can only have come from the callback.
    bool pinged = true;
    bool pingDone = false;
    canned.client.ping([&](bool up) {
        pinged = up;
        pingDone = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return pingDone; }, 5000));
    EXPECT_FALSE(pinged);

    primary.close();
    // Nothing listens on the port any more, so this fails as Network instead of running into the
    // timeout.
    const PosApiResult gone = clientAwait([&](Done d) { canned.client.fetchUsers(d); });
    EXPECT_EQ(gone.error->failure, PosApiFailure::Network);
    // A Network failure prints its message alone, unlike the one for a missing host, which prints
    // as PosApiException(0) with the message after it.
    EXPECT_EQ(gone.error->toString(), gone.error->message);
    bool loggedOut = false;
    // The primary cannot be told, but logout still has to finish and forget the session on this
    // side.
    canned.client.logout([&] { loggedOut = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return loggedOut; }, 5000));
    EXPECT_FALSE(canned.client.hasSession());
    // Without a session nothing is sent.
    const qsizetype sent = primary.heads.size();
    bool again = false;
    canned.client.logout([&] { again = true; });
    // There is no wait before this check: with nothing to send, the callback runs before logout()
    // returns.
    EXPECT_TRUE(again);
    EXPECT_EQ(primary.heads.size(), sent);
}

TEST(PosTerminalApiClientReplies, SeededHostileRepliesNeverCrashAndEveryCallEndsOnce)
{
    CannedPrimary primary;
    CannedClient canned(primary.port());
    // The fixed seed gives the same replies in every run, so a failing round can be repeated. The
    // values depend on the order of the draws, so an added or moved draw changes all rounds after
    // it.
    QRandomGenerator random(5252);
    // Fragments that come close to a real reply reach further into the decoder than pure noise.
    // Among them are field names the client looks for, a number too large for a double, an escaped
    // null character and bytes that are not UTF-8.
    const QByteArray pieces[] = {"{", "}", "[", "]", "\"", "token", "sessionToken", "approved", ":", ",", "null",
                                 "1e999", "-0", "true", "\\u0000", "\xff\xfe", "\r\n", "HTTP/1.1 ", "200", "401"};
    auto noise = [&](int parts) {
        QByteArray out;
        for (int i = 0; i < parts; ++i) {
            // About one part in four is a run of 1 to 39 random bytes, as the upper bound is
            // exclusive. The others are picked from the pieces.
            if (random.bounded(4) == 0) {
                QByteArray bytes(random.bounded(1, 40), '\0');
                for (char& b : bytes) b = static_cast<char>(random.bounded(256));
                out += bytes;
            } else {
                out += pieces[random.bounded(static_cast<int>(std::size(pieces)))];
            }
        }
        return out;
    };
    const int statuses[] = {200, 201, 204, 301, 400, 401, 403, 404, 413, 429, 500, 999};
    // The same client serves all rounds, so a token or session it accepted by chance, or lost to a
    // 401, carries over into the next ones.
    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE(round);
        // The three kinds fail at different depths: bytes that are not HTTP, a proper reply with a
        // noisy body, and a 200 cut off after 1 to 59 bytes, often within its head.
        const int kind = random.bounded(3);
        const QByteArray body = noise(random.bounded(1, 12));
        QByteArray raw;
        if (kind == 0) raw = noise(random.bounded(1, 8));  // not HTTP at all
        else if (kind == 1) raw = CannedPrimary::reply(statuses[random.bounded(static_cast<int>(std::size(statuses)))], body);
        else raw = CannedPrimary::reply(200, body).left(random.bounded(1, 60));  // cut short
        primary.answer = [raw](const QByteArray&) { return raw; };
        const std::function<void(Done)> calls[] = {
            [&](Done d) { canned.client.link(QStringLiteral("Till"), d); },
            [&](Done d) { canned.client.linkStatus(d); },
            [&](Done d) { canned.client.fetchUsers(d); },
            [&](Done d) { canned.client.login(QStringLiteral("a"), QStringLiteral("b"), d); },
            [&](Done d) { canned.client.get(QStringLiteral("/config"), d); },
        };
        // clientAwait makes the main check, that each call ends once and in time, whatever came
        // back.
        const PosApiResult result = clientAwait(calls[random.bounded(static_cast<int>(std::size(calls)))]);
        // Noise may happen to form a valid reply, so success is allowed. A failure must carry a
        // message to show and a status that is not negative.
        if (!result.ok()) {
            EXPECT_FALSE(result.error->message.isEmpty());
            EXPECT_GE(result.error->status, 0);
        }
    }
}

}  // namespace
}  // namespace korval::test

// The primary's LAN server over real sockets on loopback: linking and approval, sign-in
// and sessions, the configuration and catalogue, refusals, limits of the frame, and
// hostile bytes.
#include "lan_server_fixture.h"

#include "korval_pos/services/helpers/devices/pos_terminal_helper.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <thread>

namespace korval::test {
namespace {

// The tests share the fixture's server, database and hand-driven time: moving `m_now` passes
// lockouts and lifetimes without waiting for them.
class TerminalApiTest : public LanServerFixture {};

TEST_F(TerminalApiTest, TerminalLinksWaitsForApprovalSignsInReadsAndIsRevoked)
{
    const RawReply health = call("GET", "/api/health");
    ASSERT_EQ(health.status, 200);
    EXPECT_EQ(health.headers.value("content-type"), "application/json; charset=utf-8");
    // Without this header a browser does not let a page from another origin read the answer.
    EXPECT_FALSE(health.headers.contains("access-control-allow-origin"));
    const Json healthBody = json(health);
    EXPECT_EQ(healthBody["status"], "ok");
    EXPECT_EQ(healthBody["deviceId"], "dev1");
    const RawReply headHealth = call("HEAD", "/api/health");
    EXPECT_EQ(headHealth.status, 200);
    EXPECT_TRUE(headHealth.body.isEmpty());
    // HEAD announces the length that GET would have sent, while its own body stays empty.
    EXPECT_EQ(headHealth.headers.value("content-length").toInt(), health.body.size());

    const Linked till = link("  Till 2 ");
    ASSERT_EQ(till.token.size(), 32);
    // The code is derived from the digest of the token. The primary, which stores only the digest,
    // and the terminal, which holds the token, therefore arrive at the same six characters for a
    // person to compare.
    EXPECT_EQ(till.code, PosLinkApprovals::linkCode(PosRouter::hashToken(till.token)));
    EXPECT_EQ(till.code.size(), 6);
    // Stored under its digest only, and pending.
    const auto row = db().queryOne(QStringLiteral("SELECT nickname, token FROM pos_terminals WHERE id = ?"),
                                   {jText(till.terminalId)});
    ASSERT_TRUE(row);
    // The nickname was sent with spaces around it and is stored trimmed.
    EXPECT_EQ((*row)["nickname"], "Till 2");
    EXPECT_EQ(qs((*row)["token"].get<std::string>()), PosRouter::hashToken(till.token));

    EXPECT_EQ(json(call("GET", "/api/pos/link-status", {device(till)})), (Json{{"approved", false}}));
    // The credentials are right, yet the answer is 403: a device that is not approved is turned
    // away before a sign-in counts.
    const RawReply waiting = call("POST", "/api/pos/login", {device(till)}, R"({"username":"amal","password":"s3cret"})");
    EXPECT_EQ(waiting.status, 403);
    EXPECT_EQ(waiting.body, "awaiting approval");

    const User cashier{.id = QStringLiteral("u-c"), .roles = {QStringLiteral("sell"), QStringLiteral("posManage")}};
    // `posManage` is not enough to approve a link; that takes `settingsManage`, and the refusal
    // names the missing role. Revoking, further down, succeeds with `posManage` alone.
    EXPECT_EQ(PosLinkApprovals(db()).approve(cashier, till.terminalId).refusals(),
              (Refusals{{RefusalCode::MissingRole, {QStringLiteral("settingsManage")}}}));
    ASSERT_TRUE(PosLinkApprovals(db()).approve(manager, till.terminalId));
    EXPECT_EQ(json(call("GET", "/api/pos/link-status", {device(till)})), (Json{{"approved", true}}));

    // Users with the device token alone; the rest needs a session.
    const RawReply users = call("GET", "/api/pos/users", {device(till)});
    ASSERT_EQ(users.status, 200);
    EXPECT_EQ(json(users).size(), 2u);
    // Listing the users has to work before a sign-in, but the configuration does not: a valid
    // device token without a session is refused.
    EXPECT_EQ(call("GET", "/api/pos/config", {device(till)}).body, "missing user session");

    EXPECT_EQ(login(till, "amal", "wrong"), QString());
    // The user name is trimmed before it is looked up, as the spaces here show.
    const QString token = login(till, " amal ");
    ASSERT_EQ(token.size(), 32);
    // The header name comes in mixed case and its value with spaces around it; both must be
    // accepted.
    const Json config = json(call("GET", "/api/pos/config", {"X-POS-Device-Token:  " + till.token.toUtf8() + "  ", session(token)}));
    EXPECT_EQ(config["taxPerc"], 15.0);
    EXPECT_EQ(config["shopName"], "متجر");
    EXPECT_EQ(config["currency"], "SDG");
    for (const char* path : {"/items", "/categories", "/customers", "/accounts/payment", "/services", "/sell-fees", "/units"}) {
        const RawReply rows = call("GET", QByteArray("/api/pos") + path, {device(till), session(token)});
        EXPECT_EQ(rows.status, 200) << path << rows.body.toStdString();
        EXPECT_TRUE(json(rows).is_array()) << path;
    }
    // With no such session open the answer is the JSON value null with no object around it, which
    // a terminal has to tell apart from an error.
    EXPECT_EQ(call("GET", "/api/pos/sessions/current", {device(till), session(token)}).body, "null");
    // The contact time is kept.
    EXPECT_FALSE(db().queryOne(QStringLiteral("SELECT lastSeenAt FROM pos_terminals WHERE id = ?"), {jText(till.terminalId)})
                     ->at("lastSeenAt")
                     .is_null());

    // Logout ends the caller's session only.
    const QString second = login(till);
    EXPECT_EQ(json(call("POST", "/api/pos/logout", {device(till), session(token)})), (Json{{"ok", true}}));
    EXPECT_EQ(call("GET", "/api/pos/config", {device(till), session(token)}).body, "invalid user session");
    EXPECT_EQ(call("GET", "/api/pos/config", {device(till), session(second)}).status, 200);

    // Revoked on the primary: every route refuses at once.
    ASSERT_TRUE(service().posTerminalHelper->revokeTerminal(User{.roles = {QStringLiteral("posManage")}}, till.terminalId));
    for (const auto& [method, path] : std::vector<std::pair<QByteArray, QByteArray>>{
             {"GET", "/api/pos/config"}, {"GET", "/api/pos/users"}, {"POST", "/api/pos/logout"},
             {"POST", "/api/pos/login"}, {"GET", "/api/pos/items"}, {"GET", "/api/pos/link-status"}}) {
        // The POST body is an empty object, which for a login would earn a 400. Getting 401 shows
        // that the device is checked before the body, and the still open session does not help
        // either.
        const RawReply refused = call(method, path, {device(till), session(second)}, method == "POST" ? "{}" : "");
        EXPECT_EQ(refused.status, 401) << path.toStdString();
        EXPECT_EQ(refused.body, "invalid or revoked device token") << path.toStdString();
    }
}

TEST_F(TerminalApiTest, RefusalsHaveExactStatusesAndTextsAndWriteNothing)
{
    // Four terminals are made here, one for each state the cases need; the count at the end relies
    // on that number.
    const Linked till = approvedTerminal("Till");
    const Linked other = approvedTerminal("Other");
    const Linked pending = link("Pending");
    const Linked revoked = approvedTerminal("Gone");
    ASSERT_TRUE(service().posTerminalHelper->revokeTerminal(User{.roles = {QStringLiteral("posManage")}}, revoked.terminalId));
    const QString own = login(till);
    const QString othersSession = login(other);
    ASSERT_FALSE(own.isEmpty());

    // Taken after the links and sign-ins above, so that only what the refused requests write could
    // make a difference.
    auto before = digestTables(db());
    before.erase(QStringLiteral("pos_terminals"));  // the contact times move on
    const QByteArray big(70 * 1024, 'x');
    QByteArray manyLines;  // 22,000 bytes of headers in short lines
    // Each line has 99 bytes with its line end, harmless by itself. The limit therefore has to
    // count the whole head and not the longest line.
    for (int i = 0; i < 220; ++i) manyLines += "x-fill-" + QByteArray::number(i).rightJustified(3, '0') + ": " + QByteArray(85, 'a') + "\r\n";
    // Each case is written as raw bytes, so that requests no proper client would send can be made.
    // The checks go from the device token to the approval and then to the session. Another
    // device's session gets the same text as an unknown one, so the answer does not reveal that it
    // exists. Where only a large content-length is sent, the refusal has to come from the declared
    // length, without waiting for a body.
    const struct {
        const char* label;
        QByteArray raw;
        int status;
        QByteArray body;
    } cases[] = {
        {"no device token", "GET /api/pos/users HTTP/1.1\r\n\r\n", 401, "missing device token"},
        {"blank device token", "GET /api/pos/users HTTP/1.1\r\nx-pos-device-token:   \r\n\r\n", 401, "missing device token"},
        {"unknown device token", "GET /api/pos/users HTTP/1.1\r\nx-pos-device-token: 0123456789abcdef0123456789abcdef\r\n\r\n",
         401, "invalid or revoked device token"},
        {"revoked device", "GET /api/pos/users HTTP/1.1\r\n" + device(revoked) + "\r\n\r\n", 401, "invalid or revoked device token"},
        {"pending device", "GET /api/pos/users HTTP/1.1\r\n" + device(pending) + "\r\n\r\n", 403, "awaiting approval"},
        {"no session", "GET /api/pos/items HTTP/1.1\r\n" + device(till) + "\r\n\r\n", 401, "missing user session"},
        {"unknown session", "GET /api/pos/items HTTP/1.1\r\n" + device(till) + "\r\nx-pos-user-session: nope\r\n\r\n", 401,
         "invalid user session"},
        {"another device's session", "GET /api/pos/items HTTP/1.1\r\n" + device(till) + "\r\n" + session(othersSession) + "\r\n\r\n",
         401, "invalid user session"},
        {"blank nickname", "POST /api/pos/link HTTP/1.1\r\ncontent-type: application/json\r\ncontent-length: 18\r\n\r\n{\"nickname\":\"   \"}",
         400, "nickname required"},
        {"link body not JSON", "POST /api/pos/link HTTP/1.1\r\ncontent-type: application/json\r\ncontent-length: 3\r\n\r\nabc", 400,
         "body must be a JSON object"},
        {"login without password",
         "POST /api/pos/login HTTP/1.1\r\n" + device(till) + "\r\ncontent-type: application/json\r\ncontent-length: 19\r\n\r\n{\"username\":\"amal\"}",
         400, "username/password required"},
        {"body not JSON by type", "POST /api/pos/link HTTP/1.1\r\ncontent-type: text/plain\r\ncontent-length: 2\r\n\r\n{}", 415,
         "content-type must be application/json"},
        {"chunked body", "POST /api/pos/link HTTP/1.1\r\ncontent-type: application/json\r\ntransfer-encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n",
         411, "length required"},
        {"head too large", "GET /api/health HTTP/1.1\r\nx-fill: " + QByteArray(17 * 1024, 'a') + "\r\n\r\n", 431,
         "request header too large"},
        {"head too large in many lines", "GET /api/health HTTP/1.1\r\n" + manyLines + "\r\n", 431, "request header too large"},
        {"body too large by length", "POST /api/pos/link HTTP/1.1\r\ncontent-type: application/json\r\ncontent-length: 70000\r\n\r\n", 413,
         "request too large"},
        {"body past every route's limit by length",
         "POST /api/pos/login HTTP/1.1\r\ncontent-type: application/json\r\ncontent-length: 300000\r\n\r\n", 413,
         "request too large"},
        {"order past its limit by length",
         "POST /items?table=t HTTP/1.1\r\ncontent-type: application/json\r\ncontent-length: 300000\r\n\r\n", 413,
         "request too large"},
        {"body too large", "POST /api/pos/link HTTP/1.1\r\ncontent-type: application/json\r\ncontent-length: " +
                               QByteArray::number(big.size()) + "\r\n\r\n" + big,
         413, "request too large"},
        {"unknown route", "GET /nowhere HTTP/1.1\r\n\r\n", 404, "Route not found"},
        {"unknown route under the terminal API", "GET /api/pos/nowhere HTTP/1.1\r\n" + device(till) + "\r\n\r\n", 404,
         "Route not found"},
        {"wrong method", "DELETE /api/pos/config HTTP/1.1\r\n\r\n", 404, "Route not found"},
        {"not HTTP", "HELLO\r\n\r\n", 400, "bad request"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const RawReply reply = rawExchange(port(), c.raw);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.body, c.body);
        EXPECT_FALSE(reply.headers.contains("access-control-allow-origin"));
    }
    // An OPTIONS request is answered without a token and lists the methods, but it grants a
    // foreign origin nothing.
    const RawReply options = rawExchange(port(), "OPTIONS /api/pos/config HTTP/1.1\r\norigin: http://evil.example\r\n\r\n");
    EXPECT_EQ(options.status, 204);
    EXPECT_EQ(options.headers.value("allow"), "GET, HEAD, POST, OPTIONS");
    EXPECT_FALSE(options.headers.contains("access-control-allow-origin"));

    auto after = digestTables(db());
    after.erase(QStringLiteral("pos_terminals"));
    EXPECT_EQ(after, before);
    // The terminals were left out of the comparison because of their contact times, so their
    // number is checked separately: none of the refused links added a row.
    EXPECT_EQ(db().queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM pos_terminals"))->at("n"), 4);
    // The owner of a session can still use it.
    EXPECT_EQ(call("GET", "/api/pos/config", {device(other), session(othersSession)}).status, 200);
}

// A client that asks before sending its body is told to go on at once, not left to
// its own timer.
TEST_F(TerminalApiTest, ABodyAwaitingContinueIsAskedFor)
{
    const QByteArray body = R"({"nickname":"Till"})";
    RawConnection asking(port());
    asking.send("POST /api/pos/link HTTP/1.1\r\nhost: x\r\nconnection: close\r\nexpect: 100-continue\r\n"
                "content-type: application/json\r\ncontent-length: " + QByteArray::number(body.size()) + "\r\n\r\n");
    // The short wait shows that the server keeps the connection open, and it collects the interim
    // reply, which has to come before a single byte of the body is sent.
    EXPECT_FALSE(asking.closedWithin(300));
    EXPECT_EQ(asking.received, "HTTP/1.1 100 Continue\r\n\r\n");
    asking.send(body);
    // The request asked for `connection: close`, so the end of the connection marks the complete
    // answer.
    EXPECT_TRUE(asking.closedWithin(3000));
    // `received` still starts with the interim reply, hence the search inside it.
    EXPECT_TRUE(asking.received.contains("HTTP/1.1 200 OK")) << asking.received.toStdString();
}

TEST_F(TerminalApiTest, FailedSignInsOfADeviceAreThrottled)
{
    const Linked till = approvedTerminal("Till");
    const Linked other = approvedTerminal("Other");
    // Wrong passwords and unknown users count alike, and answer alike.
    for (int i = 0; i < PosRouter::kFailuresAllowed; ++i) {
        // Odd rounds use a real user with a wrong password, even ones a user that does not exist,
        // such as "ghost0". Both must move the same counter and get the same text, or the answer
        // would tell which names exist.
        const QByteArray body = i % 2 ? R"({"username":"amal","password":"no"})"
                                      : R"({"username":"ghost)" + QByteArray::number(i) + R"(","password":"x"})";
        const RawReply wrong = call("POST", "/api/pos/login", {device(till)}, body);
        EXPECT_EQ(wrong.status, 401);
        EXPECT_EQ(wrong.body, "invalid credentials");
    }
    // The right password is sent now, which shows that the lock is checked first and that knowing
    // the password does not lift it.
    const RawReply locked = call("POST", "/api/pos/login", {device(till)}, R"({"username":"amal","password":"s3cret"})");
    EXPECT_EQ(locked.status, 429);
    EXPECT_EQ(locked.body, "too many attempts");
    // Another device is not held back.
    EXPECT_FALSE(login(other).isEmpty());
    // One second past the lockout on the hand-driven clock, and the same password is accepted.
    m_now = m_now.addMs(PosRouter::kLockoutMs + 1000);
    EXPECT_FALSE(login(till).isEmpty());
    EXPECT_EQ(call("POST", "/api/pos/login", {device(other)}, R"({"username":"nobody","password":"x"})").body,
              "invalid credentials");
}

// Wrong passwords over the network make the user name wait on the network only: the
// wait is answered as a wait (429 with its seconds), a right password sent meanwhile by
// another device is not counted against that device, and the primary's own screen
// never waits for them.
TEST_F(TerminalApiTest, WrongPasswordsFromOneTabletLockOutNoOneElse)
{
    // Two clocks matter here: the wait on a user name runs on this steady one, while the lock on a
    // device follows `m_now`. Moving one leaves the other standing.
    UserHelper& users = *service().userHelper;
    const auto steadyClock = users.clock;
    qint64 steadyMs = 1000;
    users.clock = [&] { return steadyMs; };
    const Linked tabletA = approvedTerminal("Tablet A");
    const Linked tabletB = approvedTerminal("Tablet B");
    for (int i = 0; i < PosRouter::kFailuresAllowed; ++i)
        EXPECT_EQ(call("POST", "/api/pos/login", {device(tabletA)}, R"({"username":"amal","password":"no"})").status, 401);
    const RawReply lockedA = call("POST", "/api/pos/login", {device(tabletA)}, R"({"username":"amal","password":"s3cret"})");
    EXPECT_EQ(lockedA.status, 429);
    // The header counts in seconds while the constant is in milliseconds. This value is the
    // device's own lock, much longer than the wait on the name that the other tablet meets.
    EXPECT_EQ(lockedA.headers.value("retry-after"), QByteArray::number(PosRouter::kLockoutMs / 1000));

    // B's right password during the user's wait: a wait, however often it is sent.
    for (int i = 0; i < PosRouter::kFailuresAllowed + 2; ++i) {
        const RawReply waitB = call("POST", "/api/pos/login", {device(tabletB)}, R"({"username":"amal","password":"s3cret"})");
        EXPECT_EQ(waitB.status, 429);
        EXPECT_EQ(waitB.body, "too many attempts");
        EXPECT_EQ(waitB.headers.value("retry-after"), "1");
    }
    // The owner at the primary's own screen is not held back at all.
    EXPECT_EQ(users.retryDelay(QStringLiteral("amal")).count(), 0);
    EXPECT_TRUE(users.authenticateUser(QStringLiteral("amal"), QStringLiteral("s3cret")));
    // Just over the one second that the header promised.
    steadyMs += 1001;
    EXPECT_FALSE(login(tabletB).isEmpty());
    // A's own lock stands: its wrong passwords were its own.
    EXPECT_EQ(call("POST", "/api/pos/login", {device(tabletA)}, R"({"username":"amal","password":"s3cret"})").status, 429);
    // The clock above refers to a local variable, so the former one is put back before that
    // variable goes away.
    users.clock = steadyClock;
}

// Passwords are checked beside the UI thread, two at once: while the checks are held,
// the primary answers other peers; then each tablet is signed in, its session written on
// the UI thread.
TEST_F(TerminalApiTest, PasswordsAreCheckedBesideTheUiThreadAFewAtATime)
{
    const User seeder{.roles = roles::allRoles()};
    for (const QString& name : {QStringLiteral("huda"), QStringLiteral("sami")})
        ASSERT_TRUE(service().userHelper->createUser(
            seeder, User{.name = name, .username = name, .roles = {QStringLiteral("sell")},
                         .password = hashPassword(name, PasswordHashLimits::minimum())}));
    // Four names on four tablets: since tries are judged in turn for each device and each name,
    // sharing either would hold the checks back and hide how many can run at once.
    const QList<std::pair<QByteArray, QByteArray>> users = {{"amal", "s3cret"}, {"omar", "pw-omar"}, {"huda", "huda"}, {"sami", "sami"}};
    std::vector<Linked> tablets;
    for (int i = 0; i < users.size(); ++i) tablets.push_back(approvedTerminal("Tablet " + QByteArray::number(i)));

    QThread* const ui = QThread::currentThread();
    std::atomic<int> checking{0}, mostAtOnce{0}, onUiThread{0}, checked{0};
    std::atomic<bool> release{false};
    // Replaces the check by one that counts and waits before it gives the real verdict, so that
    // the test decides how long the checks stay busy.
    router().passwordMatches = [&](const std::optional<User>& user, const QString& typed) {
        const int now = ++checking;
        // Raises the highest count seen without a lock. If another thread changed it first, the
        // exchange fails and reloads `seen`, and the loop tries again until the stored value is at
        // least `now`.
        for (int seen = mostAtOnce; now > seen && !mostAtOnce.compare_exchange_weak(seen, now);) {}
        if (QThread::currentThread() == ui) ++onUiThread;
        // Ends after 5 seconds at the latest, so a test that fails to release it does not hang.
        // The peers wait 10 seconds for their answers, which leaves room for that.
        for (int i = 0; i < 1000 && !release; ++i) QThread::msleep(5);
        --checking;
        ++checked;
        return UserHelper::passwordMatches(user, typed);
    };
    std::vector<RawReply> signIns(users.size());
    std::atomic<int> answeredWhileHeld{0};
    QList<std::function<void()>> peers;
    for (int i = 0; i < users.size(); ++i)
        peers << [&, i] {
            const QByteArray body = R"({"username":")" + users[i].first + R"(","password":")" + users[i].second + R"("})";
            signIns[i] = rawExchangeHere(port(), request("POST", "/api/pos/login", {device(tablets[i])}, body), 10000);
        };
    peers << [&] {
        // Waits up to 2 seconds until two checks are really running, as answers given before that
        // would prove nothing.
        for (int i = 0; i < 400 && mostAtOnce < 2; ++i) QThread::msleep(5);
        for (int k = 0; k < 3; ++k) answeredWhileHeld += rawExchangeHere(port(), request("GET", "/api/health")).status == 200;
        answeredWhileHeld += rawExchangeHere(port(), request("GET", "/api/pos/users", {device(tablets[0])})).status == 200;
        // If a check has already finished, the four answers were not all given while the checks
        // were held, and -1 makes the comparison fail.
        if (checked > 0) answeredWhileHeld = -1;
        release = true;
    };
    // The peers block on their sockets, so they run on other threads while this one goes on
    // serving them.
    runBeside(peers);
    // Three health answers and one list of users.
    EXPECT_EQ(answeredWhileHeld.load(), 4);
    // Equality checks both directions: the threads are used to the full, and no check beyond their
    // number starts.
    EXPECT_EQ(mostAtOnce.load(), server().limits.checkThreads);
    EXPECT_EQ(onUiThread.load(), 0);
    for (const RawReply& reply : signIns) {
        EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
        EXPECT_EQ(json(reply)["sessionToken"].get<std::string>().size(), 32u);
    }
    // One session for each tablet, so none of the sign-ins made side by side was lost when it was
    // recorded.
    EXPECT_EQ(router().sessionCount(), 4);
}

// Tries sent together are judged one after another for each device and each user name,
// so that none slips past the throttles: seven wrong passwords at once from one tablet
// are five failures and two waits; seven tablets' wrong passwords for one name at once
// make the name wait after the fifth, and lock none of them out.
TEST_F(TerminalApiTest, SignInsSentTogetherAreThrottledAsIfOneByOne)
{
    UserHelper& users = *service().userHelper;
    const auto steadyClock = users.clock;
    qint64 steadyMs = 1000;
    // The clock stands still during the tries, so the wait on a name cannot run out halfway on a
    // slow machine.
    users.clock = [&] { return steadyMs; };
    const Linked till = approvedTerminal("Till");
    std::vector<Linked> tablets;
    for (int i = 0; i < 7; ++i) tablets.push_back(approvedTerminal("Tablet " + QByteArray::number(i)));
    // The first check takes a while, so that the others come in meanwhile.
    std::atomic<int> checks{0};
    router().passwordMatches = [&](const std::optional<User>& user, const QString& typed) {
        // Only the first check is slow. The 200 ms give the other six requests time to arrive
        // while it is undecided, which is when a throttle that looks only at finished failures
        // would let them through.
        if (checks++ == 0) QThread::msleep(200);
        return UserHelper::passwordMatches(user, typed);
    };
    // Sends seven requests from seven threads. Which one comes first is not fixed, so the statuses
    // are sorted and only their numbers are compared. Each thread writes to its own element of the
    // vector.
    const auto together = [&](const std::function<QByteArray(int)>& requestOf) {
        std::vector<int> statuses(7);
        QList<std::function<void()>> peers;
        for (int i = 0; i < 7; ++i) peers << [&, i] { statuses[i] = rawExchangeHere(port(), requestOf(i), 10000).status; };
        runBeside(peers);
        std::sort(statuses.begin(), statuses.end());
        return statuses;
    };
    const std::vector<int> fiveThenWaits = {401, 401, 401, 401, 401, 429, 429};
    EXPECT_EQ(together([&](int i) {
                  return request("POST", "/api/pos/login", {device(till)},
                                 R"({"username":"omar","password":"wrong)" + QByteArray::number(i) + R"("})");
              }),
              fiveThenWaits);
    // Makes the first check of the next group the slow one again.
    checks = 0;
    // Here the name is the shared part: each tablet fails once at most, so the two 429 answers
    // come from the wait on the name and not from a lock on a device.
    EXPECT_EQ(together([&](int i) {
                  return request("POST", "/api/pos/login", {device(tablets[static_cast<std::size_t>(i)])},
                                 R"({"username":"amal","password":"wrong"})");
              }),
              fiveThenWaits);
    steadyMs += 1001;
    // Once the second has passed, each tablet gets in at its first try, which a locked device
    // would not.
    for (const Linked& tablet : tablets) EXPECT_FALSE(login(tablet).isEmpty());
    // This device collected its five failures in the first group. Its lock follows `m_now`, which
    // has not moved, so the steady clock does not free it.
    EXPECT_EQ(call("POST", "/api/pos/login", {device(till)}, R"({"username":"amal","password":"s3cret"})").status, 429);
    users.clock = steadyClock;
}

// A body is due soon after its head: a small one within moments, a larger one at the
// least rate; a peer sending a byte now and then is cut, unanswered.
TEST_F(TerminalApiTest, ABodyIsDueSoonAfterItsHeadHoweverItTrickles)
{
    // The server is stopped while its limits are changed and started again with the new ones.
    server().stop();
    server().limits.bodyTime = std::chrono::milliseconds(300);
    server().limits.bodyBytesPerSecond = 1000;
    server().start();
    const QByteArray small = R"({"nickname":"Till"})";
    // This body has 1,978 bytes, about two seconds' worth at 1000 bytes per second, so it may take
    // longer than the 300 ms that bound a small one.
    const QByteArray large = R"({"nickname":"Bar","note":")" + QByteArray(1950, 'x') + R"("})";
    struct Case {
        const char* what;
        QByteArray body;
        int pieces;
        int pauseMs;
        bool answered;
    };
    // The pauses decide the cases. Three pieces take 2 * 20 = 40 ms, well within 300. Nineteen
    // single bytes would take 18 * 100 = 1800 ms and are cut. The large body takes 3 * 200 = 600
    // ms, more than 300, but stays ahead of its rate.
    const Case cases[] = {
        {"small, whole", small, 1, 0, true},
        {"small, in three pieces", small, 3, 20, true},
        {"small, a byte now and then", small, static_cast<int>(small.size()), 100, false},
        {"large, in four pieces at its rate", large, 4, 200, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawConnection peer(port());
        peer.send("POST /api/pos/link HTTP/1.1\r\nhost: x\r\nconnection: close\r\ncontent-type: application/json\r\n"
                  "content-length: " + QByteArray::number(c.body.size()) + "\r\n\r\n");
        // Rounded up, so that the pieces cover the body: 19 bytes in three pieces go as 7, 7 and
        // 5.
        const qsizetype piece = (c.body.size() + c.pieces - 1) / c.pieces;
        bool cut = false;
        for (qsizetype at = 0; at < c.body.size() && !cut; at += piece) {
            // The wait is both the pause between two pieces and the check whether the server has
            // hung up. After a cut nothing more is sent.
            if (at > 0) cut = peer.closedWithin(c.pauseMs);
            if (!cut) peer.send(c.body.mid(at, piece));
        }
        EXPECT_TRUE(cut || peer.closedWithin(3000));
        EXPECT_EQ(peer.received.startsWith("HTTP/1.1 200"), c.answered) << peer.received.toStdString();
        if (!c.answered) {
            // The cut comes without an error status; the peer sees only the end of the connection.
            EXPECT_TRUE(peer.received.isEmpty()) << peer.received.toStdString();
        }
    }
}

TEST_F(TerminalApiTest, SessionsExpireAndADeviceKeepsTwentyAtMost)
{
    const Linked till = approvedTerminal("Till");
    std::vector<QString> sessions;
    // One sign-in more than a device may keep. The second between them gives each session a
    // different age, so it is clear which one is the oldest and has to go.
    for (int i = 0; i < PosRouter::kMaxSessionsPerDevice + 1; ++i) {
        sessions.push_back(login(till));
        m_now = m_now.addMs(1000);
    }
    EXPECT_EQ(router().sessionCount(), PosRouter::kMaxSessionsPerDevice);
    // The session pushed out is unknown from then on, not expired, and the answer says so.
    EXPECT_EQ(call("GET", "/api/pos/config", {device(till), session(sessions.front())}).body, "invalid user session");
    EXPECT_EQ(call("GET", "/api/pos/config", {device(till), session(sessions.back())}).status, 200);

    // The newest session is now its full life and one second old.
    m_now = m_now.addMs(PosRouter::kSessionLifeMs);
    // The first use after the end says that the session expired and also removes it, which is why
    // the same token is merely invalid the next time.
    EXPECT_EQ(call("GET", "/api/pos/config", {device(till), session(sessions.back())}).body, "session expired");
    EXPECT_EQ(call("GET", "/api/pos/config", {device(till), session(sessions.back())}).body, "invalid user session");
    // Expired ones are swept, not kept for ever.
    login(till);
    // The new sign-in clears out the other expired sessions too, although nobody used them again,
    // and leaves only itself.
    EXPECT_EQ(router().sessionCount(), 1);
}

TEST_F(TerminalApiTest, PendingLinksAreFewAndExpire)
{
    std::vector<Linked> pending;
    for (int i = 0; i < PosLinkApprovals::kMaxPending; ++i) pending.push_back(link("Tablet " + QByteArray::number(i)));
    // Kept to show that the refused link below leaves no row behind.
    const auto terminalsBefore = digestTables(db()).at(QStringLiteral("pos_terminals"));
    const RawReply full = call("POST", "/api/pos/link", {}, R"({"nickname":"One more"})");
    EXPECT_EQ(full.status, 429);
    EXPECT_EQ(full.body, "too many pending links");
    EXPECT_EQ(digestTables(db()).at(QStringLiteral("pos_terminals")), terminalsBefore);

    // The pending links run out by time alone; nobody has answered them.
    m_now = m_now.addMs(PosLinkApprovals::kPendingLifeMs + 1000);
    // A link that ran out answers like a revoked one, so a terminal has a single case to handle:
    // link again.
    EXPECT_EQ(call("GET", "/api/pos/link-status", {device(pending.front())}).body, "invalid or revoked device token");
    const Linked fresh = link("After");
    EXPECT_FALSE(fresh.token.isEmpty());
    // The expired links no longer count towards the limit and are gone from the list, so the new
    // one stands alone.
    EXPECT_EQ(PosLinkApprovals(db()).pendingIds(), std::vector<QString>{fresh.terminalId});
    // A rejected link is revoked; an answered one cannot be answered again.
    ASSERT_TRUE(PosLinkApprovals(db()).reject(manager, fresh.terminalId));
    EXPECT_EQ(call("GET", "/api/pos/link-status", {device(fresh)}).status, 401);
    // Once answered, a link is no longer pending, so approving it after the rejection finds no
    // record and cannot bring it back.
    EXPECT_EQ(PosLinkApprovals(db()).approve(manager, fresh.terminalId).refusals(), (Refusals{{RefusalCode::RecordMissing, {}}}));
}

TEST_F(TerminalApiTest, AFailingRouteAnswersItsNameAndLogsNoSecret)
{
    const Linked till = approvedTerminal("Till");
    const QString token = login(till);
    // Taking the table away makes the route's query fail inside the server, and the rename right
    // after the request restores it.
    db().execute(QStringLiteral("ALTER TABLE units RENAME TO units_away"));
    const RawReply failed = call("GET", "/api/pos/units", {device(till), session(token)});
    db().execute(QStringLiteral("ALTER TABLE units_away RENAME TO units"));
    EXPECT_EQ(failed.status, 500);
    // The caller learns which route failed but nothing of the database error; the detail goes to
    // the log.
    EXPECT_EQ(failed.body, "pos.units: internal error");
    QFile log(server().logFile);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray logged = log.readAll();
    EXPECT_TRUE(logged.contains("[pos-router] units failed: ")) << logged.toStdString();
    // The log may be read by others, so neither the device token nor the session token of the
    // failed request may appear in it.
    EXPECT_FALSE(logged.contains(till.token.toUtf8()));
    EXPECT_FALSE(logged.contains(token.toUtf8()));
}

TEST_F(TerminalApiTest, SlowHeadsIdlePeersAndSurplusConnectionsAreClosed)
{
    // The limits are cut to fractions of a second, so that each kind of closing can be watched
    // quickly.
    server().stop();
    server().limits.headTime = std::chrono::milliseconds(300);
    server().limits.idleTime = std::chrono::milliseconds(600);
    server().limits.maxConnections = 3;
    server().start();

    RawConnection slow(port());
    // The blank line that ends a head is left out on purpose, so the time for the head runs out
    // and the connection ends without a reply.
    slow.send("GET /api/health HTTP/1.1\r\nhost: x\r\n");
    EXPECT_TRUE(slow.closedWithin(3000));
    EXPECT_TRUE(slow.received.isEmpty());

    RawConnection idle(port());
    EXPECT_TRUE(idle.closedWithin(3000));

    // A kept-alive connection serves several requests, then closes when idle.
    RawConnection kept(port());
    // Both requests go out in one write. The second has to be kept while the first is answered,
    // and the connection then stays open until the idle time ends it.
    kept.send("GET /api/health HTTP/1.1\r\n\r\nGET /api/health HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(kept.closedWithin(3000));
    EXPECT_EQ(kept.received.count("HTTP/1.1 200 OK"), 2);

    std::vector<std::unique_ptr<RawConnection>> held;
    // Three connections use up the limit of 3, so the next one is surplus.
    for (int i = 0; i < 3; ++i) held.push_back(std::make_unique<RawConnection>(port()));
    RawConnection surplus(port());
    EXPECT_TRUE(surplus.closedWithin(500));
    held.clear();
    // Closing the held connections gives their slots back, and requests are answered again.
    EXPECT_EQ(call("GET", "/api/health").status, 200);
}

// Idle and trickling connections from one address hold only that address's share, and a
// full server first closes a slot that only waits for a head: another peer's probes and
// sign-ins are answered throughout.
TEST_F(TerminalApiTest, OnePeerCannotTakeEveryConnection)
{
    server().stop();
    // Twice the share of one address, so two greedy peers can fill the server together but neither
    // of them alone.
    server().limits.maxConnections = 8;
    server().limits.maxPerAddress = 4;
    server().start();
    const Linked till = approvedTerminal("Till");
    const auto otherPeerServed = [&] {
        // The last argument chooses the address the peer connects from: 2 for this one, 3 for the
        // idle peer and 4 for the trickling one. Each of them is therefore counted apart.
        const RawReply health = rawExchange(port(), "GET /api/health HTTP/1.1\r\nconnection: close\r\n\r\n", 3000, false, 2);
        const QByteArray body = R"({"username":"amal","password":"s3cret"})";
        const RawReply signIn = rawExchange(port(),
                                            "POST /api/pos/login HTTP/1.1\r\nconnection: close\r\n" + device(till) +
                                                "\r\ncontent-type: application/json\r\ncontent-length: " +
                                                QByteArray::number(body.size()) + "\r\n\r\n" + body,
                                            3000, false, 2);
        return health.status == 200 && signIn.status == 200;
    };

    // Twelve idle connections from one address: it keeps four, its oldest give way.
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 12; ++i) idle.push_back(std::make_unique<RawConnection>(port(), 3));
    EXPECT_TRUE(otherPeerServed());
    int closed = 0;
    for (auto& connection : idle) closed += connection->closedWithin(50) ? 1 : 0;
    // 12 opened less the 4 that an address may keep makes 8 closed.
    EXPECT_EQ(closed, 8);
    // Slowloris from another address: a header line at a time, still its share only.
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 12; ++i) {
        slow.push_back(std::make_unique<RawConnection>(port(), 4));
        // The head is begun but not ended, so these connections look busy while they only wait for
        // the rest of a head.
        slow.back()->send("GET /api/health HTTP/1.1\r\n");
    }
    for (int line = 0; line < 3; ++line) {
        // Fresh bytes on each connection must not protect its slot, or trickling would be a way to
        // keep it.
        for (auto& connection : slow) connection->send("x-slow: " + QByteArray::number(line) + "\r\n");
        // The server is full (4 + 4): a newcomer takes the slot that waited longest.
        EXPECT_TRUE(otherPeerServed()) << line;
    }
    EXPECT_LE(server().openConnections(), 8);
}

TEST_F(TerminalApiTest, SeededHostileBytesGetValidStatusesAndLeaveTheFileSound)
{
    // Many mutated requests promise more than they send. Short limits end such a round quickly, so
    // 200 of them stay affordable.
    server().stop();
    server().limits.headTime = std::chrono::milliseconds(200);
    server().limits.idleTime = std::chrono::milliseconds(300);
    server().limits.bodyTime = std::chrono::milliseconds(300);
    server().limits.bodyBytesPerSecond = 1024 * 1024;
    server().start();
    const Linked till = approvedTerminal("Till");
    const QString token = login(till);
    // Correct requests to start from, with valid tokens and exact lengths, so that a light
    // mutation still gets deep into the routes and does not fail at the first check.
    const QList<QByteArray> seeds = {
        "GET /api/health HTTP/1.1\r\n\r\n",
        "GET /api/pos/items HTTP/1.1\r\n" + device(till) + "\r\n" + session(token) + "\r\n\r\n",
        "POST /api/pos/login HTTP/1.1\r\n" + device(till) +
            "\r\ncontent-type: application/json\r\ncontent-length: 39\r\n\r\n{\"username\":\"amal\",\"password\":\"s3cret\"}",
        "POST /api/pos/link HTTP/1.1\r\ncontent-type: application/json\r\ncontent-length: 19\r\n\r\n{\"nickname\":\"Fuzz\"}",
        "POST /api/pos/logout HTTP/1.1\r\n" + device(till) + "\r\n" + session(token) + "\r\n\r\n",
    };
    // 0 means that the connection ended without a status, which is allowed. 500 is missing from
    // the set, so an internal error caused by the bytes fails the round.
    const QSet<int> valid = {0, 200, 204, 400, 401, 403, 404, 411, 413, 415, 429, 431};
    // A fixed seed, so the round number in a failure message leads back to the same mutations.
    QRandomGenerator random(4242);
    int linked = 0;
    for (int round = 0; round < 200; ++round) {
        QByteArray raw = seeds[random.bounded(seeds.size())];
        const int mutations = 1 + random.bounded(4);
        for (int m = 0; m < mutations; ++m) {
            // The position may also lie one past the last byte, which allows adding at the end and
            // still works when an earlier mutation left nothing. Changing a byte in place
            // therefore checks the bound first.
            const int at = random.bounded(raw.size() + 1);
            switch (random.bounded(5)) {
            case 0: if (at < raw.size()) raw[at] = static_cast<char>(random.bounded(256)); break;
            case 1: raw.truncate(at); break;
            case 2: raw.insert(at, QByteArray(1 + random.bounded(8), static_cast<char>(random.bounded(256)))); break;
            case 3: raw.insert(at, "\r\n"); break;
            // Adds a length below 1 MiB at a random place. It may contradict the one already
            // there, or land inside the body where it means nothing.
            default: raw.insert(at, "content-length: " + QByteArray::number(random.bounded(1u << 20)) + "\r\n"); break;
            }
        }
        const RawReply reply = rawExchange(port(), raw, 1500);
        EXPECT_TRUE(valid.contains(reply.status)) << "round " << round << ": " << reply.status << " "
                                                  << reply.body.toStdString();
        // A mutated link request can still be a good one and then adds a terminal, so the
        // successes are counted.
        if (reply.status == 200 && reply.body.contains("\"terminalId\"")) ++linked;
    }
    EXPECT_EQ(call("GET", "/api/health").status, 200);
    // The 1 is the till from the start. A row without a matching answer, or an answer without its
    // row, breaks the sum.
    EXPECT_EQ(db().queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM pos_terminals"))->at("n"), 1 + linked);
    EXPECT_EQ(db().queryOne(QStringLiteral("PRAGMA integrity_check"))->at("integrity_check"), "ok");
}

TEST(LanHttpServerTest, HandlersRunOnTheUiThreadOneAtATimeWhilePeersSendAtOnce)
{
    std::atomic<bool> inside{false};
    // Plain integers are enough as long as the handler stays on one thread, and they are read only
    // after the peers are done.
    int overlaps = 0, offThread = 0, served = 0;
    LanHttpServer frame([&](const LanRequest& request) {
        // The exchange sets the flag and returns its old value in one step. Finding it already set
        // means that a second call entered before the first had left.
        if (inside.exchange(true)) ++overlaps;
        if (QThread::currentThread() != QCoreApplication::instance()->thread()) ++offThread;
        ++served;
        inside = false;
        return LanReply::text(200, QString::fromUtf8(request.body));
    });
    frame.listen(QHostAddress(QHostAddress::LocalHost), 0);
    std::atomic<int> echoed{0};
    QList<std::function<void()>> peers;
    for (int peer = 0; peer < 8; ++peer)
        peers.push_back([&, peer] {
            for (int k = 0; k < 10; ++k) {
                // The body is different for each request, for example 307 for peer 3 in round 7,
                // so a reply handed to the wrong peer is noticed.
                const QByteArray body = QByteArray::number(peer * 100 + k);
                const RawReply reply = rawExchangeHere(frame.port(), "POST /x HTTP/1.1\r\ncontent-length: " +
                                                                         QByteArray::number(body.size()) + "\r\n\r\n" + body);
                if (reply.status == 200 && reply.body == body) ++echoed;
            }
        });
    runBeside(peers);
    EXPECT_EQ(echoed.load(), 80);
    EXPECT_EQ(served, 80);
    EXPECT_EQ(overlaps, 0);
    EXPECT_EQ(offThread, 0);
    const quint16 was = frame.port();
    frame.close();
    // Closed: nothing listens any more.
    EXPECT_EQ(rawExchange(was, "GET / HTTP/1.1\r\n\r\n", 500).status, 0);
}

// A reply made off the UI thread is made on the reader thread and holds nothing else:
// while it takes its time, other requests are handled on the UI thread and answered.
TEST(LanHttpServerTest, ARepliesMadeOffTheUiThreadHoldNoOtherRequest)
{
    std::atomic<bool> release{false};
    // Starts as true, so the check at the end also fails if the slow reply was never made.
    std::atomic<bool> onUiThread{true};
    LanHttpServer frame([&](const LanRequest& request) {
        if (request.path != QLatin1String("/slow")) return LanReply::text(200, QStringLiteral("quick"));
        // The handler returns at once with a function instead of a finished reply. The function is
        // run later, off the UI thread, and its result is what the peer receives.
        return LanReply{.offThread = [&] {
            onUiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return LanReply::text(200, QStringLiteral("slow"));
        }};
    });
    frame.listen(QHostAddress(QHostAddress::LocalHost), 0);
    RawReply slow;
    int quickAnswered = 0;
    runBeside({[&] { slow = rawExchangeHere(frame.port(), "GET /slow HTTP/1.1\r\n\r\n", 10000); },
               [&] {
                   // Gives the slow request time to arrive and to sit in its wait before the quick
                   // ones are sent.
                   std::this_thread::sleep_for(std::chrono::milliseconds(100));
                   for (int i = 0; i < 5; ++i)
                       quickAnswered += rawExchangeHere(frame.port(), "GET /quick HTTP/1.1\r\n\r\n", 2000).body == "quick";
                   // Reached even if quick requests timed out, so the slow reply always comes to
                   // its end and the count below reports the problem instead of a hang.
                   release = true;
               }});
    EXPECT_EQ(quickAnswered, 5);
    EXPECT_EQ(slow.body, "slow");
    EXPECT_FALSE(onUiThread.load());
}

// Requests that arrive while the UI thread is busy are handed over together, in one
// call, each answered with its own reply, and none before that call returns.
TEST(LanHttpServerTest, RequestsArrivingWhileTheHandlerRunsAreHandedOverTogether)
{
    // Keeps the number of requests in each call, in the order of the calls.
    std::vector<std::size_t> batches;
    std::atomic<bool> firstInside{false};
    std::atomic<int> finished{0};
    LanHttpServer frame(LanHttpServer::BatchHandler([&](const std::vector<LanRequest>& requests) {
        batches.push_back(requests.size());
        if (batches.size() == 1) {
            // Holds the UI thread while the other peers send.
            firstInside = true;
            // Long enough for the other three peers, which start as soon as the flag is set, to
            // have their requests waiting together.
            QThread::msleep(500);
        }
        std::vector<LanReply> replies;
        // The replies stand in the order of the requests, which is how each one finds its peer.
        for (const LanRequest& request : requests) replies.push_back(LanReply::text(200, QString::fromUtf8(request.body)));
        // Counted as the last act before returning, so a peer that has its reply can check that
        // the call for it was over.
        ++finished;
        return replies;
    }));
    frame.listen(QHostAddress(QHostAddress::LocalHost), 0);
    std::atomic<int> echoed{0}, answeredEarly{0};
    QList<std::function<void()>> peers;
    for (int peer = 0; peer < 4; ++peer)
        peers.push_back([&, peer] {
            while (peer > 0 && !firstInside) QThread::msleep(5);
            const QByteArray body = QByteArray::number(peer);
            const RawReply reply = rawExchangeHere(frame.port(), "POST /x HTTP/1.1\r\ncontent-length: " +
                                                                     QByteArray::number(body.size()) + "\r\n\r\n" + body);
            // Peer 0 belongs to the first call and the others to the second, so they must find one
            // and two finished calls; fewer means that a reply went out early.
            if (finished < (peer == 0 ? 1 : 2)) ++answeredEarly;
            if (reply.status == 200 && reply.body == body) ++echoed;
        });
    runBeside(peers);
    EXPECT_EQ(echoed.load(), 4);
    EXPECT_EQ(answeredEarly.load(), 0);
    // The first request alone, then the three that piled up, in a single second call.
    EXPECT_EQ(batches, (std::vector<std::size_t>{1, 3}));
}

// A batch's step (the wait for its commit to reach the disk) runs off the UI thread,
// which serves the next batch meanwhile; that batch's reply still waits for the step, as
// it may have read what the first wrote. A step that fails answers its batch with 500.
TEST(LanHttpServerTest, RepliesGoOutOnlyAfterTheirBatchsStepWhichRunsOffTheUiThread)
{
    QThread* const ui = QThread::currentThread();
    std::atomic<bool> stepOffUi{false}, stepWaiting{false}, released{false}, nextServedMeanwhile{false};
    LanHttpServer frame(LanHttpServer::BatchHandler([&](const std::vector<LanRequest>& requests) -> LanBatchReplies {
        std::vector<LanReply> replies;
        for (const LanRequest& request : requests) replies.push_back(LanReply::text(200, QString::fromUtf8(request.body)));
        // The replies are good and only the step fails, so the 500 at the end has to come from the
        // step.
        if (requests.front().body == "fails") return {replies, [] { return false; }};
        if (requests.front().body != "slow") {
            // True only if this batch is handled after the first one's step began and before it
            // was let go, that is, while it is still waiting.
            nextServedMeanwhile = stepWaiting && !released;
            return replies;
        }
        // The step stands for a slow disk: it reports where it runs and then waits for the
        // release, for 2 seconds at most.
        return {replies, [&] {
                    stepOffUi = QThread::currentThread() != ui;
                    stepWaiting = true;
                    for (int i = 0; i < 400 && !released; ++i) QThread::msleep(5);
                    return true;
                }};
    }));
    frame.listen(QHostAddress(QHostAddress::LocalHost), 0);
    const auto request = [](const QByteArray& body) {
        return "POST /x HTTP/1.1\r\ncontent-length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    };
    const auto post = [&](const QByteArray& body) { return rawExchangeHere(frame.port(), request(body)); };
    std::atomic<int> answeredBeforeRelease{0}, echoed{0};
    runBeside({[&] {
                   const RawReply reply = post("slow");
                   // Read once the reply has arrived. A reply that came before the release did not
                   // wait for the step.
                   if (!released) ++answeredBeforeRelease;
                   if (reply.status == 200 && reply.body == "slow") ++echoed;
               },
               [&] {
                   // Waits for the step to begin, so that this request forms the next batch and
                   // does not join the first.
                   for (int i = 0; i < 1000 && !stepWaiting; ++i) QThread::msleep(2);
                   const RawReply reply = post("next");
                   if (!released) ++answeredBeforeRelease;
                   if (reply.status == 200 && reply.body == "next") ++echoed;
               },
               [&] {
                   for (int i = 0; i < 1000 && !nextServedMeanwhile; ++i) QThread::msleep(2);
                   // The batch has been handled by now. This pause gives a reply sent too early
                   // the time to arrive and be counted.
                   QThread::msleep(100);
                   released = true;
               }});
    EXPECT_TRUE(stepOffUi);
    EXPECT_TRUE(nextServedMeanwhile);
    EXPECT_EQ(answeredBeforeRelease.load(), 0);
    EXPECT_EQ(echoed.load(), 2);

    const RawReply failed = rawExchange(frame.port(), request("fails"));
    EXPECT_EQ(failed.status, 500);
    // The prepared body is thrown away: data that may not have reached the disk must not be
    // confirmed to the peer.
    EXPECT_EQ(failed.body, "internal error");
}

TEST_F(TerminalApiTest, ADevicesLastSeenTimeIsWrittenAtMostOnceAMinute)
{
    const Linked till = approvedTerminal("Till");
    const Linked other = approvedTerminal("Bar");
    const auto lastSeen = [&](const Linked& terminal) {
        return db().queryOne(QStringLiteral("SELECT lastSeenAt FROM pos_terminals WHERE id = ?"), {jText(terminal.terminalId)})
            ->at("lastSeenAt");
    };
    // Clearing the column makes the next write visible, since a value can then only come from a
    // request made afterwards.
    const auto forget = [&] { db().execute(QStringLiteral("UPDATE pos_terminals SET lastSeenAt = NULL")); };
    ASSERT_EQ(call("GET", "/api/pos/users", {device(till)}).status, 200);
    ASSERT_FALSE(lastSeen(till).is_null());

    forget();
    m_now = m_now.addMs(30'000);
    ASSERT_EQ(call("GET", "/api/pos/users", {device(till)}).status, 200);
    // The request was served, yet nothing was written: only 30 seconds have passed since the last
    // write.
    EXPECT_TRUE(lastSeen(till).is_null());
    // Each device has its own minute.
    ASSERT_EQ(call("GET", "/api/pos/users", {device(other)}).status, 200);
    EXPECT_FALSE(lastSeen(other).is_null());

    // Together with the 30 seconds above this makes exactly one interval since the last write, and
    // the limit itself already counts as due.
    m_now = m_now.addMs(PosRouter::kLastSeenEveryMs - 30'000);
    ASSERT_EQ(call("GET", "/api/pos/users", {device(till)}).status, 200);
    EXPECT_FALSE(lastSeen(till).is_null());
}

}  // namespace
}  // namespace korval::test

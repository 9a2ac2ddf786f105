/*
 * Drives the process-wide PrimaryServerService over real HTTP: SetUp points it at this test's
 * database and starts it, and TearDown stops it and puts settings back for the next test. Requests
 * are built as raw bytes, sent to the bound port and returned as a RawReply. A terminal goes
 * through the same steps as a real one: link gives it a token, an approval makes that token
 * usable, and login returns a session token. The device and session helpers turn those tokens into
 * header lines for later calls. The router takes its time from m_now, so a test changes the time
 * by assigning to that member.
 */
#pragma once
// The primary's LAN server on 127.0.0.1 and a free port over a real database file, with
// two users, a clock the tests move, and raw-socket calls.
#include "korval_pos/services/service_fixture.h"

#include "korval_pos/l10n/refusal_text.h"

#include "korval_pos/services/helpers/access/role_rules.h"
#include "korval_pos/services/helpers/access/user_helper.h"
#include "korval_pos/services/helpers/devices/device_helper.h"
#include "korval_pos/services/helpers/devices/pos_link_approvals.h"
#include "korval_pos/services/lan/pos_router.h"
#include "korval_pos/services/lan/primary_server_service.h"
#include "korval_shared/utils/password_hash.h"
#include "lan_raw_client.h"

namespace korval::test {

class LanServerFixture : public ServiceFixture {
protected:
    // The settings are made before start(), and the users are created after it, through the same
    // service the server is bound to.
    void SetUp() override
    {
        ServiceFixture::SetUp();
        openServiceWithDevice();
        server().logFile.clear();
        server().address = QHostAddress(QHostAddress::LocalHost);
        // Port 0 lets the system pick a free port, so the real number is known only after start()
        // and is read through port().
        server().port = 0;
        server().limits = LanHttpLimits{};
        server().deviceSource = [this] { return service().deviceHelper->getDevice(); };
        // No user is signed in on the primary itself, so only sessions opened over the network
        // count.
        server().sessionSource = [] { return std::optional<Session>(); };
        server().describeRefusal = [](const Refusal& refusal) { return refusalText(refusal, RefusalTexts::english()); };
        server().bindDatabaseService(service());
        // The lambda reads m_now on each call, so a new value takes effect on the next request
        // without restarting the server.
        router().clock = [this] { return m_now; };
        server().start();
        // The acting user holds every role, so a missing right cannot be the reason why creating a
        // user fails.
        const User seeder{.roles = roles::allRoles()};
        for (const auto& [username, password] : {std::pair{"amal", "s3cret"}, {"omar", "pw-omar"}}) {
            // Name and username are the same, and sell is the only role. Hashing uses the smallest
            // limits because it is repeated for both users before every test.
            auto user = service().userHelper->createUser(
                seeder, User{.name = QString::fromLatin1(username), .username = QString::fromLatin1(username),
                             .roles = {QStringLiteral("sell")},
                             .password = hashPassword(QString::fromLatin1(password), PasswordHashLimits::minimum())});
            ASSERT_TRUE(user);
        }
    }
    // The server is a singleton and outlives the fixture. It is stopped first, then the sources
    // are cleared, since deviceSource captures this fixture, and the base class closes down last
    // because the server works on its service.
    void TearDown() override
    {
        server().stop();
        server().port = PrimaryServerService::kPort;
        server().address = QHostAddress(QHostAddress::AnyIPv4);
        server().limits = LanHttpLimits{};
        server().deviceSource = nullptr;
        server().sessionSource = nullptr;
        server().describeRefusal = nullptr;
        ServiceFixture::TearDown();
    }

    static PrimaryServerService& server() { return PrimaryServerService::instance(); }
    static PosRouter& router() { return *server().posRouter(); }
    quint16 port() const { return server().boundPort(); }

    // A whole request on a connection that closes after it.
    static QByteArray request(const QByteArray& method, const QByteArray& path, const QList<QByteArray>& headers = {},
                              const QByteArray& body = {})
    {
        QByteArray raw = method + ' ' + path + " HTTP/1.1\r\nhost: 127.0.0.1\r\nconnection: close\r\n";
        // Each entry is a whole header line such as the ones device() and session() return,
        // without its line break.
        for (const QByteArray& h : headers) raw += h + "\r\n";
        // A POST announces its length even when the body is empty, as content-length: 0. Other
        // methods send these two headers only with a body.
        if (!body.isEmpty() || method == "POST")
            raw += "content-type: application/json\r\ncontent-length: " + QByteArray::number(body.size()) + "\r\n";
        return raw + "\r\n" + body;
    }
    RawReply call(const QByteArray& method, const QByteArray& path, const QList<QByteArray>& headers = {},
                  const QByteArray& body = {})
    {
        // In HTTP the reply to a HEAD has no body even if it states a length, so the raw client is
        // told about this method.
        return rawExchange(port(), request(method, path, headers, body), 5000, method == "HEAD");
    }
    // A body that is not valid JSON becomes a null value here instead of an error.
    static Json json(const RawReply& reply) { return parseJson(reply.body.toStdString()).value_or(Json()); }

    struct Linked {
        QString token;
        QString terminalId;
        QString code;
    };
    // The nickname is pasted into the JSON unescaped, so it must not hold quotes or backslashes. A
    // field missing from the reply comes back as an empty string.
    Linked link(const QByteArray& nickname)
    {
        const RawReply reply = call("POST", "/api/pos/link", {}, R"({"nickname":")" + nickname + R"("})");
        EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
        const Json body = json(reply);
        return Linked{qs(body.value("token", "")), qs(body.value("terminalId", "")), qs(body.value("code", ""))};
    }
    const User manager{.id = QStringLiteral("u-set"), .roles = {QStringLiteral("settingsManage")}};
    // The approval goes straight to the database and not over HTTP, so the token in the result can
    // be used for login at once.
    Linked approvedTerminal(const QByteArray& nickname)
    {
        Linked linked = link(nickname);
        EXPECT_TRUE(PosLinkApprovals(db()).approve(manager, linked.terminalId));
        return linked;
    }
    // A refused login gives an empty string and does not fail the test by itself, so callers have
    // to check the token.
    QString login(const Linked& terminal, const QByteArray& username = "amal", const QByteArray& password = "s3cret")
    {
        const RawReply reply = call("POST", "/api/pos/login", {device(terminal)},
                                    R"({"username":")" + username + R"(","password":")" + password + R"("})");
        return reply.status == 200 ? qs(json(reply).value("sessionToken", "")) : QString();
    }
    static QByteArray device(const Linked& terminal) { return "x-pos-device-token: " + terminal.token.toUtf8(); }
    static QByteArray session(const QString& token) { return "x-pos-user-session: " + token.toUtf8(); }

    DateTime m_now = DateTime::now();
};

}  // namespace korval::test

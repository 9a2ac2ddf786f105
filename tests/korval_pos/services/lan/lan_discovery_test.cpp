// The sweep for primaries over real sockets: servers bound to addresses of 127.0.0.0/24
// answer as primaries, as something else, or wrongly; nothing leaves the loopback network.
#include "korval_pos/services/lan/lan_discovery_service.h"
#include "korval_pos/services/lan/lan_http_server.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace korval {
namespace {

LanReply discoveryHealth(const QByteArray& body)
{
    return LanReply::json(body);
}

TEST(LanDiscovery, SweepOfTheLoopbackNetworkFindsThePrimariesOnly)
{
    struct Host {
        const char* address;
        QByteArray health;
    };
    // Only the first two may be found. The nulls in the second are allowed, while the type waiter,
    // a number as companyName and a body that is not JSON each rule a host out.
    const Host hosts[] = {
        {"127.0.0.2", R"({"status":"ok","deviceType":"primary","companyName":"Nile Traders","shopName":"Main","taxNo":"300","deviceId":"d2"})"},
        {"127.0.0.3", R"({"status":"ok","deviceType":"primary","companyName":null,"shopName":"Branch","taxNo":null,"deviceId":"d3"})"},
        {"127.0.0.4", R"({"status":"ok","deviceType":"waiter"})"},
        {"127.0.0.5", R"({"status":"ok","deviceType":"primary","companyName":7})"},
        {"127.0.0.6", "<html>a router</html>"},
    };
    std::vector<std::unique_ptr<LanHttpServer>> servers;
    quint16 port = 0;
    for (const Host& host : hosts) {
        const QByteArray body = host.health;
        auto server = std::make_unique<LanHttpServer>([body](const LanRequest& request) {
            return request.path == QLatin1String("/api/health") ? discoveryHealth(body) : LanReply::text(404, QStringLiteral("no"));
        });
        // The first server listens on port 0 and gets a free port from the system; the later ones
        // bind that same port on their own addresses, because a scan takes one port for all hosts.
        server->listen(QHostAddress(QString::fromLatin1(host.address)), port);
        port = server->port();
        servers.push_back(std::move(server));
    }

    LanDiscoveryService discovery;
    const QStringList sweep = LanDiscoveryService::sweepAddresses(QStringLiteral("127.0.0.1"));
    ASSERT_EQ(sweep.size(), 253);
    std::vector<DiscoveredPrimary> found;
    bool finished = false;
    discovery.scan(sweep, port, [&](const DiscoveredPrimary& p) { found.push_back(p); }, [&] { finished = true; });
    EXPECT_TRUE(discovery.scanning());
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 20000));
    EXPECT_FALSE(discovery.scanning());
    // Replies may arrive in any order, so the results are sorted before they are compared by
    // position; comparing the hosts as text is enough for last parts of one digit.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.host < b.host; });
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].host, "127.0.0.2");
    EXPECT_EQ(found[0].port, port);
    EXPECT_EQ(found[0].displayLabelWith(QStringLiteral(" — Tax 300")), "Nile Traders — Tax 300");
    EXPECT_EQ(found[1].host, "127.0.0.3");
    // With a null company the label falls back to the shop name, and with a null tax number the
    // suffix passed in is left out.
    EXPECT_EQ(found[1].displayLabelWith(QStringLiteral(" — Tax ")), "Branch");

    // A typed address is probed alone; junk in the text never becomes a request.
    std::vector<std::pair<QString, bool>> typed = {
        {QStringLiteral("127.0.0.2"), true}, {QStringLiteral("127.0.0.4"), false}, {QStringLiteral("127.0.0.9"), false},
        {QStringLiteral("127.0.0.2/x?y"), false}, {QStringLiteral(" 127.0.0.2"), false}, {QString(), false}};
    for (const auto& [address, primary] : typed) {
        // The outer optional tells whether the callback has run, the inner one whether it brought
        // a primary, so a negative answer is not mistaken for one still awaited.
        std::optional<std::optional<DiscoveredPrimary>> answer;
        discovery.probeOne(address, port, [&](std::optional<DiscoveredPrimary> p) { answer = std::move(p); });
        ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 5000)) << address.toStdString();
        EXPECT_EQ(answer->has_value(), primary) << address.toStdString();
    }

    // A cancelled sweep hands nothing over.
    found.clear();
    // The first sweep left this true, so it is reset before it can show that a cancelled sweep
    // does not report its end either.
    finished = false;
    discovery.scan(sweep, port, [&](const DiscoveredPrimary& p) { found.push_back(p); }, [&] { finished = true; });
    discovery.cancel();
    // The wait turns the event loop, giving a late callback the chance to run and be noticed.
    QTest::qWait(1500);
    EXPECT_TRUE(found.empty());
    EXPECT_FALSE(finished);
}

// Each probe is accepted but never answered, so it keeps its place until its time runs out. The
// accepted count therefore shows the limit early on, and all 80 hosts once the sweep has ended.
TEST(LanDiscovery, ASweepKeepsAtMostItsShareOfProbesOpenAtOnce)
{
    // Listening on every address takes the probes of any 127.0.0.x; it never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::AnyIPv4, 0));
    int accepted = 0;
    QObject::connect(&silent, &QTcpServer::newConnection, &silent, [&] {
        // One signal can stand for several waiting connections, so the queue is emptied each time;
        // otherwise the count could fall short.
        while (QTcpSocket* socket = silent.nextPendingConnection()) {
            ++accepted;
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    LanDiscoveryService discovery;
    // Must stay well above the 600 ms wait below: once the first probes expire, the next ones
    // connect and the count passes the limit.
    discovery.probeTimeoutMs = 1500;
    QStringList hosts;
    for (int n = 1; n <= 80; ++n) hosts << QStringLiteral("127.0.0.%1").arg(n);
    bool finished = false;
    int found = 0;
    discovery.scan(hosts, silent.serverPort(), [&](const DiscoveredPrimary&) { ++found; }, [&] { finished = true; });
    QTest::qWait(600);  // well inside the first probes' time
    EXPECT_EQ(accepted, LanDiscoveryService::kProbesAtOnce);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 20000));
    EXPECT_EQ(accepted, 80);
    EXPECT_EQ(found, 0);
}

TEST(LanDiscovery, SweepAddressesAndLabels)
{
    const QStringList around = LanDiscoveryService::sweepAddresses(QStringLiteral("192.168.1.37"));
    EXPECT_EQ(around.size(), 253);
    EXPECT_EQ(around.front(), "192.168.1.1");
    EXPECT_EQ(around.back(), "192.168.1.254");
    EXPECT_FALSE(around.contains(QStringLiteral("192.168.1.37")));
    // The last part x matches no number from 1 to 254, so nothing is taken out and all 254 remain;
    // an IPv6 address gives no sweep at all.
    EXPECT_EQ(LanDiscoveryService::sweepAddresses(QStringLiteral("10.0.0.x")).size(), 254);
    EXPECT_TRUE(LanDiscoveryService::sweepAddresses(QStringLiteral("fe80::1")).isEmpty());

    // An empty sweep still ends, from the event loop.
    LanDiscoveryService discovery;
    bool finished = false;
    discovery.scan({}, 4242, [](const DiscoveredPrimary&) {}, [&] { finished = true; });
    // The end must not be reported from inside scan itself, so a caller can finish its own setup
    // after the call returns.
    EXPECT_FALSE(finished);
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished; }, 1000));

    const DiscoveredPrimary bare{.host = QStringLiteral("10.0.0.7")};
    EXPECT_EQ(bare.displayLabelWith(QStringLiteral(" — Tax 1")), "10.0.0.7");
    // A company name that is given but empty still goes before the shop name, so the label is
    // empty and not S; the empty tax number adds no suffix.
    const DiscoveredPrimary emptyCompany{.host = QStringLiteral("h"), .companyName = QString(), .shopName = QStringLiteral("S"),
                                         .taxNo = QString()};
    EXPECT_EQ(emptyCompany.displayLabelWith(QStringLiteral(" — Tax ")), "");
    const DiscoveredPrimary taxed{.host = QStringLiteral("h"), .companyName = QStringLiteral("C"), .taxNo = QStringLiteral("9")};
    // Without a suffix the tax number 9 is left out, although it is set.
    EXPECT_EQ(taxed.displayLabelWith(std::nullopt), "C");
    EXPECT_EQ(taxed.displayLabelWith(QStringLiteral(" — ضريبي 9")), "C — ضريبي 9");
}

}  // namespace
}  // namespace korval

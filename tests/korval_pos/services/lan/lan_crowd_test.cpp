// Crowds at the primary's LAN server over loopback: replies no one reads, a newcomer's
// first moments, requests waiting their turn, password checks shared between devices,
// and sign-ins queued past their bound.
#include "lan_server_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace korval::test {
namespace {

QByteArray crowdGet(const QByteArray& path, bool close = true)
{
    return "GET " + path + " HTTP/1.1\r\nhost: x\r\n" + (close ? "connection: close\r\n" : "") + "\r\n";
}

// Turns this thread's event loop until `done` or ten seconds have passed.
bool crowdTurnUntil(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// On another thread, until `done` (read on the UI thread, which turns meanwhile) or ten
// seconds have passed.
bool crowdWaitOnUi(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        bool now = false;
        QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { now = done(); }, Qt::BlockingQueuedConnection);
        if (now || timer.elapsed() >= 10000) return now;
        QThread::msleep(5);
    }
}

// A reply its peer stops reading is cut after a moment without progress, whatever is
// left of it; and while such replies fill the server, a newcomer from another address
// takes the place of one of them.
TEST(LanHttpCrowdTest, RepliesNoOneReadsAreCutAndGiveWayToAnotherAddress)
{
    const QByteArray menu(16 * 1024 * 1024, 'm');
    const auto handler = [&](const LanRequest& request) {
        return request.path == QLatin1String("/menu") ? LanReply{.status = 200, .body = menu}
                                                       : LanReply::text(200, QStringLiteral("ok"));
    };
    {
        LanHttpLimits limits;
        limits.writeStallTime = std::chrono::milliseconds(300);
        LanHttpServer frame(handler, limits);
        frame.listen(QHostAddress(QHostAddress::LocalHost), 0);
        RawConnection stalled(frame.port(), 2, 4096);
        stalled.send(crowdGet("/menu", false));
        ASSERT_TRUE(crowdTurnUntil([&] { return frame.openConnections() == 1; }));
        EXPECT_TRUE(crowdTurnUntil([&] { return frame.openConnections() == 0; }));
        // Kept alive, a whole reply would leave it open for the next request.
        EXPECT_TRUE(stalled.closedWithin(5000));
        EXPECT_LT(stalled.received.size(), menu.size());
    }
    LanHttpLimits limits;
    limits.maxConnections = 4;
    limits.stuckWriteTime = std::chrono::milliseconds(200);
    LanHttpServer frame(handler, limits);
    frame.listen(QHostAddress(QHostAddress::LocalHost), 0);
    std::vector<std::unique_ptr<RawConnection>> readers;
    for (int i = 0; i < 4; ++i) {
        readers.push_back(std::make_unique<RawConnection>(frame.port(), 3, 4096));
        readers.back()->send(crowdGet("/menu", false));
    }
    turnEventLoop(800);
    EXPECT_EQ(frame.openConnections(), 4);
    // Refused while the replies still leave, the tablet connects again, as a peer does.
    RawReply tablet;
    for (int tries = 0; tries < 10 && tablet.status != 200; ++tries) {
        tablet = rawExchange(frame.port(), crowdGet("/health"), 5000, false, 4);
        if (tablet.status != 200) turnEventLoop(300);
    }
    EXPECT_EQ(tablet.status, 200);
    EXPECT_EQ(tablet.body, "ok");
    int cut = 0;
    for (auto& reader : readers) cut += reader->stillOpen() ? 0 : 1;
    EXPECT_EQ(cut, 1);
}

// A connection just accepted has sent nothing yet, the least of all for its time; still
// it is not the next newcomer's victim while another may give way: a peer that sent half a
// head goes first (a flood of them), and the fresh one's request is answered.
TEST(LanHttpCrowdTest, AJustAcceptedConnectionIsNotTheNextNewcomersVictim)
{
    LanHttpLimits limits;
    limits.maxConnections = 3;
    limits.graceTime = std::chrono::milliseconds(3000);
    LanHttpServer frame([](const LanRequest&) { return LanReply::text(200, QStringLiteral("ok")); }, limits);
    frame.listen(QHostAddress(QHostAddress::LocalHost), 0);
    const QByteArray halfHead = "GET /health HTTP/1.1\r\nhost: x\r\nx-pad: " + QByteArray(2000, 'p');
    RawConnection older(frame.port(), 2);
    older.send(halfHead);
    RawConnection younger(frame.port(), 3);
    younger.send(halfHead);
    turnEventLoop(200);
    RawConnection fresh(frame.port(), 4);
    RawConnection newcomer(frame.port(), 5);
    EXPECT_TRUE(older.closedWithin(2000));
    EXPECT_TRUE(younger.stillOpen());
    for (RawConnection* served : {&fresh, &newcomer}) {
        served->send(crowdGet("/health"));
        EXPECT_TRUE(served->closedWithin(5000));
        EXPECT_TRUE(served->received.startsWith("HTTP/1.1 200")) << served->received.toStdString();
    }
}

// A request whose reply waits its turn holds its connection no more than one still being
// sent: a newcomer to a full server takes the place of one of the device with the most
// waiting, and that reply is marked abandoned for whoever was to give it. A newcomer from
// the crowd's own address takes no lone peer's slot.
TEST(LanHttpCrowdTest, ARequestWaitingItsTurnGivesWayForANewcomer)
{
    std::vector<std::shared_ptr<LanLaterReply>> held;
    LanHttpLimits limits;
    limits.maxConnections = 3;
    LanHttpServer frame(
        [&](const LanRequest& request) {
            if (request.path != QLatin1String("/queue")) return LanReply::text(200, QStringLiteral("now"));
            held.push_back(std::make_shared<LanLaterReply>());
            return LanReply{.owner = QString::fromUtf8(request.header("x-device")), .later = held.back()};
        },
        limits);
    frame.listen(QHostAddress(QHostAddress::LocalHost), 0);
    const auto queued = [&](int fromHost, const QByteArray& device) {
        auto connection = std::make_unique<RawConnection>(frame.port(), fromHost);
        const std::size_t before = held.size();
        connection->send("GET /queue HTTP/1.1\r\nhost: x\r\nconnection: close\r\nx-device: " + device + "\r\n\r\n");
        EXPECT_TRUE(crowdTurnUntil([&] { return held.size() == before + 1; }));
        return connection;
    };
    auto crowdFirst = queued(2, "storm");
    auto crowdSecond = queued(2, "storm");
    auto tablet = queued(3, "tablet");
    turnEventLoop(50);
    EXPECT_EQ(rawExchange(frame.port(), crowdGet("/now"), 3000, false, 2).status, 0);
    const RawReply newcomer = rawExchange(frame.port(), crowdGet("/now"), 5000, false, 4);
    EXPECT_EQ(newcomer.status, 200);
    EXPECT_EQ(newcomer.body, "now");
    EXPECT_TRUE(crowdFirst->closedWithin(2000));
    EXPECT_TRUE(held[0]->abandoned());
    EXPECT_FALSE(held[1]->abandoned());
    EXPECT_FALSE(held[2]->abandoned());
    held[2]->answer(LanReply::text(200, QStringLiteral("waited")));
    EXPECT_TRUE(tablet->closedWithin(5000));
    EXPECT_TRUE(tablet->received.endsWith("waited")) << tablet->received.toStdString();
}

// Costly checks go to the owner with the fewest begun lately: while one owner's first
// check runs, another owner's first goes before the first owner's next ones.
TEST(LanHttpCrowdTest, ChecksAreSharedFairlyBetweenOwners)
{
    std::mutex mutex;
    QStringList order;
    std::atomic<bool> open{false};
    std::atomic<int> began{0};
    int handled = 0;
    LanHttpLimits limits;
    limits.checkThreads = 1;
    LanHttpServer frame(
        [&](const LanRequest& request) {
            ++handled;
            const QString name = request.path.mid(1);
            return LanReply{.offThread =
                                [&, name] {
                                    ++began;
                                    {
                                        const std::lock_guard lock(mutex);
                                        order << name;
                                    }
                                    for (int i = 0; i < 2000 && !open; ++i) QThread::msleep(5);
                                    return LanReply::text(200, name);
                                },
                            .costly = true,
                            .owner = name.left(1)};
        },
        limits);
    frame.listen(QHostAddress(QHostAddress::LocalHost), 0);
    std::vector<std::unique_ptr<RawConnection>> peers;
    const auto send = [&](const QByteArray& name) {
        peers.push_back(std::make_unique<RawConnection>(frame.port(), 2));
        peers.back()->send(crowdGet("/" + name));
    };
    send("A1");
    ASSERT_TRUE(crowdTurnUntil([&] { return began == 1; }));
    for (const QByteArray name : {"A2", "A3", "B1"}) {
        send(name);
        ASSERT_TRUE(crowdTurnUntil([&] { return handled == static_cast<int>(peers.size()); }));
    }
    open = true;
    for (auto& peer : peers) EXPECT_TRUE(peer->closedWithin(10000));
    EXPECT_EQ(order, (QStringList{"A1", "B1", "A2", "A3"}));
}

class LanCrowdTest : public LanServerFixture {
protected:
    // Every password check waits until `open`, and says whose it was by its password.
    void holdChecks()
    {
        router().passwordMatches = [this](const std::optional<User>& user, const QString& typed) {
            {
                const std::lock_guard lock(m_mutex);
                m_checked << typed;
            }
            ++m_began;
            for (int i = 0; i < 2000 && !m_open; ++i) QThread::msleep(5);
            return UserHelper::passwordMatches(user, typed);
        };
    }
    QByteArray signInOf(const Linked& tablet, const QByteArray& username, const QByteArray& password)
    {
        return request("POST", "/api/pos/login", {device(tablet)},
                       R"({"username":")" + username + R"(","password":")" + password + R"("})");
    }

    std::mutex m_mutex;
    QStringList m_checked;
    std::atomic<int> m_began{0};
    std::atomic<bool> m_open{false};
};

// Tries for one user name wait their turn behind the one being checked, but a device's
// next try waits behind other devices' first: the tablet that tried once goes before the
// storm's second and third tries.
TEST_F(LanCrowdTest, ADevicesNextSignInWaitsBehindOtherDevicesFirst)
{
    const Linked storm = approvedTerminal("Storm");
    const Linked tablet = approvedTerminal("Tablet");
    holdChecks();
    std::vector<int> statuses(4);
    runBeside({[&] {
                   statuses[0] = rawExchangeHere(port(), signInOf(storm, "omar", "wrong-a1"), 15000, false, 2).status;
               },
               [&] {
                   crowdWaitOnUi([&] { return m_began == 1; });
                   std::vector<std::thread> more;
                   for (int i : {2, 3})
                       more.emplace_back([&, i] {
                           statuses[static_cast<std::size_t>(i - 1)] =
                               rawExchangeHere(port(), signInOf(storm, "omar", "wrong-a" + QByteArray::number(i)), 15000,
                                               false, 2)
                                   .status;
                       });
                   crowdWaitOnUi([&] { return router().signInsWaiting() == 2; });
                   more.emplace_back([&] {
                       statuses[3] = rawExchangeHere(port(), signInOf(tablet, "omar", "wrong-b1"), 15000, false, 3).status;
                   });
                   crowdWaitOnUi([&] { return router().signInsWaiting() == 3; });
                   m_open = true;
                   for (auto& thread : more) thread.join();
               }});
    EXPECT_EQ(statuses, (std::vector<int>{401, 401, 401, 401}));
    const QString first = m_checked.value(0);
    EXPECT_EQ(first, "wrong-a1");
    EXPECT_EQ(m_checked.value(1), "wrong-b1") << m_checked.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(m_checked.size(), 4);
}

// Password checks of different devices and names: a device that has sent many tries waits
// for its checks behind a tablet's first, so that the tablet waits for the check under way
// only.
TEST_F(LanCrowdTest, ATabletsCheckGoesBeforeAStormingDevicesChecks)
{
    server().stop();
    server().limits.checkThreads = 1;
    server().start();
    const Linked first = approvedTerminal("First");
    const Linked storm = approvedTerminal("Storm");
    const Linked tablet = approvedTerminal("Tablet");
    holdChecks();
    // Each request's first step on the UI thread reads the router's clock.
    std::atomic<int> clockReads{0};
    router().clock = [&] {
        ++clockReads;
        return m_now;
    };
    std::vector<int> statuses(5);
    runBeside({[&] {
        std::vector<std::thread> peers;
        const auto send = [&](std::size_t at, const Linked& from, int fromHost, const QByteArray& password) {
            peers.emplace_back([&, at, from, fromHost, password] {
                statuses[at] = rawExchangeHere(port(), signInOf(from, "ghost-" + password, password), 15000, false, fromHost).status;
            });
        };
        send(0, first, 2, "first");
        EXPECT_TRUE(crowdWaitOnUi([&] { return m_began == 1; }));
        for (std::size_t i = 1; i <= 3; ++i) send(i, storm, 3, "storm-" + QByteArray::number(static_cast<int>(i)));
        EXPECT_TRUE(crowdWaitOnUi([&] { return router().signInsWaiting() == 2; }));
        clockReads = 0;
        send(4, tablet, 4, "tablet");
        EXPECT_TRUE(crowdWaitOnUi([&] { return clockReads > 0; }));
        m_open = true;
        for (auto& peer : peers) peer.join();
    }});
    EXPECT_EQ(statuses, std::vector<int>(5, 401));
    ASSERT_EQ(m_checked.size(), 5);
    EXPECT_EQ(m_checked[0], "first");
    EXPECT_EQ(m_checked[1], "tablet") << m_checked.join(QLatin1Char(' ')).toStdString();
}

// Sign-ins waiting their turn are bounded: a device's past its bound answer 429 with a
// second to wait, and once the user name's queue is full a device with none of its own
// waiting takes the last place of the device that has begun the most.
TEST_F(LanCrowdTest, SignInsWaitingAreBoundedPerDeviceAndPerName)
{
    const Linked storm = approvedTerminal("Storm");
    const Linked crowd = approvedTerminal("Crowd");
    const Linked tablet = approvedTerminal("Tablet");
    holdChecks();
    constexpr int kStorm = 1 + PosRouter::kSignInsWaitingPerDevice + 1;
    constexpr int kCrowd = PosRouter::kSignInsWaitingPerName - PosRouter::kSignInsWaitingPerDevice;
    std::vector<RawReply> stormReplies(kStorm), crowdReplies(kCrowd);
    RawReply tabletReply;
    std::atomic<int> stormRefused{0};
    runBeside({[&] {
        std::vector<std::thread> peers;
        for (int i = 0; i < kStorm; ++i)
            peers.emplace_back([&, i] {
                stormReplies[static_cast<std::size_t>(i)] =
                    rawExchangeHere(port(), signInOf(storm, "amal", "s3cret"), 20000, false, 2);
                if (stormReplies[static_cast<std::size_t>(i)].status == 429) ++stormRefused;
            });
        EXPECT_TRUE(crowdWaitOnUi([&] { return router().signInsWaiting() == PosRouter::kSignInsWaitingPerDevice; }));
        EXPECT_TRUE(crowdWaitOnUi([&] { return stormRefused == 1; }));
        for (int i = 0; i < kCrowd; ++i)
            peers.emplace_back([&, i] {
                crowdReplies[static_cast<std::size_t>(i)] =
                    rawExchangeHere(port(), signInOf(crowd, "amal", "s3cret"), 20000, false, 3);
            });
        EXPECT_TRUE(crowdWaitOnUi([&] { return router().signInsWaiting() == PosRouter::kSignInsWaitingPerName; }));
        peers.emplace_back([&] { tabletReply = rawExchangeHere(port(), signInOf(tablet, "amal", "s3cret"), 20000, false, 4); });
        EXPECT_TRUE(crowdWaitOnUi([&] { return stormRefused == 2; }));
        m_open = true;
        for (auto& peer : peers) peer.join();
    }});
    EXPECT_EQ(tabletReply.status, 200) << tabletReply.body.toStdString();
    std::vector<int> stormStatuses;
    for (const RawReply& reply : stormReplies) {
        stormStatuses.push_back(reply.status);
        if (reply.status == 429) {
            EXPECT_EQ(reply.body, "too many attempts");
            EXPECT_EQ(reply.headers.value("retry-after"), "1");
        }
    }
    std::sort(stormStatuses.begin(), stormStatuses.end());
    std::vector<int> expected(kStorm - 2, 200);
    expected.insert(expected.end(), {429, 429});
    EXPECT_EQ(stormStatuses, expected);
    for (const RawReply& reply : crowdReplies) EXPECT_EQ(reply.status, 200);
}

}  // namespace
}  // namespace korval::test

// Pairing a fresh installation and restoring its data through the two first-run screens,
// against the stand-in cloud on loopback.
#include "../shell_fixture.h"

#include "../../services/sync/cloud_stand_in.h"
#include "korval_pos/screens/start/device_mode_selector_screen.h"
#include "korval_pos/screens/start/device_reconnect_screen.h"
#include "korval_pos/screens/start/device_recovery_screen.h"
#include "korval_pos/services/sync/sync_service.h"
#include "korval_pos/widgets/start/mode_tile.h"

#include <QLabel>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTimer>
#include <QUuid>

#include <functional>

namespace korval {
namespace {

using test::CloudStandIn;
using test::waitUntil;

class DeviceRecoveryScreensTest : public test::ShellFixture {
protected:
    void SetUp() override
    {
        KORVAL_REQUIRE_CLOUD_STAND_IN();
        // Kept as a member because a test that restarts the cloud must hand it the same
        // environment, password included.
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("KORVAL_CLOUD_ADMIN_PASSWORD"), QStringLiteral("demo pass"));
        ASSERT_TRUE(cloud.start({}, 0, m_env)) << cloud.error().toStdString();
        qputenv("KORVAL_CLOUD_URL", cloud.baseUrl().toString().toUtf8());
        ShellFixture::SetUp();
        // A flat 50 ms whatever the attempt number, so failed requests are repeated quickly and
        // the test does not sit through longer waits.
        service().syncService->retryDelayMs = [](int) { return 50; };
    }

    void TearDown() override
    {
        ShellFixture::TearDown();
        // The environment belongs to the whole process, so the address of this test's cloud must
        // not stay behind for the next test.
        qputenv("KORVAL_CLOUD_URL", "off");
        // Objects released with deleteLater() are destroyed here, while the fixture's members
        // still exist, instead of waiting for an event loop to run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Reads the first column of the first row without checking for one, so the SQL must always
    // yield a row, as COUNT(*) without GROUP BY does.
    long long count(const QString& sql) { return db().queryOne(sql)->begin().value().get<long long>(); }

    // A fresh installation chooses "Primary device" and pairs; `onProgress` sees the
    // recovery screen's every step from its first.
    DeviceReconnectScreen* choosePrimaryAndPair(std::function<void(DeviceRecoveryScreen*, int done)> onProgress)
    {
        // EXPECT and a null return stand in for ASSERT, which needs a function returning void;
        // callers assert on the pointer.
        startWindow();
        EXPECT_TRUE(waitForTop(QStringLiteral("/device-mode")));
        auto* selector = topAs<DeviceModeSelectorScreen>();
        if (!selector) return nullptr;
        // Connected before the click below, since the recovery screen does not exist yet and its
        // first step would be missed by connecting after pairing.
        QObject::connect(&navigator(), &Navigator::routeChanged, &navigator(), [this, onProgress](const QString& name) {
            if (name != QLatin1String("/recovery")) return;
            auto* screen = topAs<DeviceRecoveryScreen>();
            QObject::connect(screen, &DeviceRecoveryScreen::progressed, screen,
                             [screen, onProgress](const SyncService::RecoveryProgress& p) {
                                 onProgress(screen, int(p.doneTables.size()));
                             });
        });
        QTest::mouseClick(selector->primaryTile(), Qt::LeftButton);
        EXPECT_EQ(navigator().topName(), QStringLiteral("/reconnect"));
        return topAs<DeviceReconnectScreen>();
    }

    CloudStandIn cloud;
    QProcessEnvironment m_env;
};

TEST_F(DeviceRecoveryScreensTest, AFreshInstallationPairsRestoresEveryTableAndOpensSignIn)
{
    ASSERT_FALSE(app().device());
    std::vector<int> doneCounts;
    std::vector<QString> percents;
    // The label is read inside the signal, so counts and percentages are taken at the same
    // moments.
    DeviceReconnectScreen* pairing = choosePrimaryAndPair([&](DeviceRecoveryScreen* screen, int done) {
        doneCounts.push_back(done);
        percents.push_back(screen->findChild<QLabel*>(QStringLiteral("recoveryPercent"))->text());
    });
    ASSERT_TRUE(pairing);
    EXPECT_EQ(QUuid(pairing->recoveryUuid()).version(), QUuid::Random);

    ASSERT_TRUE(waitForTop(QStringLiteral("/login"), 60000)) << navigator().topName().toStdString();
    // The device record came from the cloud for this code.
    ASSERT_TRUE(app().device());
    EXPECT_EQ(app().device()->uuid, cloud.firstDeviceUuid());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM device")), 1);
    // Each table counted once it was stored, in order, up to all eleven.
    std::vector<int> expected;
    // Builds 1, 2, ... up to the number of tables, so a skipped, repeated or misordered step makes
    // the comparison fail.
    for (int i = 1; i <= int(SyncService::fullRecoveryTables().size()); ++i) expected.push_back(i);
    EXPECT_EQ(doneCounts, expected);
    ASSERT_FALSE(percents.empty());
    // One table of eleven is 9.09 percent, shown as 9%.
    EXPECT_EQ(percents.front(), QStringLiteral("9%"));
    EXPECT_EQ(percents.back(), QStringLiteral("100%"));
    // The shop's data is here and nothing of it waits to go back up.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM users WHERE username = 'admin'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM accounts")),
              (long long)cloud.storedData()["tables"]["accounts"].size());
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM items")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sync_queue")), 0);
}

TEST_F(DeviceRecoveryScreensTest, ACloudLostMidwayStopsWithARetryThatContinuesFromTheFailedTable)
{
    // Remembered before the stop: the app keeps the address it was given, so the cloud has to
    // return on this port.
    const int port = cloud.port();
    DeviceRecoveryScreen* recovery = nullptr;
    std::vector<int> doneCounts;
    ASSERT_TRUE(choosePrimaryAndPair([&](DeviceRecoveryScreen* screen, int done) {
        recovery = screen;
        doneCounts.push_back(done);
        // Acts after the first table and while the cloud runs; the retry starts at 2 and so does
        // not stop it again.
        if (done != 1 || !cloud.pid()) return;
        // Users are in, accounts not: the cloud goes away and the user stops waiting.
        cloud.stop();
        // The click comes from the event loop after this slot has returned, and is dropped if the
        // screen is gone by then.
        QTimer::singleShot(300, screen, [screen] { QTest::mouseClick(screen->stopButton(), Qt::LeftButton); });
    }));

    // The pointer stays null until the first progress signal, hence the check before the button.
    ASSERT_TRUE(waitUntil([&] { return recovery && recovery->retryButton()->isVisible(); }, 30000));
    EXPECT_EQ(navigator().topName(), QStringLiteral("/recovery"));
    EXPECT_EQ(recovery->recoveryProgress().failedTable, QStringLiteral("items"));
    EXPECT_EQ(recovery->statusLabel()->text(), QStringLiteral("Recovery stopped at: Products"));
    EXPECT_EQ(recovery->completedSteps(), QStringList{QStringLiteral("Users")});
    EXPECT_FALSE(recovery->stopButton()->isVisible());
    // Without the accounts nobody may go on to sign in.
    EXPECT_FALSE(recovery->continueButton()->isVisible());
    // Leaves time for a delayed move to another screen to show itself before the route is checked
    // again.
    QTest::qWait(200);
    EXPECT_EQ(navigator().topName(), QStringLiteral("/recovery"));

    ASSERT_TRUE(cloud.start({}, port, m_env)) << cloud.error().toStdString();
    // Emptied so that front() is the first count of the retry: 2, with users kept and "items"
    // added, where a restore from the beginning would give 1.
    doneCounts.clear();
    QTest::mouseClick(recovery->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForTop(QStringLiteral("/login"), 60000)) << navigator().topName().toStdString();
    // The retry went on from "items": users were not pulled again.
    ASSERT_FALSE(doneCounts.empty());
    EXPECT_EQ(doneCounts.front(), 2);
    EXPECT_EQ(doneCounts.back(), int(SyncService::fullRecoveryTables().size()));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM users WHERE username = 'admin'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM accounts")),
              (long long)cloud.storedData()["tables"]["accounts"].size());
}

}  // namespace
}  // namespace korval

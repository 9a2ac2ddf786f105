/*
 * Starts the application window over prepared settings and checks what the start leaves behind:
 * the first route, the device mode, the primary server and the options read from the store.
 * Settings are written before startWindow(), because the start reads them; the services, the app
 * state and the navigator are looked at afterwards. PrimaryServerService is one instance shared by
 * the tests, so those that change its port put kPort back right after the start.
 */
#include "../screens/shell_fixture.h"

#include "korval_pos/providers/update_checker.h"
#include "korval_pos/services/lan/primary_server_service.h"
#include "korval_shared/utils/log.h"

#include <QTcpServer>

namespace korval::test {
namespace {

using StartupTest = ShellFixture;

TEST_F(StartupTest, InitialRouteFromArgumentsAndDeviceMode)
{
    struct Case {
        const char* name;
        bool storedMode;
        bool device;
        QStringList arguments;
        const char* route;
        std::optional<QString> pending;
        std::optional<QString> modeAfter;
    };
    const QString tpos = QStringLiteral("/data/catalogue.tpos");
    // A lower-case .tpos argument is taken as an import, while .TPOS is ignored. Without a stored
    // mode the mode screen comes first, yet the file stays pending. A shop that has a device but
    // no mode becomes PRIMARY. That case stands last, because the device it opens would still be
    // there for the cases after it.
    const std::vector<Case> cases = {
        {"no argument", true, false, {}, "/", std::nullopt, QStringLiteral("POS")},
        {"catalogue file", true, false, {tpos}, "/import", tpos, QStringLiteral("POS")},
        {"upper-case extension", true, false, {QStringLiteral("/data/c.TPOS")}, "/", std::nullopt, QStringLiteral("POS")},
        {"fresh installation", false, false, {tpos}, "/device-mode", tpos, std::nullopt},
        {"paired shop without mode", false, true, {}, "/", std::nullopt, QStringLiteral("PRIMARY")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case's window goes before the services it was started with, so each case is
        // a complete start of its own.
        m_window.reset();
        m_services = AppServices();
        // Removed first, since an earlier case or the start itself may have stored a mode.
        settings().remove(QStringLiteral("deviceMode"));
        if (c.storedMode) settings().setString(QStringLiteral("deviceMode"), QStringLiteral("POS"));
        if (c.device && !service().deviceHelper->getDevice()) openServiceWithDevice();
        startWindow(c.arguments);
        EXPECT_EQ(m_services.initialRoute, QString::fromLatin1(c.route));
        EXPECT_EQ(app().pendingImportFile(), c.pending);
        EXPECT_EQ(settings().getString(QStringLiteral("deviceMode")), c.modeAfter);
        // An unset mode compares unequal to POS, so a fresh installation is expected not to be a
        // terminal.
        EXPECT_EQ(service().syncService->isPosTerminal, c.modeAfter == QStringLiteral("POS"));
        EXPECT_TRUE(m_services.updateChecker->isStarted());
        EXPECT_TRUE(service().alertCenter);
        EXPECT_EQ(navigator().topName(), QString::fromLatin1(c.route));
    }
}

TEST_F(StartupTest, PrimaryServerThatCannotStartIsLoggedAndTheWindowOpens)
{
    // Port 0 lets the system choose a free port. This socket keeps it for the whole test, so the
    // primary server cannot bind to it.
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::AnyIPv4, 0));
    PrimaryServerService::instance().port = taken.serverPort();
    openServiceWithDevice();
    settings().setString(QStringLiteral("deviceMode"), QStringLiteral("PRIMARY"));
    settings().setBool(QStringLiteral("posServerEnabled"), true);

    LogCapture log;
    startWindow();
    PrimaryServerService::instance().port = PrimaryServerService::kPort;
    // Only the start of the line is compared, as the rest depends on the error.
    EXPECT_TRUE(log.containsPrefix(QStringLiteral("[main] Failed to start primary server: ")));
    EXPECT_FALSE(PrimaryServerService::instance().isListening());
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(navigator().topName(), QStringLiteral("/"));
}

TEST_F(StartupTest, PrimaryServerStartsOnAFreePort)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::AnyIPv4, 0));
    // Read before close(), because a QTcpServer that is not listening reports port 0. Closing then
    // frees the port for the primary server.
    const quint16 port = probe.serverPort();
    probe.close();
    PrimaryServerService::instance().port = port;
    settings().setString(QStringLiteral("deviceMode"), QStringLiteral("PRIMARY"));
    settings().setBool(QStringLiteral("posServerEnabled"), true);
    startWindow();
    // Changes the number for later starts; the check below expects the server to be listening
    // still.
    PrimaryServerService::instance().port = PrimaryServerService::kPort;
    EXPECT_TRUE(PrimaryServerService::instance().isListening());
    // Switched off (or on a terminal) it stops.
    app().setDeviceMode(QStringLiteral("POS"));
    // On a terminal the switch is stored as on, but the server stays stopped: the mode decides
    // over the switch.
    app().setPosServerEnabled(true);
    EXPECT_FALSE(PrimaryServerService::instance().isListening());
    EXPECT_EQ(settings().getBool(QStringLiteral("posServerEnabled")), true);
}

TEST_F(StartupTest, DamagedStoredValuesFallBackToDefaults)
{
    settings().setString(QStringLiteral("invoiceOptions"), QStringLiteral("{not json"));
    settings().setString(QStringLiteral("locale"), QStringLiteral("fr"));
    settings().setString(QStringLiteral("isCategorized"), QStringLiteral("yes"));
    settings().setString(QStringLiteral("quicks"), QString());
    // In place before the start, because the stored values are read and reported during it.
    LogCapture log;
    startWindow();
    EXPECT_EQ(app().invoiceOptions().orderNoCounter, 1);
    EXPECT_TRUE(app().invoiceOptions().kitchenPrintEnabled);
    EXPECT_FALSE(app().locale());
    EXPECT_FALSE(app().isCategorized());
    // An empty text must give no amounts. A plain split at commas would give one empty entry.
    EXPECT_TRUE(app().quicks().isEmpty());
    EXPECT_TRUE(log.containsPrefix(QStringLiteral("[AppProvider] Stored \"invoiceOptions\" is unreadable")));
    EXPECT_TRUE(log.containsPrefix(QStringLiteral("[AppProvider] Stored \"locale\" is unreadable")));
}

TEST_F(StartupTest, StoredOptionsAreReadBack)
{
    settings().setString(QStringLiteral("invoiceOptions"),
                         QStringLiteral("{\"orderNoCounter\":7,\"orderNoEnabled\":true}"));
    settings().setString(QStringLiteral("locale"), QStringLiteral("ar"));
    settings().setString(QStringLiteral("quicks"), QStringLiteral("100,20,5"));
    settings().setBool(QStringLiteral("isBuyCategorized"), true);
    startWindow();
    EXPECT_EQ(app().invoiceOptions().orderNoCounter, 7);
    EXPECT_EQ(app().locale(), QStringLiteral("ar"));
    // Sorted by value: 5, 20, 100. Sorted as text, the order would have stayed 100, 20, 5.
    EXPECT_EQ(app().quicks(), (QStringList{QStringLiteral("5"), QStringLiteral("20"), QStringLiteral("100")}));
    EXPECT_TRUE(app().isBuyCategorized());
    // The stored language also has to reach the window, which turns right to left for Arabic.
    EXPECT_EQ(window().layoutDirection(), Qt::RightToLeft);
}

}  // namespace
}  // namespace korval::test

#include "shell_fixture.h"

#include "korval_pos/screens/start/login_screen.h"
#include "korval_pos/screens/start/pos_discovery_screen.h"
#include "korval_pos/services/lan/pos_terminal_api_client.h"
#include "korval_pos/services/secure_storage.h"
#include "korval_pos/services/cloud_status.h"
#include "korval_pos/services/helpers/access/user_helper.h"
#include "korval_pos/services/lan/primary_server_service.h"
#include "korval_pos/widgets/shell/shell_notices.h"
#include "korval_pos/widgets/theme.h"
#include "korval_pos/widgets/users/user_roles.h"
#include "korval_shared/l10n/active_language.h"
#include "korval_shared/utils/password_hash.h"

#include <QApplication>

namespace korval::test {

void ShellFixture::SetUp()
{
    ServiceFixture::SetUp();
    SplashScreen::timings() = SplashScreen::Timings{1, 1, 1};
    SplashScreen::posLinkReader() = [this] { return m_posLink; };
    LoginScreen::checkDelayMs() = 1;
    // A terminal's link lives in memory and discovery has no address to sweep from: no
    // test reaches the keyring or sends outside the loopback network.
    static auto* terminalStorage = new MemorySecureStorage;
    static auto* terminalClient = new PosTerminalApiClient(*terminalStorage);
    terminalClient->unlink();
    PosTerminalApiClient::setInstance(terminalClient);
    PosDiscoveryScreen::network() = {.localIp = [] { return std::optional<QString>(); }};
    // The look of the application itself: its palette and shared style sheet.
    m_palette = QApplication::palette();
    theme::apply(*qApp);
    m_settings = std::make_unique<LocalShared>(m_dir.filePath(QStringLiteral("store.tw")));
    m_settings->load();
}

void ShellFixture::TearDown()
{
    m_window.reset();
    m_services = AppServices();
    PrimaryServerService::instance().stop();
    CloudStatus::setConnectedProbe({});  // start-up's probe holds the service closed below
    ServiceFixture::TearDown();
    SplashScreen::timings() = SplashScreen::Timings{};
    LoginScreen::checkDelayMs() = 800;
    ActiveLanguage::set(UiLanguage::NoView);
    QApplication::setLayoutDirection(Qt::LeftToRight);
    qApp->setStyleSheet(QString());
    QApplication::setPalette(m_palette);
}

AppProvider& ShellFixture::app()
{
    if (!m_services.app) {
        m_services.app = std::make_unique<AppProvider>();
        m_services.app->init(service(), *m_settings);
        m_appOpening = m_openings;
    }
    return *m_services.app;
}

std::optional<User> ShellFixture::signedIn() const
{
    // A service opened again signs everybody out, as restarting the application does.
    if (!m_services.app || m_appOpening != m_openings) return std::nullopt;
    return m_services.app->user();
}

void ShellFixture::keepSignedIn(const std::optional<User>& user)
{
    if (user && !app().user()) app().setUser(*user);
}

MainWindow& ShellFixture::startWindow(const QStringList& arguments)
{
    const std::optional<User> user = signedIn();
    m_services = startApplication(arguments, *m_settings, service(), PrimaryServerService::instance(), shellNotices());
    m_appOpening = m_openings;
    usePrinterProgram();
    keepSignedIn(user);
    m_window = std::make_unique<MainWindow>(*m_services.app, *m_services.printing, m_services.initialRoute,
                                            m_services.updateChecker.get());
    m_window->resize(1280, 900);
    m_window->show();
    // As a window manager would: a window just shown takes the keyboard (on an X server
    // without one, nothing gives it the focus otherwise).
    m_window->activateWindow();
    return *m_window;
}

MainWindow& ShellFixture::openWindow(const QString& initialRoute)
{
    const std::optional<User> user = signedIn();
    m_services = AppServices();
    app();
    keepSignedIn(user);
    m_services.printing = std::make_unique<PrintService>(std::make_unique<ExternalPrinterProgram>());
    usePrinterProgram();
    m_window = std::make_unique<MainWindow>(*m_services.app, *m_services.printing, initialRoute);
    m_window->resize(1280, 900);
    m_window->show();
    // As a window manager would: a window just shown takes the keyboard (on an X server
    // without one, nothing gives it the focus otherwise).
    m_window->activateWindow();
    return *m_window;
}

void ShellFixture::usePrinterProgram()
{
    if (printerProgram) m_services.printing = std::make_unique<PrintService>(*printerProgram);
}

User ShellFixture::addUser(const QString& name, const QString& username, const QString& password,
                           const QStringList& roles)
{
    // Seeded as the administrator would add them: any role may be given.
    const User seeder{.roles = roles::allRoles()};
    auto user = service().userHelper->createUser(seeder, User{
        .name = name, .username = username, .roles = roles, .password = hashPassword(password, PasswordHashLimits::minimum())});
    EXPECT_TRUE(user);
    return *user;
}

User ShellFixture::openAsAdministrator()
{
    const User admin = addUser(QStringLiteral("Admin"), QStringLiteral("admin"), QStringLiteral("root1"), roles::allRoles());
    openWindow(QStringLiteral("/device-mode"));
    app().setUser(admin);
    return admin;
}

bool ShellFixture::waitForTop(const QString& route, int timeoutMs)
{
    return QTest::qWaitFor([&] { return navigator().topName() == route; }, timeoutMs);
}

}  // namespace korval::test

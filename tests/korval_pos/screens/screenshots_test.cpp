// Pictures of the first-run screens in both languages for a person to look at:
// <test binary folder>/screenshots, or the folder named by KORVAL_SCREENSHOT_DIR.
#include "shell_fixture.h"

#include "korval_pos/screens/login_screen.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>

namespace korval::test {
namespace {

QString screenshotDir()
{
    const QString chosen = qEnvironmentVariable("KORVAL_SCREENSHOT_DIR");
    const QString dir = chosen.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots") : chosen;
    QDir().mkpath(dir);
    return dir;
}

using ScreenshotsTest = ShellFixture;

TEST_F(ScreenshotsTest, LoginAndDeviceModeInBothLanguages)
{
    openServiceWithDevice();
    addUser(QStringLiteral("Amal Hassan"), QStringLiteral("amal"), QStringLiteral("pw"), {QStringLiteral("sell")});
    for (const char* code : {"en", "ar"}) {
        settings().setString(QStringLiteral("locale"), QString::fromLatin1(code));
        for (const char* route : {"/device-mode", "/login"}) {
            openWindow(QString::fromLatin1(route));
            window().resize(1280, 860);
            if (auto* login = topAs<LoginScreen>()) QTest::keyClicks(login->passwordField(), QStringLiteral("secret"));
            QTest::qWait(LoginScreen::kIntroMs + 150);  // the entrance has played
            const QString name = QStringLiteral("%1/%2-%3.png")
                                     .arg(screenshotDir(), QString::fromLatin1(route + 1), QString::fromLatin1(code));
            EXPECT_TRUE(window().grab().save(name)) << name.toStdString();
            m_window.reset();
        }
    }
}

TEST_F(ScreenshotsTest, HomeInBothLanguages)
{
    openServiceWithDevice();
    service().setUser(addUser(QStringLiteral("Amal Hassan"), QStringLiteral("amal"), QStringLiteral("pw"),
                              {QStringLiteral("sell"), QStringLiteral("sales"), QStringLiteral("closeSession")}));
    for (const char* code : {"en", "ar"}) {
        settings().setString(QStringLiteral("locale"), QString::fromLatin1(code));
        openWindow(QStringLiteral("/home"));
        window().resize(1280, 860);
        QTest::qWait(100);
        const QString name = QStringLiteral("%1/home-%2.png").arg(screenshotDir(), QString::fromLatin1(code));
        EXPECT_TRUE(window().grab().save(name)) << name.toStdString();
        m_window.reset();
    }
}

}  // namespace
}  // namespace korval::test

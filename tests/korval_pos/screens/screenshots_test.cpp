// Pictures of the screens in both languages, at 1366 × 768, for a person to look at:
// <test binary folder>/screenshots, or the folder named by KORVAL_SCREENSHOT_DIR.
#include "screenshot_support.h"
#include "shell_fixture.h"

#include "../widgets/list_table_probe.h"

#include "korval_pos/screens/home/home_screen.h"
#include "korval_pos/screens/start/login_screen.h"
#include "korval_pos/screens/users/users_screen.h"
#include "korval_pos/services/alert_center.h"
#include "korval_pos/widgets/shell/alert_bell.h"
#include "korval_pos/widgets/shell/title_bar.h"
#include "korval_pos/widgets/home/home_tiles.h"
#include "korval_pos/widgets/list/list_page_shell.h"
#include "korval_pos/widgets/list/list_table.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_pos/widgets/paginator.h"
#include "korval_pos/widgets/users/user_roles.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QPixmap>
#include <QToolButton>

namespace korval::test {
namespace {

// Walks the shell window through its screens in English and then Arabic and saves PNGs of them.
// Each test opens the service and adds its users and stock once; each pass then stores the locale
// before openWindow, resizes to kScreen, waits for animations, grabs and resets the window, so the
// next one is built afresh. The pictures come from grab(), where a widget draws itself, not from
// the display. A failed save fails the test, while the look is left to the viewer, apart from the
// parts that inPicture requires to lie inside the window.
class ScreenshotsTest : public ShellFixture {
protected:
    // The widget is drawn wholly inside the picture.
    bool inPicture(QWidget* widget)
    {
        // mapTo needs the window to be an ancestor of the widget, and puts both rectangles on one
        // origin. isVisible() alone would also hold for a widget laid out below the window's
        // bottom edge.
        const QRect shown(widget->mapTo(&window(), QPoint(0, 0)), widget->size());
        return widget->isVisible() && window().rect().contains(shown);
    }
};

TEST_F(ScreenshotsTest, LoginAndDeviceModeInBothLanguages)
{
    openServiceWithDevice();
    addUser(QStringLiteral("Amal Hassan"), QStringLiteral("amal"), QStringLiteral("pw"), {QStringLiteral("sell")});
    for (const char* code : {"en", "ar"}) {
        settings().setString(QStringLiteral("locale"), QString::fromLatin1(code));
        for (const char* route : {"/device-mode", "/login"}) {
            openWindow(QString::fromLatin1(route));
            window().resize(kScreen);
            // Where the top screen is no login screen the pointer is null and the typing is
            // skipped. The text only fills the field for the picture; nothing submits it.
            if (auto* login = topAs<LoginScreen>()) QTest::keyClicks(login->passwordField(), QStringLiteral("secret"));
            QTest::qWait(LoginScreen::kIntroMs + 150);  // the entrance has played
            // route + 1 drops the leading slash, so "/login" in Arabic is saved as login-ar.png.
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
    // The user is set directly, before the window opens, so no pass goes through the login screen.
    app().setUser(addUser(QStringLiteral("Amal Hassan"), QStringLiteral("amal"), QStringLiteral("pw"),
                              {QStringLiteral("sell"), QStringLiteral("sales"), QStringLiteral("closeSession")}));
    for (const char* code : {"en", "ar"}) {
        settings().setString(QStringLiteral("locale"), QString::fromLatin1(code));
        openWindow(QStringLiteral("/home"));
        window().resize(kScreen);
        QTest::qWait(1200);  // the entrance has played
        auto* home = topAs<HomeScreen>();
        ASSERT_TRUE(home);
        // A layout whose minimum size is larger than kScreen would stretch the window despite the
        // resize, and the picture would no longer show the intended screen size.
        EXPECT_EQ(window().size(), kScreen);
        EXPECT_TRUE(inPicture(home->footer()));
        const QString name = QStringLiteral("%1/home-%2.png").arg(screenshotDir(), QString::fromLatin1(code));
        EXPECT_TRUE(window().grab().save(name)) << name.toStdString();
        m_window.reset();
    }
}

TEST_F(ScreenshotsTest, TheAlertPanelInBothLanguages)
{
    openServiceWithDevice();
    app().setUser(addUser(QStringLiteral("Amal Hassan"), QStringLiteral("amal"), QStringLiteral("pw"),
                              {QStringLiteral("sell")}));
    int n = 0;
    // Braced lists are evaluated left to right, so ++n in the id comes before the n used as
    // quantity: Fresh Milk is i1 with 1 in stock, Flour is i5 with 5. All five lie below the
    // threshold of 10.
    for (const char* name : {"Fresh Milk 1L", "Tea 250g", "Sugar 5kg", "Rice 10kg", "Flour 2kg"})
        db().execute(QStringLiteral("INSERT INTO items (id, name, unit, qty, lowStockThreshold, qtyReminderEnabled, "
                                    "expiryReminderEnabled) VALUES (?, ?, 'p', ?, 10, 1, 0)"),
                     {ss(QStringLiteral("i%1").arg(++n)), ss(QString::fromLatin1(name)), n});
    // Made once the five rows are stored and handed to the service before a window opens; both
    // language passes share it.
    auto center = std::make_shared<AlertCenter>(*service().stockAlertHelper);
    service().alertCenter = center;
    for (const char* code : {"en", "ar"}) {
        settings().setString(QStringLiteral("locale"), QString::fromLatin1(code));
        openWindow(QStringLiteral("/home"));
        window().resize(kScreen);
        auto* bell = topAs<HomeScreen>()->titleBar()->findChild<AlertBell*>();
        ASSERT_TRUE(bell);
        QTest::mouseClick(bell, Qt::LeftButton);
        // grab() also draws hidden widgets, so without this check a panel that never opened would
        // still give a picture.
        ASSERT_TRUE(bell->panel()->isVisible());
        QTest::qWait(300);
        EXPECT_TRUE(bell->panel()->grab().save(
            QStringLiteral("%1/alert-panel-%2.png").arg(screenshotDir(), QString::fromLatin1(code))));
        // The bell is a child inside the window, so its panel is hidden before the reset destroys
        // them.
        bell->panel()->hide();
        m_window.reset();
    }
}

TEST_F(ScreenshotsTest, UsersAndTheUserFormInBothLanguages)
{
    openServiceWithDevice();
    const User admin = addUser(QStringLiteral("Amal Hassan"), QStringLiteral("amal"), QStringLiteral("pw"), roles::allRoles());
    // Fourteen cashiers and the admin make the 15 users the screen is waited on to report.
    for (int i = 1; i <= 14; ++i)
        addUser(QStringLiteral("Cashier %1").arg(i), QStringLiteral("cashier%1").arg(i), QStringLiteral("pw"),
                {QStringLiteral("sell"), QStringLiteral("closeSession")});
    for (const char* code : {"en", "ar"}) {
        settings().setString(QStringLiteral("locale"), QString::fromLatin1(code));
        // The window starts on a route that needs no user set; the admin is then signed in and
        // /users is pushed on top.
        openWindow(QStringLiteral("/device-mode"));
        window().resize(kScreen);
        app().setUser(admin);
        ASSERT_TRUE(navigator().push(QStringLiteral("/users")));
        auto* screen = topAs<UsersScreen>();
        ASSERT_TRUE(screen);
        // Keeps the event loop running for up to two seconds until the whole count is in.
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen->total() == 15; }, 2000));
        QTest::qWait(1500);  // the rows have come in
        ASSERT_TRUE(screen->shell()->paginator());
        EXPECT_TRUE(inPicture(screen->shell()->paginator()));
        const QString code16 = QString::fromLatin1(code);
        EXPECT_TRUE(window().grab().save(QStringLiteral("%1/users-%2.png").arg(screenshotDir(), code16)));
        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        QTest::qWait(1500);
        EXPECT_TRUE(window().grab().save(QStringLiteral("%1/user-form-%2.png").arg(screenshotDir(), code16)));
        // Editing a cashier: the blocks holding its roles are open.
        window().context().modals.topCard()->done();
        // Lets the closing card go before the row beneath it is clicked.
        QTest::qWait(300);
        // Stops the test if the action is not found, since the next picture would otherwise show
        // the list without the form.
        ASSERT_TRUE(clickAction(screen->table(), 0, QStringLiteral("edit")));
        QTest::qWait(1500);
        EXPECT_TRUE(window().grab().save(QStringLiteral("%1/user-form-edit-%2.png").arg(screenshotDir(), code16)));
        m_window.reset();
    }
}

}  // namespace
}  // namespace korval::test

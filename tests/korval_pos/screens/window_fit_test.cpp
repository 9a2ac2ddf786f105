// The window on a 1366 × 768 screen: it takes that size, what a page keeps at its foot
// stays in sight, a page lower than the window scrolls rather than squeezing, and
// restoring the window keeps it on the screen.
#include "shell_fixture.h"

#include "korval_pos/screens/home/home_screen.h"
#include "korval_pos/screens/settings/settings_screen.h"
#include "korval_pos/screens/users/users_screen.h"
#include "korval_pos/widgets/home/home_tiles.h"
#include "korval_pos/widgets/list/list_page_shell.h"
#include "korval_pos/widgets/paginator.h"
#include "korval_pos/widgets/shell/title_bar.h"
#include "korval_pos/widgets/users/user_roles.h"
#include "korval_pos/widgets/shell/window_frame.h"

#include <QLabel>

#include <QScreen>
#include <QToolButton>

namespace korval::test {
namespace {

class WindowFitTest : public ShellFixture {
protected:
    // Signed in with every role, at the route, in a window of the size.
    RoutePage* openAt(const QString& route, QSize size)
    {
        if (!m_window) {
            openWindow(QStringLiteral("/device-mode"));
            app().setUser(admin);
        }
        window().resize(size);
        EXPECT_TRUE(navigator().push(route)) << route.toStdString();
        QCoreApplication::processEvents();
        return navigator().top();
    }
    // The widget lies wholly inside the window.
    bool inWindow(QWidget* widget)
    {
        const QRect shown(widget->mapTo(&window(), QPoint(0, 0)), widget->size());
        return widget->isVisible() && window().rect().contains(shown);
    }
    // Nothing in the page is squeezed below what its layout needs.
    static bool fits(QWidget* page) { return page->minimumSizeHint().height() <= page->height() && page->minimumSizeHint().width() <= page->width(); }

    void SetUp() override
    {
        ShellFixture::SetUp();
        openServiceWithDevice();
        admin = addUser(QStringLiteral("Amal"), QStringLiteral("amal"), QStringLiteral("pw"), roles::allRoles());
        for (int i = 1; i <= 14; ++i)
            addUser(QStringLiteral("Cashier %1").arg(i), QStringLiteral("cashier%1").arg(i), QStringLiteral("pw"),
                    {QStringLiteral("sell")});
    }

    User admin;
};

TEST_F(WindowFitTest, At1366By768TheHomeFooterAndTheUsersPaginatorAreInSight)
{
    auto* home = qobject_cast<HomeScreen*>(openAt(QStringLiteral("/home"), QSize(1366, 768)));
    ASSERT_TRUE(home);
    EXPECT_EQ(window().size(), QSize(1366, 768));
    EXPECT_LE(window().minimumHeight(), 700);
    EXPECT_TRUE(inWindow(home->footer()));
    EXPECT_TRUE(inWindow(home->footer()->userLabel()));

    auto* users = qobject_cast<UsersScreen*>(openAt(QStringLiteral("/users"), QSize(1366, 768)));
    ASSERT_TRUE(users);
    ASSERT_TRUE(QTest::qWaitFor([&] { return users->shell()->paginator() != nullptr; }, 2000));
    EXPECT_TRUE(inWindow(users->shell()->paginator()));
}

TEST_F(WindowFitTest, PagesLowerThanTheWindowScrollInsteadOfSqueezing)
{
    const QSize smallest = MainWindow::kMinimumSize;
    for (const char* route : {"/home", "/users", "/sales", "/pointsOfSales", "/login", "/device-mode"}) {
        RoutePage* page = openAt(QString::fromLatin1(route), smallest);
        ASSERT_TRUE(page) << route;
        EXPECT_EQ(window().size(), smallest) << route;
        EXPECT_TRUE(fits(page)) << route << " needs " << page->minimumSizeHint().height() << " of " << page->height();
    }
    auto* settings = qobject_cast<SettingsScreen*>(openAt(QStringLiteral("/settings"), smallest));
    ASSERT_TRUE(settings);
    for (int i = 0; i < SettingsScreen::kPageCount; ++i) {
        ASSERT_TRUE(settings->selectPage(i));
        QCoreApplication::processEvents();
        EXPECT_TRUE(fits(settings)) << "settings page " << i;
        EXPECT_TRUE(fits(settings->currentPage())) << "settings page " << i << " needs "
                                                   << settings->currentPage()->minimumSizeHint().height() << " of "
                                                   << settings->currentPage()->height();
    }
}

TEST_F(WindowFitTest, RestoringKeepsTheWindowOnTheScreen)
{
    const QRect screen(0, 0, 1366, 728);  // 768 less the task bar
    const QSize minimum = MainWindow::kMinimumSize;
    struct Case {
        const char* what;
        QRect window, expected;
    };
    for (const Case& c : {
             Case{"already on the screen", QRect(100, 20, 1100, 700), QRect(100, 20, 1100, 700)},
             Case{"centred, taller than the screen", QRect(183, -16, 1000, 800), QRect(183, 0, 1000, 728)},
             Case{"beyond the bottom right", QRect(900, 500, 1000, 640), QRect(366, 88, 1000, 640)},
             Case{"above and left of it", QRect(-300, -200, 1000, 640), QRect(0, 0, 1000, 640)},
             Case{"wider than the screen", QRect(0, 0, 2000, 700), QRect(0, 0, 1366, 700)},
         })
        EXPECT_EQ(fitOnScreen(c.window, screen, minimum), c.expected) << c.what;
    // A screen smaller than the minimum size: the title bar stays on it.
    EXPECT_EQ(fitOnScreen(QRect(50, -100, 1000, 800), QRect(0, 0, 800, 600), minimum), QRect(0, 0, 1000, 640));

    // The window restored through its own control, from a place above the screen.
    openAt(QStringLiteral("/home"), MainWindow::kMinimumSize);
    const QRect available = window().screen()->availableGeometry();
    window().setGeometry(QRect(available.topLeft() + QPoint(20, -100), QSize(1000, 800)));
    window().showMaximized();
    ASSERT_TRUE(window().isMaximized());
    TitleBar* bar = qobject_cast<HomeScreen*>(navigator().top())->titleBar();
    QTest::mouseClick(bar->maximizeButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window().isMaximized(); }, 2000));
    QCoreApplication::processEvents();
    EXPECT_GE(window().geometry().top(), available.top());
    EXPECT_GE(window().geometry().left(), available.left());
    EXPECT_EQ(bar->maximizeButton()->toolTip(), QStringLiteral("تكبير"));
}

// On a display without a window manager (the test's own X server) as with one: the
// window opens over the screen's free area, and its maximise control restores it to a
// window on the screen and maximises it again.
TEST_F(WindowFitTest, TheWindowOpensMaximisedAndItsControlRestoresAndMaximisesIt)
{
    openAt(QStringLiteral("/home"), MainWindow::kMinimumSize);
    window().hide();
    window().showCentredMaximized();
    const QRect available = window().screen()->availableGeometry();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window().geometry() == available; }, 3000)) << window().geometry().width();
    TitleBar* bar = qobject_cast<HomeScreen*>(navigator().top())->titleBar();
    QTest::qWait(50);
    EXPECT_EQ(bar->maximizeButton()->toolTip(), QStringLiteral("استعادة"));

    QTest::mouseClick(bar->maximizeButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window().geometry() != available; }, 3000));
    EXPECT_EQ(window().size(), MainWindow::kMinimumSize);
    EXPECT_TRUE(available.contains(window().geometry()));
    EXPECT_EQ(bar->maximizeButton()->toolTip(), QStringLiteral("تكبير"));

    QTest::mouseClick(bar->maximizeButton(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window().geometry() == available; }, 3000));
    EXPECT_EQ(bar->maximizeButton()->toolTip(), QStringLiteral("استعادة"));
}

}  // namespace
}  // namespace korval::test

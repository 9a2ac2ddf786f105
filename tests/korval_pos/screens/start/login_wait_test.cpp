// The sign-in screen's wait after wrong passwords: typed at this screen only, and told in
// full.
#include "../shell_fixture.h"

#include "korval_pos/screens/start/login_screen.h"
#include "korval_pos/services/helpers/access/user_helper.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace korval::test {
namespace {

// Checks where failed sign-ins count against a user: the helper is fed wrong passwords directly,
// then the right one is typed into the real login screen and the outcome is watched there. SetUp
// prepares one user and takes the delay out of the password check. Each test makes its failures
// before toLogin() opens the window, so the screen meets a count that already exists.
class LoginWaitTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        openServiceWithDevice();
        settings().setString(QStringLiteral("deviceMode"), QStringLiteral("PRIMARY"));
        addUser(QStringLiteral("Owner"), QStringLiteral("owner"), QStringLiteral("Pass-1"), {QStringLiteral("sell")});
        LoginScreen::checkDelayMs() = 0;
    }
    LoginScreen* toLogin()
    {
        startWindow();
        window().resize(1366, 768);
        EXPECT_TRUE(waitForTop(QStringLiteral("/login")));
        return topAs<LoginScreen>();
    }
};

TEST_F(LoginWaitTest, WrongPasswordsOverTheNetworkLeaveTheOwnerIn)
{
    UserHelper& users = *service().userHelper;
    // Ten failures marked as coming from the LAN; the right password afterwards must still open
    // the home page.
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(users.authenticateUser(QStringLiteral("owner"), QStringLiteral("wrong"), UserHelper::SignInPlace::Lan));
    LoginScreen* login = toLogin();
    ASSERT_TRUE(login);
    QTest::keyClicks(login->passwordField(), QStringLiteral("Pass-1"));
    QTest::mouseClick(login->loginButton(), Qt::LeftButton);
    EXPECT_TRUE(waitForTop(QStringLiteral("/home")));
}

// Wrong passwords typed here: the wait is said, every word of it on screen.
TEST_F(LoginWaitTest, TheScreensOwnWaitIsToldInFull)
{
    UserHelper& users = *service().userHelper;
    // The place is left out here, and the default counts as this screen, so the right password
    // below runs into the wait.
    for (int i = 0; i < 10; ++i) users.authenticateUser(QStringLiteral("owner"), QStringLiteral("wrong"));
    LoginScreen* login = toLogin();
    ASSERT_TRUE(login);
    QTest::keyClicks(login->passwordField(), QStringLiteral("Pass-1"));
    QTest::mouseClick(login->loginButton(), Qt::LeftButton);
    QLabel* error = login->errorText();
    ASSERT_TRUE(QTest::qWaitFor([&] { return error->text().startsWith(QStringLiteral("Too many failed attempts")); }, 3000));
    // Waits beyond the error box's opening time, since heights measured halfway would be too
    // small.
    QTest::qWait(LoginScreen::kErrorBoxMs + 200);
    EXPECT_TRUE(error->isVisible());
    // heightForWidth() is what the wrapped text needs at the label's present width; a lower label
    // would cut off lines.
    EXPECT_GE(error->height(), error->heightForWidth(error->width())) << error->text().toStdString();
    EXPECT_GE(error->parentWidget()->height(), error->geometry().bottom());
}

}  // namespace
}  // namespace korval::test

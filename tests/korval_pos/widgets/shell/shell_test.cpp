/*
 * Walks through the window's life with mouse and key events: splash, choice of device mode, login,
 * guarded routes, change of language and logout, then the small text helpers of the title bar. The
 * results are read back from the navigator's stack of route names, the settings and the app state.
 * Settings, device and users have to be in place before startWindow(), because the splash picks
 * the next page from them, while openWindow() goes straight to a named route. Much of the work
 * finishes on timers or animations, so the tests wait for a page or a state instead of reading it
 * right after the click.
 */
#include "../../screens/painted_text.h"
#include "../../screens/shell_fixture.h"

#include "korval_pos/screens/sell_layouts/sell_screen.h"
#include "korval_pos/screens/start/device_mode_selector_screen.h"
#include "korval_pos/screens/home/home_screen.h"
#include "korval_pos/screens/start/login_screen.h"
#include "korval_pos/widgets/shell/logout_alert.h"
#include "korval_pos/screens/placeholder/placeholder_screen.h"
#include "korval_pos/screens/catalogue/import_preview_screen.h"
#include "korval_pos/screens/catalogue/products_scale_screen.h"
#include "korval_pos/screens/sales/sales_screen.h"
#include "korval_pos/screens/route_table.h"
#include "korval_pos/widgets/shell/alert_cards.h"
#include "korval_pos/widgets/start/mode_tile.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_pos/widgets/shell/title_bar.h"
#include "korval_pos/services/helpers/sales/session_helper.h"
#include "korval_shared/l10n/active_language.h"

#include <QApplication>
#include <QComboBox>
#include <QEnterEvent>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace korval::test {
namespace {

// The roles toLogin() gives its cashier by default. A test about refused pages passes a shorter
// list.
const QStringList kAllRoles = {QStringLiteral("sell"), QStringLiteral("sales"), QStringLiteral("userManage")};

class ShellTest : public ShellFixture {
protected:
    // A paired primary with one cashier, at the login screen.
    LoginScreen* toLogin(const QStringList& roles = kAllRoles)
    {
        // The order matters: with PRIMARY and a device stored, the splash leads to the login;
        // without the device it would lead to "/reconnect".
        openServiceWithDevice();
        settings().setString(QStringLiteral("deviceMode"), QStringLiteral("PRIMARY"));
        addUser(QStringLiteral("Amal"), QStringLiteral("amal"), QStringLiteral("Pass-1"), roles);
        startWindow();
        // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void. If
        // the page does not come, the result may be null, so callers should check it.
        EXPECT_TRUE(waitForTop(QStringLiteral("/login")));
        return topAs<LoginScreen>();
    }

    // Types behind whatever the field already holds, so the field must be empty. It returns right
    // after the click, while the password check may still be running.
    void signIn(LoginScreen* login, const QString& password)
    {
        QTest::keyClicks(login->passwordField(), password);
        QTest::mouseClick(login->loginButton(), Qt::LeftButton);
    }
};

// The first run as a person meets it: the device-mode selector over the splash screen,
// a click on a tile, the next page in its place.
TEST_F(ShellTest, FirstRunChoosesDeviceModeWithTheMouse)
{
    struct Case {
        bool primary;
        const char* mode;
        const char* next;
    };
    for (const Case c : {Case{true, "PRIMARY", "/reconnect"}, Case{false, "POS", "/pos-discovery"}}) {
        // The first round stores a mode; left in place, it would keep the selector from showing in
        // the second.
        settings().remove(QStringLiteral("deviceMode"));
        startWindow();
        EXPECT_EQ(navigator().routeNames(), (QStringList{QStringLiteral("/"), QStringLiteral("/device-mode")}));
        auto* selector = topAs<DeviceModeSelectorScreen>();
        ASSERT_TRUE(selector);
        EXPECT_TRUE(selector->tilesSideBySide());
        ModeTile* tile = c.primary ? selector->primaryTile() : selector->posTile();
        QTest::mouseClick(tile, Qt::LeftButton);
        EXPECT_EQ(settings().getString(QStringLiteral("deviceMode")), QString::fromLatin1(c.mode));
        // The next page takes the selector's place instead of lying over it: the stack is still
        // two deep, with the splash at the bottom.
        EXPECT_EQ(navigator().routeNames(), (QStringList{QStringLiteral("/"), QString::fromLatin1(c.next)}));
        // The splash beneath is not the top page: it leaves the chosen page alone.
        QTest::qWait(30);
        EXPECT_EQ(navigator().topName(), QString::fromLatin1(c.next));
        // The window goes before the next round starts its own.
        m_window.reset();
    }
}

TEST_F(ShellTest, TilesStackWhenTheirWidthIsAtMost700)
{
    openWindow(QStringLiteral("/device-mode"));
    auto* selector = topAs<DeviceModeSelectorScreen>();
    // Lifts the window's own lower limit so that it cannot get in the way of the narrow sizes
    // below.
    window().setMinimumSize(0, 0);
    selector->resize(748, 800);  // 700 for the tiles after the margins
    EXPECT_FALSE(selector->tilesSideBySide());
    // One pixel more leaves 701 for the tiles, just over the limit, so they stand side by side
    // again.
    selector->resize(749, 800);
    EXPECT_TRUE(selector->tilesSideBySide());
}

// What the tile shows while the pointer comes and goes: the accent border and deeper
// shadow arrive over 180 ms, not at once, and leave the same way.
TEST_F(ShellTest, TileTakesItsHoverLookGradually)
{
    openWindow(QStringLiteral("/device-mode"));
    ModeTile* tile = topAs<DeviceModeSelectorScreen>()->primaryTile();
    const QString plain = QStringLiteral("1px solid rgba(0,0,0,20)");
    EXPECT_TRUE(tile->styleSheet().contains(plain));
    // The event is sent straight to the tile, so the test does not depend on where the real
    // pointer is.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QApplication::sendEvent(tile, &enter);
    EXPECT_TRUE(tile->hovered());
    // Read before the event loop runs again: the tile already counts as hovered, but its look has
    // not arrived at 1.
    EXPECT_LT(tile->hoverLook(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tile->hoverLook() == 1; }, 1000));
    EXPECT_TRUE(tile->styleSheet().contains(QStringLiteral("2px solid rgba(91,166,166,255)")));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(tile, &leave);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tile->hoverLook() == 0; }, 1000));
    EXPECT_TRUE(tile->styleSheet().contains(plain));
}

TEST_F(ShellTest, SplashCountsThroughTheFourSteps)
{
    // timings() hands out a shared value by reference, so it is set before the window builds its
    // splash.
    SplashScreen::timings() = SplashScreen::Timings{1, 1500, 1};  // a step outlasts a stall of the machine
    openWindow(QStringLiteral("/"));
    // The splash is replaced, and may be deleted, while the test still waits. A QPointer then
    // turns null, and the conditions below check it before each use.
    const QPointer<SplashScreen> splash = topAs<SplashScreen>();
    ASSERT_TRUE(splash);
    EXPECT_EQ(splash->shownPercent(), QStringLiteral("0%"));
    const QStringList texts = {QStringLiteral("Initializing..."), QStringLiteral("Loading data..."),
                               QStringLiteral("Connecting to sync service"), QStringLiteral("Ready")};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(QTest::qWaitFor([&] { return splash && splash->shownStatus() == texts[i]; }, 4000));
        // Four equal steps: i = 0 gives 25%, i = 3 gives 100%.
        const QString percent = QStringLiteral("%1%").arg(25 * (i + 1));
        // The figure counts up to the step's value within the step (by order, not by the
        // clock: a loaded machine may stretch a step).
        ASSERT_TRUE(QTest::qWaitFor([&] { return splash && splash->shownPercent() == percent; }, 3000));
        // The status must still be that of this step when the figure arrives: the count ends
        // before the next text appears.
        EXPECT_EQ(splash->shownStatus(), texts[i]);
    }
    // At 100% the bar is filled over its whole width of 320.
    EXPECT_TRUE(QTest::qWaitFor([&] { return splash && splash->barFillWidth() == 320; }, 200));
    EXPECT_TRUE(waitForTop(QStringLiteral("/device-mode")));
}

TEST_F(ShellTest, FirstScreenFollowsTheInstallationState)
{
    openWindow(QStringLiteral("/login"));  // any window: the decision reads the app state
    // The link is passed as a function, so each call of decide() reads m_posLink as it stands
    // then. The steps below change the state bit by bit and ask again.
    const auto decide = [&] { return decideFirstScreen(app(), [this] { return m_posLink; }); };
    EXPECT_EQ(decide().route, QStringLiteral("/device-mode"));
    app().setDeviceMode(QStringLiteral("PRIMARY"));
    EXPECT_EQ(decide().route, QStringLiteral("/reconnect"));
    app().setDevice(sampleDevice());
    EXPECT_EQ(decide().route, QStringLiteral("/login"));

    // The device set above does not count in this mode: without a known primary host the answer is
    // discovery.
    app().setDeviceMode(QStringLiteral("POS"));
    EXPECT_EQ(decide().route, QStringLiteral("/pos-discovery"));
    m_posLink.primaryHost = QStringLiteral("192.168.1.10");
    EXPECT_EQ(decide().route, QStringLiteral("/pos-link-confirm"));
    EXPECT_EQ(decide().argument.toString(), QStringLiteral("192.168.1.10"));
    // Once the primary has a name, the name is passed to the page instead of the host address.
    app().setPrimaryLink(std::nullopt, QStringLiteral("Front desk"), std::nullopt);
    EXPECT_EQ(decide().argument.toString(), QStringLiteral("Front desk"));
    // With a device token the link needs no confirming any more, so the terminal opens directly.
    m_posLink.hasDeviceToken = true;
    EXPECT_EQ(decide().route, QStringLiteral("/pos-terminal"));
}

TEST_F(ShellTest, SplashReplacesItselfAndStopsForAPendingImport)
{
    openServiceWithDevice();
    settings().setString(QStringLiteral("deviceMode"), QStringLiteral("PRIMARY"));
    // The file is handed over as a start argument. Its import page lies over the splash, although
    // the stored state alone would lead to the login.
    startWindow({QStringLiteral("/tmp/catalogue.tpos")});
    EXPECT_EQ(navigator().routeNames(), (QStringList{QStringLiteral("/"), QStringLiteral("/import")}));
    // Gives the splash time to move on, which it must not do while the import is on top.
    QTest::qWait(50);
    EXPECT_EQ(navigator().routeNames(), (QStringList{QStringLiteral("/"), QStringLiteral("/import")}));

    m_window.reset();
    startWindow();
    ASSERT_TRUE(waitForTop(QStringLiteral("/login")));
    // Depth 1 shows that the login took the splash's place and was not pushed over it.
    EXPECT_EQ(navigator().depth(), 1);
}

TEST_F(ShellTest, LoginWithRightAndWrongPassword)
{
    LoginScreen* login = toLogin();
    ASSERT_TRUE(login);
    // An entry reads initial, three spaces, name; section 1 of "A   Amal" is "Amal".
    EXPECT_EQ(login->userBox()->currentText().section(QStringLiteral("   "), 1), QStringLiteral("Amal"));

    // Empty: the field's own message at once, no error box.
    QTest::mouseClick(login->loginButton(), Qt::LeftButton);
    EXPECT_TRUE(login->fieldError()->isVisible());
    EXPECT_EQ(login->fieldError()->text(), QStringLiteral("Field is required"));
    // An empty field is refused before any check starts, so nothing is loading.
    EXPECT_FALSE(login->isLoading());

    // Differs from the right password only in the case of its first letter.
    signIn(login, QStringLiteral("pass-1"));
    // The click turns loading on at once, so this waits for the end of the check and does not pass
    // before it began.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !login->isLoading(); }));
    EXPECT_EQ(login->errorText()->text(), QStringLiteral("Incorrect password"));
    EXPECT_TRUE(login->errorText()->isVisible());
    // The cleared field is also what lets the next signIn() type into an empty one.
    EXPECT_TRUE(login->passwordField()->text().isEmpty());
    EXPECT_FALSE(app().user());

    signIn(login, QStringLiteral("Pass-1"));
    ASSERT_TRUE(waitForTop(QStringLiteral("/home")));
    EXPECT_EQ(navigator().routeNames(), QStringList{QStringLiteral("/home")});
    ASSERT_TRUE(app().user());
    EXPECT_EQ(app().user()->username, QStringLiteral("amal"));
    ASSERT_TRUE(app().session());
    // Signing in opens a session that belongs to this user.
    EXPECT_EQ(app().session()->user, *app().user()->id);
}

TEST_F(ShellTest, EnterWhileCheckingStartsNoSecondLogin)
{
    LoginScreen* login = toLogin();
    // Stretches the check so that the second Enter surely falls inside it.
    LoginScreen::checkDelayMs() = 150;
    QTest::keyClicks(login->passwordField(), QStringLiteral("Pass-1"));
    QTest::keyClick(login->passwordField(), Qt::Key_Return);
    EXPECT_TRUE(login->isLoading());
    QTest::keyClick(login->passwordField(), Qt::Key_Return);
    ASSERT_TRUE(waitForTop(QStringLiteral("/home")));
    // Longer than the 150 ms of a check: a second login, had one started, would have ended by now
    // and show as another session.
    QTest::qWait(200);
    EXPECT_EQ(navigator().routeNames(), QStringList{QStringLiteral("/home")});
    EXPECT_EQ(service().sessionHelper->countSessions(Filter::all()), 1);
}

TEST_F(ShellTest, NoUsersShowsTheNoticeOnly)
{
    openServiceWithDevice();
    openWindow(QStringLiteral("/login"));
    auto* login = topAs<LoginScreen>();
    ASSERT_TRUE(login);
    EXPECT_TRUE(login->showsNoUsers());
}

TEST_F(ShellTest, LanguageSwitchOnLoginRedrawsInPlaceRightToLeft)
{
    LoginScreen* login = toLogin();
    QTest::keyClicks(login->passwordField(), QStringLiteral("abc"));
    EXPECT_EQ(login->loginButton()->text().right(5), QStringLiteral("Login"));
    EXPECT_EQ(window().layoutDirection(), Qt::LeftToRight);

    login->languageBox()->setFocus();
    // Down moves the box from its first entry to the second, Arabic. The box needs the focus first
    // to receive the key.
    QTest::keyClick(login->languageBox(), Qt::Key_Down);
    EXPECT_EQ(settings().getString(QStringLiteral("locale")), QStringLiteral("ar"));
    EXPECT_EQ(ActiveLanguage::current(), UiLanguage::Arabic);
    // The same page, its typed text kept, now in Arabic and right to left.
    EXPECT_EQ(topAs<LoginScreen>(), login);
    EXPECT_EQ(login->passwordField()->text(), QStringLiteral("abc"));
    EXPECT_TRUE(login->loginButton()->text().endsWith(QStringLiteral("تسجيل الدخول")));
    EXPECT_EQ(login->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(login->languageBox()->currentIndex(), 1);

    QTest::keyClick(login->languageBox(), Qt::Key_Up);
    EXPECT_EQ(login->layoutDirection(), Qt::LeftToRight);
    EXPECT_TRUE(login->loginButton()->text().endsWith(QStringLiteral("Login")));
}

// The Arabic login's help line asks its question once: one question mark, its own.
TEST_F(ShellTest, TheArabicLoginAsksForHelpWithOneQuestionMark)
{
    LoginScreen* login = toLogin();
    login->languageBox()->setFocus();
    QTest::keyClick(login->languageBox(), Qt::Key_Down);
    ASSERT_EQ(ActiveLanguage::current(), UiLanguage::Arabic);
    // The help line is read from what is painted, so the login's intro has to be over first.
    QTest::qWait(LoginScreen::kIntroMs + 150);
    QString help;
    for (const QString& line : paintedLines(login))
        // Painted runs come in screen order, so the words of an Arabic line read reversed.
        if (line.contains(QStringLiteral("تحتاج")) && line.contains(QStringLiteral("مساعدة"))) help = line;
    ASSERT_FALSE(help.isEmpty());
    // Counts the Latin mark and the Arabic one, U+061F, together. One of each would make two, a
    // doubling that a count of either alone would miss.
    EXPECT_EQ(help.count(QLatin1Char('?')) + help.count(QChar(0x061F)), 1) << help.toStdString();
}

// The administrator a new shop comes with is named in the screen's language, before and
// after the language changes; a person's name stays as typed.
TEST_F(ShellTest, TheShopsFirstAdministratorIsNamedInTheScreensLanguage)
{
    openServiceWithDevice();
    settings().setString(QStringLiteral("deviceMode"), QStringLiteral("PRIMARY"));
    // The administrator's name is stored once in Arabic and once in English, and both must follow
    // the screen's language. The third name, a person's, must not.
    addUser(QStringLiteral("مدير النظام"), QStringLiteral("admin"), QStringLiteral("Pass-1"), kAllRoles);
    addUser(QStringLiteral("System Administrator"), QStringLiteral("root"), QStringLiteral("Pass-1"), kAllRoles);
    addUser(QStringLiteral("سارة"), QStringLiteral("sara"), QStringLiteral("Pass-1"), kAllRoles);
    startWindow();
    ASSERT_TRUE(waitForTop(QStringLiteral("/login")));
    LoginScreen* login = topAs<LoginScreen>();
    ASSERT_TRUE(login);
    QComboBox* users = login->userBox();
    // Reads the entries afresh on each call. The initial in front follows the name shown, so it
    // changes between S and م as well.
    const auto names = [users] {
        QStringList out;
        for (int i = 0; i < users->count(); ++i) out << users->itemText(i);
        return out;
    };
    EXPECT_EQ(users->currentIndex(), 0);
    EXPECT_EQ(names(), (QStringList{QStringLiteral("S   System Administrator"), QStringLiteral("S   System Administrator"),
                                    QStringLiteral("س   سارة")}));

    login->languageBox()->setFocus();
    QTest::keyClick(login->languageBox(), Qt::Key_Down);
    ASSERT_EQ(ActiveLanguage::current(), UiLanguage::Arabic);
    EXPECT_EQ(names(), (QStringList{QStringLiteral("م   مدير النظام"), QStringLiteral("م   مدير النظام"),
                                    QStringLiteral("س   سارة")}));
    // Renaming the entries must not move the choice, or the password below would be tried on
    // another user.
    EXPECT_EQ(users->currentIndex(), 0);

    // The one chosen still signs in under its own user name.
    QTest::keyClicks(login->passwordField(), QStringLiteral("Pass-1"));
    QTest::mouseClick(login->loginButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForTop(QStringLiteral("/home")));
    ASSERT_TRUE(app().user());
    // The first two entries look the same on screen, so only the user name tells which of them
    // signed in.
    EXPECT_EQ(app().user()->username, QStringLiteral("admin"));
}

TEST_F(ShellTest, LogoutAsksThenResetsTheStack)
{
    LoginScreen* login = toLogin();
    signIn(login, QStringLiteral("Pass-1"));
    ASSERT_TRUE(waitForTop(QStringLiteral("/home")));
    auto* home = topAs<HomeScreen>();
    EXPECT_EQ(home->titleBar()->userNameLabel()->text(), QStringLiteral("Amal"));
    EXPECT_EQ(home->titleBar()->badgeLabel()->text(), QStringLiteral("A"));
    // Kept to compare after the logout, which ends the sign-in but not the shift.
    const auto session = app().session();

    // "No", the close control and a click beside the dialog keep the user.
    const auto answers = std::vector<std::function<void(LogoutAlert*)>>{
        [](LogoutAlert* d) { QTest::mouseClick(d->noButton(), Qt::LeftButton); },
        [](LogoutAlert* d) { QTest::mouseClick(d->closeButton(), Qt::LeftButton); },
        [](LogoutAlert* d) { QTest::mouseClick(d->parentWidget(), Qt::LeftButton, {}, QPoint(5, 5)); },
    };
    // Each round waits until the dialog has closed, so that the next click on logout meets the
    // bare page and topCard() is the new dialog.
    for (const auto& answer : answers) {
        QTest::mouseClick(home->titleBar()->logoutButton(), Qt::LeftButton);
        auto* dialog = qobject_cast<LogoutAlert*>(window().modals().topCard());
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->question(), QStringLiteral("Do you want to log out ?"));
        answer(dialog);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window().modals().isOpen(); }, 2000));
        EXPECT_TRUE(app().user());
        EXPECT_EQ(navigator().topName(), QStringLiteral("/home"));
    }

    QTest::mouseClick(home->titleBar()->logoutButton(), Qt::LeftButton);
    auto* dialog = qobject_cast<LogoutAlert*>(window().modals().topCard());
    // Yes is clicked first and the two later clicks try to take it back while the dialog is
    // closing. The first answer has to win.
    QTest::mouseClick(dialog->yesButton(), Qt::LeftButton);
    // The answer counts once the dialog has played its way out; taps meanwhile change
    // nothing.
    QTest::mouseClick(dialog->noButton(), Qt::LeftButton);
    QTest::mouseClick(dialog->parentWidget(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(app().user());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app().user(); }, 2000));
    // The stack is reset to the splash alone, which then finds its way to the login as at a normal
    // start.
    EXPECT_EQ(navigator().routeNames(), QStringList{QStringLiteral("/")});
    EXPECT_EQ(app().session(), session);  // the shift stays open
    ASSERT_TRUE(waitForTop(QStringLiteral("/login")));
}

// Nobody signed in: the user bar names a guest in the screen's language.
TEST_F(ShellTest, WithoutASignedInUserTheBarNamesAGuestInTheScreensLanguage)
{
    openWindow(QStringLiteral("/login"));
    app().setUser(std::nullopt);
    // Built on its own over the window, so the user bar can be examined without opening a page
    // that needs a sign-in.
    TitleBar bar(window().context(), QStringLiteral("x"), {.showUserBar = true}, &window());
    const std::pair<const char*, const char*> cases[] = {{"en", "Guest"}, {"ar", "ضيف"}};
    for (const auto& [code, guest] : cases) {
        app().setLocale(QString::fromLatin1(code));
        // Lets the event loop run, so that the bar can take up the new language.
        QTest::qWait(20);
        EXPECT_EQ(bar.userNameLabel()->text(), QString::fromUtf8(guest)) << code;
    }
    app().setLocale(QStringLiteral("en"));
}

TEST_F(ShellTest, RoutesNeedSignInAndTheModuleRole)
{
    LoginScreen* login = toLogin({QStringLiteral("sell")});
    // A refused push returns false and leaves the stack as it was.
    EXPECT_FALSE(navigator().push(QStringLiteral("/home")));  // nobody signed in yet
    EXPECT_EQ(navigator().topName(), QStringLiteral("/login"));
    signIn(login, QStringLiteral("Pass-1"));
    ASSERT_TRUE(waitForTop(QStringLiteral("/home")));

    // This cashier holds the "sell" role alone, which opens none of these.
    for (const char* refused : {"/sales", "/users", "/settings/sync", "/products", "/bond", "/reports"}) {
        EXPECT_FALSE(navigator().push(QString::fromLatin1(refused))) << refused;
        EXPECT_EQ(navigator().topName(), QStringLiteral("/home"));
    }
    // Looks at the newest card and not at their number, since the layer keeps at most five while
    // six routes are refused here.
    const auto cards = window().alerts().cards();
    ASSERT_FALSE(cards.empty());
    EXPECT_EQ(cards.back()->title(), QStringLiteral("Access denied"));
    EXPECT_TRUE(cards.back()->isError());

    EXPECT_TRUE(navigator().push(QStringLiteral("/sell")));
    EXPECT_TRUE(qobject_cast<SellScreen*>(navigator().top()));
    // Names that only look like listed ones open home.
    for (const char* unknown : {"/Home", "/home/", "/sales?x=1"}) {
        // Names are matched to the letter: a capital, a closing slash or a query makes them
        // unknown. Such a push succeeds but ends on home, so "/sales?x=1" does not get round the
        // role that "/sales" asks for.
        EXPECT_TRUE(navigator().push(QString::fromLatin1(unknown))) << unknown;
        EXPECT_TRUE(qobject_cast<HomeScreen*>(navigator().top())) << unknown;
    }
    // A fixed count: whoever adds or removes a route has to change it here too.
    EXPECT_EQ(routeTableNames().size(), 38);
}

TEST_F(ShellTest, APageNotBuiltYetCarriesItsOwnTitle)
{
    openWindow(QStringLiteral("/login"));
    // Together these roles let all four routes below through.
    app().setUser(addUser(QStringLiteral("Amal"), QStringLiteral("amal"), QStringLiteral("pw"),
                          {QStringLiteral("sell"), QStringLiteral("sales"), QStringLiteral("inventoryManage")}));
    struct Case {
        const char* route;
        const char* english;
        const char* arabic;
    };
    for (const Case& c : {Case{"/sell", "Sell", "بيع"}, Case{"/sales", "Sales", "مبيعات"},
                          Case{"/import-preview", "Import Preview", "معاينة الاستيراد"},
                          Case{"/products-scale", "Scale Products", "منتجات الميزان"}}) {
        // Each round ends in Arabic, so English has to be set again before the next page opens.
        app().setLocale(QStringLiteral("en"));
        ASSERT_TRUE(navigator().push(QString::fromLatin1(c.route))) << c.route;
        // Each of these routes has its own screen now.
        RoutePage* top = navigator().top();
        if (QLatin1String(c.route) == QLatin1String("/sell")) ASSERT_TRUE(qobject_cast<SellScreen*>(top));
        else if (QLatin1String(c.route) == QLatin1String("/sales")) ASSERT_TRUE(qobject_cast<SalesScreen*>(top));
        else if (QLatin1String(c.route) == QLatin1String("/import-preview")) ASSERT_TRUE(qobject_cast<ImportPreviewScreen*>(top));
        else if (QLatin1String(c.route) == QLatin1String("/products-scale")) ASSERT_TRUE(qobject_cast<ProductsScaleScreen*>(top));
        else ASSERT_TRUE(qobject_cast<PlaceholderScreen*>(top)) << c.route;
        // Searched within the top page, because the pages beneath it stay open and may have title
        // bars of their own.
        auto* page = top->findChild<TitleBar*>();
        ASSERT_TRUE(page) << c.route;
        EXPECT_EQ(page->titleLine(), QStringLiteral("Korval Accounting Software  ·  ") + QString::fromUtf8(c.english));
        // The open page follows a switch of language.
        app().setLocale(QStringLiteral("ar"));
        EXPECT_EQ(page->titleLine(), QStringLiteral("برنامج كورفال المحاسبي  ·  ") + QString::fromUtf8(c.arabic));
        // A slash would mean that the bare route name had slipped into the title.
        EXPECT_FALSE(page->titleLine().contains(QLatin1Char('/'))) << c.route;
    }
    // Every route has a title of its own, in both languages, apart from the first run's.
    for (const QString& route : routeTableNames()) {
        if (QStringList{"/", "/login", "/recovery", "/reconnect", "/device-mode"}.contains(route)) continue;
        for (const char* code : {"en", "ar"}) {
            app().setLocale(QString::fromLatin1(code));
            EXPECT_FALSE(routeTitle(route).isEmpty()) << route.toStdString() << " " << code;
        }
    }
    app().setLocale(QStringLiteral("en"));
}

TEST_F(ShellTest, LinkConfirmShowsTheNameOrADash)
{
    openWindow(QStringLiteral("/login"));
    navigator().push(QStringLiteral("/pos-link-confirm"), QStringLiteral("Front desk"));
    EXPECT_EQ(navigator().top()->findChild<QLabel*>(QStringLiteral("detail"))->text(), QStringLiteral("Front desk"));
    // The argument may be of any type. A number is no name, so the page shows the dash and not
    // "42".
    navigator().push(QStringLiteral("/pos-link-confirm"), 42);
    EXPECT_EQ(navigator().top()->findChild<QLabel*>(QStringLiteral("detail"))->text(), QStringLiteral("—"));
}

TEST(TitleBarTextTest, ClockAndInitials)
{
    // Hour 0 is written as 12 AM, and hour 12 below stays 12 with PM; 23 becomes 11. Minutes keep
    // two digits.
    EXPECT_EQ(clockTimeText(QDateTime(QDate(2025, 1, 5), QTime(0, 30))), QStringLiteral("12:30 AM"));
    EXPECT_EQ(clockTimeText(QDateTime(QDate(2025, 1, 5), QTime(12, 5))), QStringLiteral("12:05 PM"));
    EXPECT_EQ(clockTimeText(QDateTime(QDate(2025, 1, 5), QTime(23, 59))), QStringLiteral("11:59 PM"));
    EXPECT_EQ(clockDateText(QDateTime(QDate(2025, 1, 5), QTime(9, 0))), QStringLiteral("2025-01-05"));
    EXPECT_EQ(nameInitial(std::nullopt), QStringLiteral("?"));
    EXPECT_EQ(nameInitial(QString()), QStringLiteral("?"));
    EXPECT_EQ(nameInitial(QStringLiteral("omar")), QStringLiteral("O"));
    // The initial is a whole character as a reader sees it, not one code unit: the e keeps its
    // combining accent when it is raised to a capital.
    EXPECT_EQ(nameInitial(QStringLiteral("e\u0301mile")), QStringLiteral("E\u0301"));
    // The emoji and its skin tone are two code points, four UTF-16 units, and must stay together.
    EXPECT_EQ(nameInitial(QStringLiteral("👍🏽 team")), QStringLiteral("👍🏽"));
}

}  // namespace
}  // namespace korval::test

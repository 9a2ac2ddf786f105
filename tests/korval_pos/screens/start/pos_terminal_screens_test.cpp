// A terminal's road driven by mouse and keys against the primary's real server on
// loopback (the same process plays both): discovery, linking and approval, sign-in, the
// home page, a lost session, revocation and unlinking; and pictures of each page.
#include "../screenshot_support.h"
#include "../shell_fixture.h"

#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/screens/start/pos_discovery_screen.h"
#include "korval_pos/screens/start/pos_link_confirm_screen.h"
#include "korval_pos/screens/start/pos_login_screen.h"
#include "korval_pos/screens/start/pos_terminal_home_screen.h"
#include "korval_pos/screens/start/pos_terminal_shell.h"
#include "korval_pos/services/helpers/access/role_rules.h"
#include "korval_pos/services/helpers/devices/device_helper.h"
#include "korval_pos/services/helpers/devices/pos_link_approvals.h"
#include "korval_pos/services/helpers/devices/pos_terminal_helper.h"
#include "korval_pos/services/lan/lan_discovery_service.h"
#include "korval_pos/services/lan/pos_router.h"
#include "korval_pos/services/lan/pos_terminal_api_client.h"
#include "korval_pos/services/lan/primary_server_service.h"
#include "korval_pos/services/secure_storage.h"
#include "korval_pos/widgets/dialogs/confirm_dialog.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/start/pos_manual_ip_dialog.h"
#include "test_fixtures/shop_owner.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace korval::test {
namespace {

// Plays a terminal's pages through the window while acting for the primary directly on its
// database and helpers: approving, rejecting, revoking. SetUp starts the shared server first,
// because discovery needs the port it was given, and connects the pages to this fixture's own
// client. The tests then go from discovery to linking to the terminal shell, whose inner pages are
// reached through shellPage(). Changes made on the primary show on the terminal only after it asks
// again, so most steps wait on a condition with a time limit. TearDown closes the window before it
// takes the client and server away.
class PosTerminalScreensTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        openServiceWithDevice();
        // The server is one object for the whole process, so the address, port and callbacks set
        // here would reach later tests if TearDown did not put them back.
        PrimaryServerService& server = PrimaryServerService::instance();
        server.logFile.clear();
        server.address = QHostAddress(QHostAddress::LocalHost);
        // Port 0 lets the system choose a free port. The real number is known only after start(),
        // so boundPort() has to be read below that call.
        server.port = 0;
        server.deviceSource = [this] { return service().deviceHelper->getDevice(); };
        // An empty optional: the primary has no session of its own while the terminal signs in.
        server.sessionSource = [] { return std::optional<Session>(); };
        // The server words refusals in English whatever language the terminal shows, so the Arabic
        // reasons expected further down have to be worded on the terminal's side.
        server.describeRefusal = [](const Refusal& refusal) { return refusalText(refusal, RefusalTexts::english()); };
        server.bindDatabaseService(service());
        server.start();
        addUser(QStringLiteral("Amal Hassan"), QStringLiteral("amal"), QStringLiteral("s3cret"), {QStringLiteral("sell")});
        addUser(QStringLiteral("Omar"), QStringLiteral("omar"), QStringLiteral("pw-omar"), {QStringLiteral("sell")});
        // Hands out a pointer to a member of this fixture, which is why TearDown sets the instance
        // back to null before the fixture goes.
        PosTerminalApiClient::setInstance(&client);
        // The sweep covers 127.0.0.0/24 from an address of its own, on the test server's port.
        PosDiscoveryScreen::network() = {.localIp = [] { return std::optional<QString>(QStringLiteral("127.0.0.250")); },
                                         .port = server.boundPort()};
        // The splash learns of the link from this test's client, and so from the in-memory storage
        // behind it. bootstrap() comes before the host and the token are asked for.
        SplashScreen::posLinkReader() = [this] {
            client.bootstrap();
            return PosTerminalLink{.primaryHost = client.primaryHost(), .hasDeviceToken = client.hasDeviceToken()};
        };
        settings().setString(QStringLiteral("deviceMode"), QStringLiteral("POS"));
    }
    void TearDown() override
    {
        // The window goes first: its pages work with the client and the server that the next lines
        // take away.
        m_window.reset();
        PosTerminalApiClient::setInstance(nullptr);
        PrimaryServerService& server = PrimaryServerService::instance();
        // Stopped before its settings change, so no request arrives while the callbacks are being
        // cleared.
        server.stop();
        server.port = PrimaryServerService::kPort;
        server.address = QHostAddress(QHostAddress::AnyIPv4);
        // This callback captures the fixture; left in the shared server it would point at a
        // destroyed object.
        server.deviceSource = nullptr;
        server.sessionSource = nullptr;
        server.describeRefusal = nullptr;
        ShellFixture::TearDown();
    }

    // The navigator's top stays the shell while the shell changes its inner page, so the page is
    // looked up there. Null means that another screen is on top or another page is showing, which
    // lets callers poll until the page they want appears.
    template <class T>
    T* shellPage()
    {
        auto* shell = topAs<PosTerminalShell>();
        return shell ? qobject_cast<T*>(shell->currentPage()) : nullptr;
    }
    // Collects the texts of one kind of message present in the window at this moment. Comparing
    // the whole list with a single text therefore also proves that no second message of that kind
    // is there.
    QStringList floating(FloatingMessage::Kind kind)
    {
        QStringList texts;
        for (auto* m : window().findChildren<FloatingMessage*>())
            if (m->kind() == kind) texts << m->text();
        return texts;
    }
    // Gives the most recently registered terminal, or an empty string when there is none. The
    // picture test links once per language, and the descending order picks the link of the current
    // round.
    QString onlyTerminalId()
    {
        const auto row = db().queryOne(QStringLiteral("SELECT id FROM pos_terminals ORDER BY registeredAt DESC LIMIT 1"));
        return row ? qs(row->at("id").get<std::string>()) : QString();
    }
    // Not added to the user table: the approvals receive this object itself, with the role it
    // carries.
    const User manager{.id = QStringLiteral("u-set"), .roles = {QStringLiteral("settingsManage")}};

    // Declared before the client, which is built on it: members are constructed in this order and
    // destroyed in reverse, so the storage outlives the client.
    MemorySecureStorage storage;
    PosTerminalApiClient client{storage};
};

// One link carried through its whole life. Each stage starts from the state the one before it
// left, so the order of the blocks matters.
TEST_F(PosTerminalScreensTest, FindLinkAwaitApprovalSignInLoseTheSessionAndUnlink)
{
    openWindow(QStringLiteral("/pos-discovery"));
    auto* discovery = topAs<PosDiscoveryScreen>();
    ASSERT_TRUE(discovery);
    // Opening the page starts the sweep by itself, and the rescan button stays disabled until it
    // is over.
    EXPECT_TRUE(discovery->isScanning());
    EXPECT_FALSE(discovery->rescanButton()->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !discovery->isScanning(); }, 15000));
    ASSERT_EQ(discovery->found().size(), 1u);
    EXPECT_EQ(discovery->subtitle()->text(), "Scanning the local network (127.0.0.250)…");
    QPushButton* tile = discovery->tile(0);
    ASSERT_TRUE(tile);
    // The label starts with an invisible left-to-right mark (U+200E), so comparing with the bare
    // name would fail.
    EXPECT_EQ(tile->findChild<QLabel*>(QStringLiteral("primaryLabel"))->text(), QChar(0x200E) + QStringLiteral("Company"));
    QTest::mouseClick(tile, Qt::LeftButton);
    ASSERT_TRUE(waitForTop(QStringLiteral("/pos-link-confirm")));
    // Picking the tile gives the host to both the client and the app state, before any link has
    // been asked for.
    EXPECT_EQ(client.primaryHost(), "127.0.0.1");
    EXPECT_EQ(app().primaryHost(), "127.0.0.1");
    EXPECT_EQ(app().primaryDeviceName(), "Company");

    auto* link = topAs<PosLinkConfirmScreen>();
    ASSERT_TRUE(link);
    EXPECT_EQ(link->nicknameField()->text(), PosTerminalApiClient::defaultNickname());
    // The field comes filled with a default name, so it is emptied to reach the refusal.
    link->nicknameField()->clear();
    QTest::mouseClick(link->linkButton(), Qt::LeftButton);
    EXPECT_EQ(link->errorText()->text(), "الاسم مطلوب");
    EXPECT_TRUE(onlyTerminalId().isEmpty());  // nothing was sent
    // The spaces around the name are typed on purpose: the row read back below must hold "Till 7"
    // without them.
    QTest::keyClicks(link->nicknameField(), QStringLiteral("  Till 7 "));
    QTest::keyClick(link->nicknameField(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return link->waitingText()->isVisible(); }, 5000));
    // The code is read from the client and then looked for in the waiting text, so the user sees
    // the same six characters the client holds.
    const QString code = client.linkCode();
    EXPECT_EQ(code.size(), 6);
    EXPECT_EQ(link->waitingText()->text(), "Waiting for approval on the primary — code " + code);
    EXPECT_EQ(qs(db().queryOne(QStringLiteral("SELECT nickname FROM pos_terminals"))->at("nickname").get<std::string>()), "Till 7");
    // Discovery gave the shorter "Company"; once the link is requested the app holds the fuller
    // name, which the home page shows later.
    EXPECT_EQ(app().primaryDeviceName(), "Company · متجر");
    // Longer than one polling interval, so a page that took a pending link for an approved one
    // would have moved on by now.
    QTest::qWait(PosLinkConfirmScreen::kPollMs + 300);
    EXPECT_EQ(navigator().topName(), "/pos-link-confirm");  // still waiting
    // Approval is written on the primary's side without telling the page, which has to find it by
    // polling; hence the longer limit on the next wait.
    ASSERT_TRUE(PosLinkApprovals(db()).approve(manager, onlyTerminalId()));
    ASSERT_TRUE(waitForTop(QStringLiteral("/pos-terminal"), 8000));

    // Sign-in.
    PosLoginScreen* login = nullptr;
    // The pointer is fetched anew on each try and tested before isLoading() is called, as the
    // login page may not be there yet. When the wait succeeds, login is set and its users have
    // loaded.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (login = shellPage<PosLoginScreen>()) && !login->isLoading(); }, 5000));
    // The two people added in SetUp, each shown as the name with the user name in brackets.
    ASSERT_EQ(login->userBox()->count(), 2);
    EXPECT_EQ(login->userBox()->itemText(0), "Amal Hassan (amal)");
    QTest::keyClick(login->passwordField(), Qt::Key_Return);
    EXPECT_EQ(login->errorText()->text(), "كلمة المرور مطلوبة");
    QTest::keyClicks(login->passwordField(), QStringLiteral("wrong"));
    QTest::keyClick(login->passwordField(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !login->isSubmitting(); }, 5000));
    EXPECT_EQ(login->errorText()->text(), "invalid credentials");
    EXPECT_EQ(login->passwordField()->text(), "wrong");
    // A refused password stays in the field, so without this the next keys would make
    // "wrongs3cret".
    login->passwordField()->clear();
    QTest::keyClicks(login->passwordField(), QStringLiteral("s3cret"));
    QTest::mouseClick(login->loginButton(), Qt::LeftButton);

    PosTerminalHomeScreen* home = nullptr;
    // health() is empty until the first check has answered; waiting for a value keeps the badge
    // from being read too early.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (home = shellPage<PosTerminalHomeScreen>()) && home->health().has_value(); }, 5000));
    EXPECT_EQ(home->health(), true);
    EXPECT_EQ(home->statusBadge()->text(), "●  Connected");
    EXPECT_EQ(home->primaryName()->text(), "Company · متجر");
    EXPECT_EQ(home->endpoint()->text(), client.describeEndpoint());
    // The title bar names whoever the primary signed in, not a guest.
    ASSERT_TRUE(app().user());
    // The name and roles can only have come with the primary's answer, since the terminal's user
    // typed nothing but a password.
    EXPECT_EQ(app().user()->name, "Amal Hassan");
    EXPECT_TRUE(app().user()->roles.contains(QStringLiteral("sell")));
    QTest::mouseClick(home->sellButton(), Qt::LeftButton);
    EXPECT_EQ(floating(FloatingMessage::Kind::Success), QStringList{"✓  Sell on terminal — coming next tier"});

    // The primary restarted and forgot its sessions: the next check brings the login back.
    PrimaryServerService::instance().bindDatabaseService(service());
    QTest::mouseClick(home->refreshButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return (login = shellPage<PosLoginScreen>()) && !login->isLoading(); }, 5000));
    EXPECT_EQ(login->errorText()->text(), "Your session ended; sign in again");
    // The lost session also clears the signed-in user, so the title bar cannot go on naming her.
    EXPECT_FALSE(app().user());
    QTest::keyClicks(login->passwordField(), QStringLiteral("s3cret"));
    QTest::keyClick(login->passwordField(), Qt::Key_Return);
    // Comparing the optional with true is false while it is empty, so this waits for a finished
    // and successful check, not merely for the page.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (home = shellPage<PosTerminalHomeScreen>()) && home->health() == true; }, 5000));

    // Unlinking asks first; cancelled, everything stays.
    QTest::mouseClick(home->unlinkButton(), Qt::LeftButton);
    auto* question = window().findChild<ConfirmDialog*>();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->question(), "The link credentials will be removed from this device. You will need to pair again with a primary device.");
    QTest::mouseClick(question->cancelButton(), Qt::LeftButton);
    // Gives a mistaken unlinking time to happen before the token and the storage are checked.
    QTest::qWait(400);
    EXPECT_TRUE(client.hasDeviceToken());
    EXPECT_EQ(storage.values().size(), 3);

    // Logout tells the primary, then the login page.
    ASSERT_EQ(PrimaryServerService::instance().posRouter()->sessionCount(), 1);
    QTest::mouseClick(home->logoutButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shellPage<PosLoginScreen>() != nullptr; }, 5000));
    // The session ends on both sides: the primary no longer counts it and the client no longer
    // holds it.
    EXPECT_EQ(PrimaryServerService::instance().posRouter()->sessionCount(), 0);
    EXPECT_FALSE(client.hasSession());

    // Revoked on the primary: the login says so and offers the way back to discovery.
    ASSERT_TRUE(service().posTerminalHelper->revokeTerminal(User{.roles = {QStringLiteral("posManage")}}, onlyTerminalId()));
    // Revoking happens on the primary alone, so the login page is opened again to make it ask for
    // the users and meet the refusal.
    topAs<PosTerminalShell>()->open(QStringLiteral("/login"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return (login = shellPage<PosLoginScreen>()) && !login->isLoading(); }, 5000));
    EXPECT_EQ(login->errorText()->text(), "This device was revoked on the primary");
    // The reason is worded in the language it is read in, also after a switch.
    window().resize(kScreen);
    // The same page object is read before and after the switch, so the reason must be reworded in
    // place, without another visit to the primary.
    app().setLocale(QStringLiteral("ar"));
    EXPECT_EQ(login->errorText()->text(), QStringLiteral("تم إبطال هذا الجهاز على الجهاز الرئيسي"));
    EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("pos-login-revoked"), QStringLiteral("ar")));
    app().setLocale(QStringLiteral("en"));
    EXPECT_EQ(login->errorText()->text(), "This device was revoked on the primary");
    EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("pos-login-revoked"), QStringLiteral("en")));
    // A revoked terminal is offered no names, which leaves unlinking as the way on.
    EXPECT_EQ(login->userBox()->count(), 0);
    ASSERT_TRUE(login->unlinkButton()->isVisible());
    QTest::mouseClick(login->unlinkButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window().findChild<ConfirmDialog*>() != nullptr; }, 2000));
    QTest::mouseClick(window().findChild<ConfirmDialog*>()->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForTop(QStringLiteral("/pos-discovery")));
    // Confirmed, the unlinking empties the storage; the cancelled one above left its three entries
    // in place.
    EXPECT_TRUE(storage.values().isEmpty());
}

// A link rejected on the primary says so on the waiting page, in the language it is read in.
TEST_F(PosTerminalScreensTest, ARejectedLinkSaysSoInTheScreensLanguage)
{
    openWindow(QStringLiteral("/pos-discovery"));
    auto* discovery = topAs<PosDiscoveryScreen>();
    ASSERT_TRUE(discovery);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !discovery->isScanning(); }, 15000));
    ASSERT_TRUE(discovery->tile(0));
    QTest::mouseClick(discovery->tile(0), Qt::LeftButton);
    ASSERT_TRUE(waitForTop(QStringLiteral("/pos-link-confirm")));
    auto* link = topAs<PosLinkConfirmScreen>();
    // The default nickname is left as it is, which is enough for the link to be sent.
    QTest::mouseClick(link->linkButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return link->waitingText()->isVisible(); }, 5000));
    ASSERT_TRUE(PosLinkApprovals(db()).reject(manager, onlyTerminalId()));
    // The error text is empty while the link is pending, so any text here is the answer a later
    // poll brought.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !link->errorText()->text().isEmpty(); }, 8000));
    // A rejected link is worded like a revoked one.
    EXPECT_EQ(link->errorText()->text(), "This device was revoked on the primary");
    app().setLocale(QStringLiteral("ar"));
    EXPECT_EQ(link->errorText()->text(), QStringLiteral("تم إبطال هذا الجهاز على الجهاز الرئيسي"));
    app().setLocale(QStringLiteral("en"));
}

// A primary with an Arabic name and a tax number: on its card the name and the address
// start on the screen's reading side, the left in English and the right in Arabic.
TEST_F(PosTerminalScreensTest, AnArabicNamedPrimarysCardReadsFromTheScreensSide)
{
    // Changes a copy and saves it through the helper. The server gets its device from
    // deviceSource, which reads it again at each call, so the new name needs no restart.
    Device device = *service().deviceHelper->getDevice();
    device.companyName = QStringLiteral("مخابز النور الحديثة");
    device.taxNo = QStringLiteral("300123456700003");
    ASSERT_TRUE(service().deviceHelper->updateDevice(shopOwner(), device));
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        // Set before the window opens, so the card is laid out in this language from the start.
        settings().setString(QStringLiteral("locale"), QString::fromLatin1(code));
        openWindow(QStringLiteral("/pos-discovery"));
        window().resize(kScreen);
        auto* discovery = topAs<PosDiscoveryScreen>();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !discovery->isScanning(); }, 15000));
        QPushButton* tile = discovery->tile(0);
        ASSERT_TRUE(tile);
        auto* name = tile->findChild<QLabel*>(QStringLiteral("primaryLabel"));
        QLabel* address = nullptr;
        // The address is found by how its text begins, while the name has an object name to look
        // for.
        for (QLabel* l : tile->findChildren<QLabel*>())
            if (l->text().startsWith(QStringLiteral("127."))) address = l;
        ASSERT_TRUE(name && address);
        // The columns of the card, inside a label's box, where anything darker than the card is drawn.
        const QImage card = tile->grab().toImage();
        // Gives the first and last column with dark pixels inside a label's box, measured on the
        // picture of the tile. The box is mapped to the tile's coordinates, which match the
        // picture's when one widget unit is one pixel.
        const auto ink = [&card, tile](QLabel* label) {
            const QRect box(label->mapTo(tile, QPoint(0, 0)), label->size());
            // Both start outside the picture, so the first dark pixel found replaces both.
            int first = card.width(), last = -1;
            for (int x = box.left(); x <= box.right(); ++x)
                for (int y = box.top(); y <= box.bottom(); ++y)
                    if (qGray(card.pixel(x, y)) < 180) {
                        first = std::min(first, x);
                        last = std::max(last, x);
                    }
            return std::pair{first, last};
        };
        const auto [nameFirst, nameLast] = ink(name);
        const auto [addressFirst, addressLast] = ink(address);
        // Compares the drawn text, not the label boxes, which could line up while the text inside
        // them does not. Four pixels are allowed for the differing shapes of the first or last
        // characters: starts at 20 and 23 pass, 20 and 25 do not.
        if (QLatin1String(code) == QLatin1String("en")) EXPECT_LE(std::abs(nameFirst - addressFirst), 4);
        else EXPECT_LE(std::abs(nameLast - addressLast), 4);
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("pos-discovery-arabic-name"), QString::fromLatin1(code)));
        m_window.reset();
    }
}

TEST_F(PosTerminalScreensTest, WithoutAnAddressTheUserTypesThePrimarysAndAFailedProbeSaysSo)
{
    // Replaces only the address lookup, before the page opens and starts its scan. The port stays
    // the test server's, so an address typed by hand can still reach it.
    PosDiscoveryScreen::network().localIp = [] { return std::optional<QString>(); };
    openWindow(QStringLiteral("/pos-discovery"));
    auto* discovery = topAs<PosDiscoveryScreen>();
    ASSERT_TRUE(discovery);
    // With no address there is no range to sweep, so the scan has to end far sooner than in the
    // other tests.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !discovery->isScanning(); }, 3000));
    EXPECT_EQ(discovery->subtitle()->text(), "No network address found; type the primary's address");
    EXPECT_TRUE(discovery->emptyText()->text().endsWith("No primary devices found on the network"));

    // Types one address into the dialog and waits out the probe without judging the result, which
    // each caller checks. If the dialog does not come, the failure is recorded and the null
    // pointer is left alone.
    auto probe = [&](const QString& typed) {
        QTest::mouseClick(discovery->manualButton(), Qt::LeftButton);
        PosManualIpDialog* dialog = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (dialog = window().findChild<PosManualIpDialog*>()) != nullptr; }, 2000));
        if (!dialog) return;
        QTest::keyClicks(dialog->addressField(), typed);
        QTest::mouseClick(dialog->probeButton(), Qt::LeftButton);
        QTest::qWait(900);  // the probe's time limit
    };
    probe(QStringLiteral("127.0.0.77"));
    EXPECT_EQ(floating(FloatingMessage::Kind::Error), QStringList{"No primary device found at 127.0.0.77"});
    // A blank address must add no primary to the list.
    probe(QStringLiteral("   "));
    EXPECT_TRUE(discovery->found().empty());
    probe(QStringLiteral(" 127.0.0.1 "));
    probe(QStringLiteral("127.0.0.1"));
    ASSERT_EQ(discovery->found().size(), 1u);  // listed once
    EXPECT_EQ(discovery->found()[0].host, "127.0.0.1");
}

TEST_F(PosTerminalScreensTest, PicturesOfTheTerminalPagesInBothLanguages)
{
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        settings().setString(QStringLiteral("locale"), QString::fromLatin1(code));
        // The round before leaves the client linked, so the link is dropped to let the next
        // language start from discovery again.
        client.unlink();
        openWindow(QStringLiteral("/pos-discovery"));
        window().resize(kScreen);
        auto* discovery = topAs<PosDiscoveryScreen>();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !discovery->isScanning(); }, 15000));
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("pos-discovery"), QString::fromLatin1(code)));
        // Picks and submits by calling the pages directly; the clicks and keys for these steps are
        // tested above.
        discovery->pick(discovery->found().at(0));
        ASSERT_TRUE(waitForTop(QStringLiteral("/pos-link-confirm")));
        auto* link = topAs<PosLinkConfirmScreen>();
        link->submit();
        ASSERT_TRUE(QTest::qWaitFor([&] { return link->waitingText()->isVisible(); }, 5000));
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("pos-link-waiting"), QString::fromLatin1(code)));
        ASSERT_TRUE(PosLinkApprovals(db()).approve(manager, onlyTerminalId()));
        ASSERT_TRUE(waitForTop(QStringLiteral("/pos-terminal"), 8000));
        PosLoginScreen* login = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (login = shellPage<PosLoginScreen>()) && !login->isLoading(); }, 5000));
        // Typed before the picture is taken, so it shows the field filled in.
        QTest::keyClicks(login->passwordField(), QStringLiteral("s3cret"));
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("pos-login"), QString::fromLatin1(code)));
        login->submit();
        PosTerminalHomeScreen* home = nullptr;
        // Waits for a successful check, so the picture shows the connected state and not the
        // moment before the first answer.
        ASSERT_TRUE(QTest::qWaitFor([&] { return (home = shellPage<PosTerminalHomeScreen>()) && home->health() == true; }, 5000));
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("pos-terminal-home"), QString::fromLatin1(code)));
        // The window is closed so that the next language builds its pages afresh.
        m_window.reset();
    }
}

}  // namespace
}  // namespace korval::test

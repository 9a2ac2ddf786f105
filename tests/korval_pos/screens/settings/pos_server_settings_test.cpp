// The POS Server page against the real LAN server on 127.0.0.1: devices link over the
// network, wait, are approved, rejected and revoked with the mouse and the keyboard; who
// may do it; a port already taken and an unreadable list.
#include "../shell_fixture.h"

#include "../../services/lan/lan_raw_client.h"
#include "korval_pos/l10n/lan_texts.h"
#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/screens/settings/pos_server_settings.h"
#include "korval_pos/screens/settings/settings_screen.h"
#include "korval_pos/services/helpers/devices/pos_link_approvals.h"
#include "korval_pos/services/lan/primary_server_service.h"
#include "korval_pos/widgets/dialogs/confirm_dialog.h"
#include "korval_pos/widgets/list/sidebar_shell.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/settings/settings_switch.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_shared/l10n/bidi_isolate.h"
#include "korval_shared/utils/json.h"

#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QToolButton>

namespace korval::test {
namespace {

// Works the page with mouse and keys while simulated devices talk to the same server over HTTP,
// then compares three views of each device: the row on the page, the answer the device gets and,
// for revocations, the database. SetUp must prepare the server's address, port and address source
// before the window starts, and TearDown restores them because they outlive a test. A typical path
// is openPage(), a click on the server switch, link() for a device, a refresh, then clicks on the
// buttons of its row. The switch has to come before link(), which needs a listening server to
// answer it.
class PosServerSettingsTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        openServiceWithDevice();  // a shop record: start-up makes this PC the primary
        server().address = QHostAddress(QHostAddress::LocalHost);
        // The system picks a free port, so a run never depends on a fixed port being unused.
        server().port = 0;
        // Kept before the next line replaces it; the fixed address makes the status line
        // predictable on any machine.
        m_addressSource = PosServerSettings::addressSource();
        PosServerSettings::addressSource() = [] { return std::optional<QString>(QStringLiteral("192.168.1.20")); };
        startWindow();
        ASSERT_TRUE(app().isPrimary());
    }
    void TearDown() override
    {
        // The base fixture is torn down first, so the shared values change back only after its own
        // clean-up.
        ShellFixture::TearDown();
        server().port = PrimaryServerService::kPort;
        server().address = QHostAddress(QHostAddress::AnyIPv4);
        PosServerSettings::addressSource() = m_addressSource;
    }
    static PrimaryServerService& server() { return PrimaryServerService::instance(); }

    // Signs in a new user with these roles and opens the page by clicking its entry in the
    // settings list. Returns null when the navigation fails or another page is showing, so callers
    // assert the result.
    PosServerSettings* openPage(const QStringList& roles)
    {
        // The counter keeps logins distinct when a test opens the page twice: amal1, then amal2.
        app().setUser(addUser(QStringLiteral("Amal"), QStringLiteral("amal%1").arg(++m_users), QStringLiteral("Pass-1"), roles));
        if (!navigator().push(QStringLiteral("/settings"))) return nullptr;
        auto* screen = topAs<SettingsScreen>();
        if (!screen) return nullptr;
        QTest::mouseClick(screen->entry(9), Qt::LeftButton);
        QCoreApplication::processEvents();  // the address is asked for once the page is up
        return qobject_cast<PosServerSettings*>(screen->currentPage());
    }

    // What a device learns from linking: the token it identifies itself with, the id that finds
    // its row on the page, and the code shown on both sides for comparison.
    struct Linked {
        QString token;
        QString terminalId;
        QString code;
    };
    // Links as a device would, with a plain HTTP request. The nickname goes into the JSON
    // unescaped, so it must hold no quote or backslash. Fields absent from the reply become empty
    // strings, and a wrong status is recorded without stopping the test.
    Linked link(const QByteArray& nickname)
    {
        const QByteArray body = R"({"nickname":")" + nickname + R"("})";
        const RawReply reply = rawExchange(server().boundPort(), "POST /api/pos/link HTTP/1.1\r\nhost: 127.0.0.1\r\n"
                                                                 "connection: close\r\ncontent-type: application/json\r\n"
                                                                 "content-length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
        const Json json = parseJson(reply.body.toStdString()).value_or(Json::object());
        return {qs(json.value("token", "")), qs(json.value("terminalId", "")), qs(json.value("code", ""))};
    }
    // Asks as the device itself, known only by its token. The tests expect approved false while it
    // waits, approved true once accepted, and status 401 after a rejection or a revocation.
    RawReply linkStatus(const Linked& device)
    {
        return rawExchange(server().boundPort(), "GET /api/pos/link-status HTTP/1.1\r\nhost: 127.0.0.1\r\nconnection: close\r\n"
                                                 "x-pos-device-token: " + device.token.toUtf8() + "\r\n\r\n");
    }

    // An unknown id gives an empty text, which matches no expected badge, so a missing row fails
    // the comparison.
    static QString badge(PosServerSettings* page, const QString& id)
    {
        QWidget* row = page->row(id);
        return row ? row->findChild<QLabel*>(QStringLiteral("badge"))->text() : QString();
    }
    // Null means either no such button or no such row. A test that expects a button to be absent
    // therefore checks the row's badge as well.
    static QPushButton* button(PosServerSettings* page, const QString& id, const char* name)
    {
        QWidget* row = page->row(id);
        return row ? row->findChild<QPushButton*>(QString::fromLatin1(name)) : nullptr;
    }
    // Null when nothing is open or when the top card is some other dialog.
    ConfirmDialog* question() { return qobject_cast<ConfirmDialog*>(window().modals().topCard()); }
    // Only messages of the error kind, so a success message does not disturb a check that nothing
    // went wrong.
    QStringList errors()
    {
        QStringList texts;
        for (auto* m : window().findChildren<FloatingMessage*>())
            if (m->kind() == FloatingMessage::Kind::Error) texts << m->text();
        return texts;
    }
    // Read straight from the table, so it proves what was written whatever the page shows. A
    // missing row and an empty revokedAt both give nullopt.
    std::optional<QString> revokedAt(const QString& id)
    {
        const auto row = db().queryOne(QStringLiteral("SELECT revokedAt FROM pos_terminals WHERE id = ?"), {jText(id)});
        return row && (*row)["revokedAt"].is_string() ? std::optional(qs((*row)["revokedAt"].get<std::string>())) : std::nullopt;
    }

    // Both roles together: one allows approving and rejecting, the other revoking.
    const QStringList manager{QStringLiteral("settingsManage"), QStringLiteral("posManage")};
    int m_users = 0;
    std::function<std::optional<QString>()> m_addressSource;
};

TEST_F(PosServerSettingsTest, DevicesLinkWaitAndAreApprovedRejectedAndRevoked)
{
    PosServerSettings* page = openPage(manager);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->statusTitle()->text(), QStringLiteral("Server stopped"));
    EXPECT_EQ(page->statusLine()->text(), QStringLiteral("POS terminals can't reach this device."));
    EXPECT_EQ(page->listNotice()->text(), QStringLiteral("No linked devices yet"));
    EXPECT_FALSE(page->startFailure()->isVisible());

    QTest::mouseClick(page->serverSwitch(), Qt::LeftButton);
    ASSERT_TRUE(server().isListening());
    EXPECT_TRUE(settings().getBool(QStringLiteral("posServerEnabled")).value_or(false));
    EXPECT_TRUE(page->serverSwitch()->isChecked());
    EXPECT_EQ(page->statusTitle()->text(), QStringLiteral("Server running"));
    EXPECT_EQ(page->statusLine()->text(), QStringLiteral("Listening on 192.168.1.20:%1").arg(server().boundPort()));

    // Two devices, so that one can be approved and later revoked while the other is rejected
    // without ever being approved.
    const Linked till = link("Till 1");
    const Linked tablet = link("Tablet");
    ASSERT_FALSE(till.code.isEmpty());
    EXPECT_EQ(linkStatus(till).body, R"({"approved":false})");
    // The click rereads the list at once instead of waiting for the page to notice the new links.
    QTest::mouseClick(page->refreshTerminalsButton(), Qt::LeftButton);
    ASSERT_EQ(page->rowCount(), 2);
    EXPECT_FALSE(page->listNotice()->isVisible());
    for (const Linked& device : {till, tablet}) {
        EXPECT_EQ(badge(page, device.terminalId), QStringLiteral("Awaiting approval"));
        EXPECT_EQ(page->row(device.terminalId)->findChild<QLabel*>(QStringLiteral("linkCode"))->text(),
                  QStringLiteral("Code ") + device.code);  // the code the device shows
        EXPECT_FALSE(button(page, device.terminalId, "revokeDevice"));
    }

    QTest::mouseClick(button(page, till.terminalId, "approveLink"), Qt::LeftButton);
    EXPECT_EQ(badge(page, till.terminalId), QStringLiteral("Active"));
    EXPECT_FALSE(button(page, till.terminalId, "approveLink"));
    EXPECT_EQ(linkStatus(till).body, R"({"approved":true})");

    // A rejected device ends in the same state as a revoked one: the same badge, no revoke button,
    // and its token refused.
    QTest::mouseClick(button(page, tablet.terminalId, "rejectLink"), Qt::LeftButton);
    EXPECT_EQ(badge(page, tablet.terminalId), QStringLiteral("Revoked"));
    EXPECT_FALSE(button(page, tablet.terminalId, "revokeDevice"));  // nothing undoes it
    EXPECT_EQ(linkStatus(tablet).status, 401);

    // Revoking asks first; Escape keeps the device.
    QTest::mouseClick(button(page, till.terminalId, "revokeDevice"), Qt::LeftButton);
    ConfirmDialog* asked = question();
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->question(), QStringLiteral("Revoke Till 1?"));
    QTest::keyClick(asked, Qt::Key_Escape);
    // The dialog may take a moment to leave; the next question is looked up as the top card, so
    // the old one must be gone first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window().modals().isOpen(); }, 3000));
    EXPECT_FALSE(revokedAt(till.terminalId));
    EXPECT_EQ(badge(page, till.terminalId), QStringLiteral("Active"));
    EXPECT_EQ(linkStatus(till).status, 200);

    QTest::mouseClick(button(page, till.terminalId, "revokeDevice"), Qt::LeftButton);
    ASSERT_TRUE(question());
    QTest::mouseClick(question()->confirmButton(), Qt::LeftButton);
    // Three separate effects of one confirmation: the stored time, the badge on the page, and the
    // token no longer accepted.
    EXPECT_TRUE(revokedAt(till.terminalId));
    EXPECT_EQ(badge(page, till.terminalId), QStringLiteral("Revoked"));
    EXPECT_EQ(linkStatus(till).status, 401);
    EXPECT_TRUE(errors().isEmpty()) << ss(errors().join('\n'));

    QTest::mouseClick(page->serverSwitch(), Qt::LeftButton);
    EXPECT_FALSE(server().isListening());
    EXPECT_EQ(page->statusTitle()->text(), QStringLiteral("Server stopped"));
}

// Approving needs "settingsManage" and revoking "posManage": without them the buttons
// are disabled, and a role lost while the question is open is refused, writing nothing.
TEST_F(PosServerSettingsTest, WithoutTheRoleTheButtonsAreDisabledAndTheWriteRefused)
{
    PosServerSettings* page = openPage(manager);
    ASSERT_TRUE(page);
    QTest::mouseClick(page->serverSwitch(), Qt::LeftButton);
    const Linked till = link("Till 1");
    const Linked waiting = link("Waiting");
    // Approved directly through the helper by a user carrying just the needed role, since this
    // test is about the revoke button and only needs an active device to start from.
    ASSERT_TRUE(PosLinkApprovals(db()).approve(User{.roles = {QStringLiteral("settingsManage")}}, till.terminalId));
    QTest::mouseClick(page->refreshTerminalsButton(), Qt::LeftButton);

    QTest::mouseClick(button(page, till.terminalId, "revokeDevice"), Qt::LeftButton);
    ASSERT_TRUE(question());
    // The order matters: the question was opened by a user who may revoke, and the user changes
    // before the answer. The role must therefore be checked when the write happens, not just when
    // the button is drawn.
    app().setUser(addUser(QStringLiteral("Sami"), QStringLiteral("sami"), QStringLiteral("Pass-2"),
                          {QStringLiteral("settingsManage")}));
    QTest::mouseClick(question()->confirmButton(), Qt::LeftButton);
    EXPECT_FALSE(revokedAt(till.terminalId));
    // Comparing the whole list also proves that the refusal is reported once and names the missing
    // role.
    EXPECT_EQ(errors(), QStringList{refusalText(Refusal{RefusalCode::MissingRole, {QStringLiteral("posManage")}})});
    EXPECT_EQ(badge(page, till.terminalId), QStringLiteral("Active"));
    // The two roles are judged separately in the same list: this user cannot revoke the active
    // device but can still approve the waiting one.
    EXPECT_FALSE(button(page, till.terminalId, "revokeDevice")->isEnabled());
    EXPECT_TRUE(button(page, waiting.terminalId, "approveLink")->isEnabled());

    // With neither role, the waiting row's buttons and the server switch are all disabled, with no
    // refresh click after the user changes.
    app().setUser(addUser(QStringLiteral("Omar"), QStringLiteral("omar"), QStringLiteral("Pass-3"), {QStringLiteral("sell")}));
    for (const char* name : {"approveLink", "rejectLink"}) EXPECT_FALSE(button(page, waiting.terminalId, name)->isEnabled());
    EXPECT_FALSE(page->serverSwitch()->isEnabled());
    // The device is still waiting both in the database and in the answer it receives, so nothing
    // above touched it.
    EXPECT_TRUE(PosLinkApprovals(db()).isPending(waiting.terminalId));
    EXPECT_EQ(linkStatus(waiting).body, R"({"approved":false})");
}

// The switch's note says what applies where the page runs: the firewall question is
// Windows' own, in both languages.
TEST_F(PosServerSettingsTest, TheSwitchNoteFitsThePlatform)
{
    for (const char* locale : {"en", "ar"}) {
        SCOPED_TRACE(locale);
        // Set before the page is opened, so the page and the expected texts use the same language.
        app().setLocale(QString::fromLatin1(locale));
        PosServerSettings* page = openPage(manager);
        ASSERT_TRUE(page);
        const LanTexts& s = LanTexts::of();
#ifdef Q_OS_WIN
        const QString expected = s.serverSwitchNoteWindows(), other = s.serverSwitchNoteElsewhere();
#else
        const QString expected = s.serverSwitchNoteElsewhere(), other = s.serverSwitchNoteWindows();
#endif
        // Gathers each label mentioning 4242 and compares the whole list, so the right note must
        // appear exactly once and the other platform's note not at all.
        QStringList notes;
        for (const QLabel* label : page->findChildren<QLabel*>())
            if (label->text().contains(QStringLiteral("4242"))) notes << label->text();
        EXPECT_EQ(notes, QStringList{expected});
        // If both notes had the same text, the comparison above would prove nothing about the
        // platform.
        EXPECT_NE(expected, other);
#ifndef Q_OS_WIN
        EXPECT_FALSE(expected.contains(QStringLiteral("Windows")));
#endif
    }
}

// In Arabic: a port another program holds, and a list that cannot be read.
TEST_F(PosServerSettingsTest, APortAlreadyTakenAndAnUnreadableListAreShownInArabic)
{
    // A real listener holds the port for the first half of the test, so starting the server there
    // fails as it would beside another program.
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    server().port = taken.serverPort();
    app().setLocale(QStringLiteral("ar"));
    // With no address to show, the status line later falls back to dots before the port.
    PosServerSettings::addressSource() = [] { return std::optional<QString>(); };  // no private network
    PosServerSettings* page = openPage(manager);
    ASSERT_TRUE(page);

    QTest::mouseClick(page->serverSwitch(), Qt::LeftButton);
    EXPECT_FALSE(server().isListening());
    // The switch records the wish, not the outcome: it stays on although nothing listens, and the
    // failure text explains why.
    EXPECT_TRUE(page->serverSwitch()->isChecked());  // what was asked is kept
    EXPECT_EQ(page->statusTitle()->text(), QStringLiteral("الخادم متوقف"));
    ASSERT_TRUE(page->startFailure()->isVisible());
    // The system's reason may be in a left-to-right language, so it is isolated to keep its own
    // order inside the Arabic sentence.
    EXPECT_EQ(page->startFailure()->text(),
              QStringLiteral("تعذر تشغيل الخادم: ") + isolated(*server().startFailure(), true));
    EXPECT_FALSE(server().startFailure()->isEmpty());

    // Freed, the switch starts it.
    const quint16 port = taken.serverPort();
    taken.close();
    server().port = port;
    // Two clicks, because the switch stayed on after the failure: the first turns it off, the
    // second on again, which makes a new attempt.
    QTest::mouseClick(page->serverSwitch(), Qt::LeftButton);
    QTest::mouseClick(page->serverSwitch(), Qt::LeftButton);
    ASSERT_TRUE(server().isListening());
    EXPECT_FALSE(page->startFailure()->isVisible());
    EXPECT_EQ(page->statusTitle()->text(), QStringLiteral("الخادم يعمل"));
    EXPECT_EQ(page->statusLine()->text(), QStringLiteral("العنوان: ") + isolated(QStringLiteral("...:%1").arg(port), true));
    PosServerSettings::addressSource() = [] { return std::optional<QString>(QStringLiteral("192.168.1.20")); };
    // The button asks the source again while the server keeps running: the dots become the address
    // and the port stays the same.
    QTest::mouseClick(page->refreshAddressButton(), Qt::LeftButton);
    EXPECT_EQ(page->statusLine()->text(), QStringLiteral("العنوان: ") + isolated(QStringLiteral("192.168.1.20:%1").arg(port), true));

    const Linked till = link("Till 1");
    db().execute(QStringLiteral("ALTER TABLE pos_pending_links RENAME TO pending_away"));
    QTest::mouseClick(page->refreshTerminalsButton(), Qt::LeftButton);
    EXPECT_EQ(page->listNotice()->text(), QStringLiteral("تعذرت قراءة الأجهزة المرتبطة"));
    EXPECT_TRUE(page->listNotice()->isVisible());
    db().execute(QStringLiteral("ALTER TABLE pending_away RENAME TO pos_pending_links"));
    QTest::mouseClick(page->refreshTerminalsButton(), Qt::LeftButton);
    EXPECT_EQ(badge(page, till.terminalId), QStringLiteral("بانتظار الموافقة"));
    EXPECT_EQ(button(page, till.terminalId, "approveLink")->text(), QStringLiteral("موافقة"));
    EXPECT_EQ(button(page, till.terminalId, "rejectLink")->text(), QStringLiteral("رفض"));
    // Approving redraws the row at once, which is why the revoke button can be clicked on the very
    // next line.
    QTest::mouseClick(button(page, till.terminalId, "approveLink"), Qt::LeftButton);
    QTest::mouseClick(button(page, till.terminalId, "revokeDevice"), Qt::LeftButton);
    ASSERT_TRUE(question());
    EXPECT_EQ(question()->question(), QStringLiteral("إبطال ") + isolated(QStringLiteral("Till 1"), true) + QStringLiteral("؟"));
}

// The refresh buttons draw a picture; the list follows a tablet's link, its approval
// and its revocation without a click; a name of 257 letters is cut short, whole on hover,
// with the row's actions on screen at 1366 × 768 in both languages.
TEST_F(PosServerSettingsTest, TheListFollowsLinksByItselfAndLongNamesKeepTheActionsOnScreen)
{
    for (const QString& locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
        SCOPED_TRACE(locale.toStdString());
        app().setLocale(locale);
        window().resize(1366, 768);
        PosServerSettings* page = openPage(manager);
        ASSERT_TRUE(page);
        // The server stays on from the first language to the second, and a click then would stop
        // it; hence the check first.
        if (!server().isListening()) QTest::mouseClick(page->serverSwitch(), Qt::LeftButton);
        ASSERT_TRUE(server().isListening());
        for (QToolButton* refresh : {page->refreshAddressButton(), page->refreshTerminalsButton()}) {
            ASSERT_FALSE(refresh->icon().isNull());
            const QImage drawn = refresh->grab().toImage();
            // The corner pixel stands for the bare button. A pixel counts as part of the picture
            // when it is more than 60 grey levels darker: on a ground of 240, 179 counts and 180
            // does not.
            const QRgb ground = drawn.pixel(0, 0);
            int marked = 0;
            for (int y = 0; y < drawn.height(); ++y)
                for (int x = 0; x < drawn.width(); ++x) marked += qGray(drawn.pixel(x, y)) + 60 < qGray(ground) ? 1 : 0;
            EXPECT_GT(marked, 20) << "the button draws nothing";
        }

        // The device of the first pass is still listed in the second, so the count is compared
        // with what was there, not with a fixed number.
        const int before = page->rowCount();
        const Linked tablet = link(QByteArray(257, 'W'));
        // No refresh click here: the row has to appear by itself within five seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->rowCount() == before + 1; }, 5000));
        QWidget* row = page->row(tablet.terminalId);
        ASSERT_TRUE(row);
        ASSERT_TRUE(QTest::qWaitFor([&] { return row->isVisible(); }, 3000));
        auto* name = row->findChild<QLabel*>(QStringLiteral("nickname"));
        EXPECT_EQ(name->toolTip(), QString(257, QLatin1Char('W')));
        // The label's own text is shortened, not merely clipped when painted, so its length can be
        // compared.
        EXPECT_LT(name->text().size(), 257);
        for (const char* action : {"approveLink", "rejectLink"}) {
            QPushButton* b = button(page, tablet.terminalId, action);
            ASSERT_TRUE(b);
            // The button's place is translated to window coordinates, and the whole rectangle must
            // fit; a button partly pushed off the edge by the long name fails.
            const QRect onWindow(b->mapTo(&window(), QPoint(0, 0)), b->size());
            EXPECT_TRUE(window().rect().contains(onWindow)) << action;
        }
        // Approved behind the page's back, so the revoke button can appear only if the page
        // notices the change by itself.
        ASSERT_TRUE(PosLinkApprovals(db()).approve(User{.roles = {QStringLiteral("settingsManage")}}, tablet.terminalId));
        EXPECT_TRUE(QTest::qWaitFor([&] { return button(page, tablet.terminalId, "revokeDevice") != nullptr; }, 5000));
        // Leaves the settings screen so that the next language opens a new one.
        navigator().pop();
    }
}

}  // namespace
}  // namespace korval::test

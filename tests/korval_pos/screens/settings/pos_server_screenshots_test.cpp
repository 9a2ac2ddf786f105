// Pictures of the POS Server page in both languages at 1366 × 768: running with a
// device waiting for approval, an active one and a revoked one, then stopped.
#include "../screenshot_support.h"
#include "../shell_fixture.h"

#include "../../services/lan/lan_raw_client.h"
#include "korval_pos/screens/settings/pos_server_settings.h"
#include "korval_pos/screens/settings/settings_screen.h"
#include "korval_pos/services/helpers/access/role_rules.h"
#include "korval_pos/services/helpers/devices/pos_link_approvals.h"
#include "korval_pos/services/helpers/devices/pos_terminal_helper.h"
#include "korval_pos/services/lan/primary_server_service.h"
#include "korval_pos/widgets/settings/settings_switch.h"
#include "korval_shared/utils/json.h"

#include <QToolButton>

namespace korval::test {
namespace {

// Drives the real window and the real LAN server to save two pictures per language of one settings
// page. Devices are linked over HTTP against the running server, then approved or revoked through
// the database helpers, so the list holds genuine rows. The server is a singleton and its address
// source is shared too, so the test changes both before the window starts and TearDown puts them
// back.
class PosServerScreenshots : public ShellFixture {
protected:
    void TearDown() override
    {
        ShellFixture::TearDown();
        PrimaryServerService::instance().port = PrimaryServerService::kPort;
        PrimaryServerService::instance().address = QHostAddress(QHostAddress::AnyIPv4);
        PosServerSettings::addressSource() = m_addressSource;
    }
    // The nickname is pasted into the JSON as it stands, so it must hold no quote or backslash. A
    // reply without a terminalId gives an empty string.
    QString link(const QByteArray& nickname)
    {
        const QByteArray body = R"({"nickname":")" + nickname + R"("})";
        const RawReply reply = rawExchange(PrimaryServerService::instance().boundPort(),
                                           "POST /api/pos/link HTTP/1.1\r\nhost: 127.0.0.1\r\nconnection: close\r\n"
                                           "content-type: application/json\r\ncontent-length: " +
                                               QByteArray::number(body.size()) + "\r\n\r\n" + body);
        EXPECT_EQ(reply.status, 200);
        return qs(parseJson(reply.body.toStdString()).value_or(Json::object()).value("terminalId", ""));
    }
    // Filled when the fixture is built, before the test body replaces the source, so it holds the
    // one to restore.
    std::function<std::optional<QString>()> m_addressSource = PosServerSettings::addressSource();
};

TEST_F(PosServerScreenshots, RunningWithThreeDevicesAndStoppedInBothLanguages)
{
    openServiceWithDevice();
    PrimaryServerService::instance().address = QHostAddress(QHostAddress::LocalHost);
    // Port 0 lets the system pick a free port; boundPort() then tells which one link() must call.
    PrimaryServerService::instance().port = 0;
    PosServerSettings::addressSource() = [] { return std::optional<QString>(QStringLiteral("192.168.1.20")); };
    const User admin = addUser(QStringLiteral("Amal Hassan"), QStringLiteral("amal"), QStringLiteral("pw"), roles::allRoles());
    // The rows outlive the window, so the second language finds the same three devices and must
    // not link them again.
    bool linked = false;
    for (const char* language : {"en", "ar"}) {
        const QString code = QString::fromLatin1(language);
        settings().setString(QStringLiteral("locale"), code);
        // Set again for each language, because the previous pass ended by switching the server
        // off; start-up must find it on.
        settings().setBool(QStringLiteral("posServerEnabled"), true);
        startWindow();
        window().resize(kScreen);
        app().setUser(admin);
        ASSERT_TRUE(PrimaryServerService::instance().isListening());
        ASSERT_TRUE(navigator().push(QStringLiteral("/settings")));
        auto* screen = topAs<SettingsScreen>();
        ASSERT_TRUE(screen && screen->selectPage(9));
        auto* page = qobject_cast<PosServerSettings*>(screen->currentPage());
        ASSERT_TRUE(page);
        if (!linked) {
            // One device for each state: approved, approved then revoked, and left waiting.
            const QString active = link("Front till");
            const QString revoked = link("Kitchen tablet");
            link("Counter 2");
            PosLinkApprovals approvals(db());
            ASSERT_TRUE(approvals.approve(admin, active));
            ASSERT_TRUE(approvals.approve(admin, revoked));
            ASSERT_TRUE(service().posTerminalHelper->revokeTerminal(admin, revoked));
            linked = true;
        }
        QTest::mouseClick(page->refreshTerminalsButton(), Qt::LeftButton);
        ASSERT_EQ(page->rowCount(), 3);
        QTest::qWait(1500);  // the entrances have played
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("pos-server"), code));

        QTest::mouseClick(page->serverSwitch(), Qt::LeftButton);
        ASSERT_FALSE(PrimaryServerService::instance().isListening());
        QTest::qWait(300);
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("pos-server-stopped"), code));
        // Closes this window so that the next pass starts a new one in the other language.
        m_window.reset();
    }
}

}  // namespace
}  // namespace korval::test

// The scale devices dialog and its device form over a real database and settings
// store, with scales listening on loopback.
#include "../../screens/screenshot_support.h"
#include "../../services/catalogue_seed.h"
#include "../../services/service_fixture.h"
#include "korval_pos/l10n/refusal_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/services/lan/scale_sync_service.h"
#include "korval_pos/services/secure_storage.h"
#include "korval_pos/widgets/scales/scale_device_form.h"
#include "korval_pos/widgets/scales/scale_devices_dialog.h"
#include "korval_pos/widgets/settings/settings_switch.h"
#include "korval_shared/l10n/active_language.h"
#include "korval_shared/utils/local_shared.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>

namespace korval::test {
namespace {

// Exercises the scale devices dialog and the form it opens, from the clicks down to the saved
// settings, the secure storage and real TCP connections. SetUp builds the chain the dialog needs:
// database service, settings file, then an AppProvider tied to both and to an in-memory secure
// storage, with a user who may manage settings. Tests click or call the dialog and then read the
// devices back from the provider, waiting on the event loop where a save, scan or sync may finish
// later. Servers on loopback addresses play the scales, so no real device is needed.
class ScaleDevicesDialogTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        // The base comes first because it provides the directory and the database that the
        // following lines use.
        ServiceFixture::SetUp();
        openServiceWithDevice();
        ActiveLanguage::set(UiLanguage::English);
        settings = std::make_unique<LocalShared>(m_dir.filePath(QStringLiteral("store.tw")));
        // Loaded before init(), so the provider starts with a settings store that is ready to
        // read.
        settings->load();
        app = std::make_unique<AppProvider>();
        app->init(service(), *settings, &secure);
        // Bounds a raw TCP push to 1500 ms, well inside the ten seconds for which the tests wait
        // for a sync.
        app->setScaleTransfer(std::make_shared<ScaleSyncService>(ScaleSyncService::Limits{.rawTcpMs = 1500}));
        app->setUser(manager);
        root.resize(kScreen);
        root.show();
    }
    void TearDown() override
    {
        ActiveLanguage::set(UiLanguage::NoView);
        ServiceFixture::TearDown();
    }
    ScaleDevicesDialog* openDialog()
    {
        // The address source is replaced with loopback, so a scan covers 127.0.0.x and never the
        // network of the machine running the test.
        auto* dialog = new ScaleDevicesDialog(*app, modals, {.localAddresses = [] { return QStringList{"127.0.0.1"}; }});
        modals.open(dialog);
        return dialog;
    }
    // Null when the top card is something other than a device form, which is why callers assert on
    // it before use.
    ScaleDeviceForm* topForm() { return qobject_cast<ScaleDeviceForm*>(modals.topCard()); }

    const User manager{.id = QStringLiteral("u-set"), .name = QStringLiteral("Sami"),
                       .roles = {QStringLiteral("settingsManage")}};
    // Declared before app, which is given pointers or references to both stores, so they outlive
    // it.
    MemorySecureStorage secure;
    std::unique_ptr<LocalShared> settings;
    std::unique_ptr<AppProvider> app;
    QWidget root;
    ModalHost modals{&root};
};

// The port decides whether a login belongs to the device: 21 is FTP and keeps one, another port
// drops what was typed in those fields.
TEST_F(ScaleDevicesDialogTest, FormSplitsIpPortAndKeepsTheLoginOnlyForFtp)
{
    ScaleDevicesDialog* dialog = openDialog();
    QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
    ScaleDeviceForm* form = topForm();
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->saveButton()->isEnabled());  // no address yet
    // A new device starts as FTP, which is why the login fields are visible at first.
    EXPECT_EQ(form->portBox()->currentText(), QStringLiteral("21"));
    EXPECT_TRUE(form->userField()->isVisibleTo(form));
    EXPECT_EQ(form->hintLabel()->text(), QStringLiteral("Leave both empty for an anonymous login"));

    QTest::keyClicks(form->nicknameField(), QStringLiteral("Deli"));
    // A port typed behind the address wins over the 21 selected in the port box.
    QTest::keyClicks(form->addressField(), QStringLiteral("192.168.1.20:9100x"));  // the letter is not taken
    QTest::keyClicks(form->userField(), QStringLiteral("op"));
    QTest::keyClicks(form->passwordField(), QStringLiteral("pw"));
    EXPECT_EQ(form->addressField()->text(), QStringLiteral("192.168.1.20:9100"));
    ASSERT_TRUE(form->saveButton()->isEnabled());
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    // The provider is polled, as the device need not be stored by the time the click returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->scaleDevices().size() == 1; }, 2000));
    const ScaleDevice saved = app->scaleDevices()[0];
    EXPECT_EQ(saved.nickname, QStringLiteral("Deli"));
    EXPECT_EQ(saved.ip, QStringLiteral("192.168.1.20"));
    EXPECT_EQ(saved.port, 9100);
    // "op" and "pw" were typed while the form still had them to offer, but the device ends up on
    // port 9100, so neither is saved.
    EXPECT_FALSE(saved.username.has_value());
    EXPECT_FALSE(saved.password.has_value());
    // Nothing may be left in secure storage for a password that was dropped.
    EXPECT_TRUE(secure.values().isEmpty());

    // "other" with a custom 21 is FTP again and shows the login.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->deviceRowCount() == 1; }, 2000));
    dialog->openForm(0);
    form = topForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->portBox()->currentText(), QStringLiteral("9100"));
    // The last entry of the box is "other", which makes the custom port field count.
    form->portBox()->setCurrentIndex(form->portBox()->count() - 1);
    EXPECT_FALSE(form->userField()->isVisibleTo(form));
    form->customPortField()->setText(QStringLiteral("21"));
    EXPECT_TRUE(form->userField()->isVisibleTo(form));
    form->customPortField()->clear();
    // An empty custom port reads as 0 and does not fall back to the 9100 stored before.
    EXPECT_EQ(form->device().port, 0);  // "other" with nothing typed
}

// The form never shows the stored password, so an empty field has two meanings: untouched keeps
// the password, edited and emptied removes it.
TEST_F(ScaleDevicesDialogTest, PasswordStaysOutOfTheFormAndAnUntouchedFieldKeepsIt)
{
    ASSERT_TRUE(app->addScaleDevice(manager, ScaleDevice{.nickname = QStringLiteral("FTP"), .ip = QStringLiteral("10.0.0.5"),
                                                         .port = 21, .username = QStringLiteral("op"),
                                                         .password = QStringLiteral("s3cret")}));
    ScaleDevicesDialog* dialog = openDialog();
    dialog->openForm(0);
    ScaleDeviceForm* form = topForm();
    ASSERT_NE(form, nullptr);
    // The field is empty although a password is stored.
    EXPECT_TRUE(form->passwordField()->text().isEmpty());
    form->nicknameField()->setText(QStringLiteral("Renamed"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->scaleDevices()[0].nickname == QLatin1String("Renamed"); }, 2000));
    // The provider still has the password in memory, while the settings text checked next must not
    // contain it.
    EXPECT_EQ(app->scaleDevices()[0].password, QStringLiteral("s3cret"));
    EXPECT_FALSE(settings->getString(QStringLiteral("scaleDevices"))->contains(QLatin1String("s3cret")));

    // A line break in the login is refused with its reason; the stored device is untouched.
    dialog->openForm(0);
    form = topForm();
    ASSERT_NE(form, nullptr);
    // An FTP command ends at a line break, so a user name with one in it would run on into a
    // second command.
    form->userField()->setText(QStringLiteral("op\nDELE PLU.TXT"));
    // The settings text is kept whole, so a change to any field of the device would show in the
    // comparison.
    const QString before = *settings->getString(QStringLiteral("scaleDevices"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    EXPECT_EQ(topForm(), form);  // still open, as typed
    EXPECT_EQ(RefusalTexts::english().scaleLoginHasLineBreak(),
              QStringLiteral("User name and password cannot contain line breaks"));
    EXPECT_EQ(*settings->getString(QStringLiteral("scaleDevices")), before);
    EXPECT_EQ(app->scaleDevices()[0].username, QStringLiteral("op"));

    // Edited and emptied: the password goes, from secure storage too.
    form->userField()->setText(QStringLiteral("op"));
    form->passwordField()->setFocus();
    // Typing a character and deleting it leaves the field as empty as before but marks it as
    // edited, which is the difference the form has to see.
    QTest::keyClicks(form->passwordField(), QStringLiteral("x"));
    QTest::keyClick(form->passwordField(), Qt::Key_Backspace);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app->scaleDevices()[0].password.has_value(); }, 2000));
    EXPECT_TRUE(secure.values().isEmpty());
}

// Without settingsManage, changing devices is closed to the user, but testing a connection and
// pushing to the scales stay open to a cashier.
TEST_F(ScaleDevicesDialogTest, WithoutTheRightTheControlsAreShownButDisabled)
{
    ASSERT_TRUE(app->addScaleDevice(manager, ScaleDevice{.ip = QStringLiteral("10.0.0.5"), .port = 4001}));
    // The user is switched after the device was added, since adding it takes the right, and before
    // the dialog opens.
    app->setUser(User{.id = QStringLiteral("u-c"), .name = QStringLiteral("Cashier"), .roles = {QStringLiteral("sell")}});
    ScaleDevicesDialog* dialog = openDialog();
    EXPECT_TRUE(dialog->addButton()->isVisibleTo(dialog));
    EXPECT_FALSE(dialog->addButton()->isEnabled());
    EXPECT_FALSE(dialog->autoSyncAllSwitch()->isEnabled());
    QWidget* row = dialog->deviceRow(0);
    ASSERT_NE(row, nullptr);
    // The controls of a row are found by object name, so renaming one in the dialog means renaming
    // it here.
    EXPECT_FALSE(row->findChild<QToolButton*>(QStringLiteral("scaleDeviceDelete"))->isEnabled());
    EXPECT_FALSE(row->findChild<SettingsSwitch*>(QStringLiteral("scaleDeviceEnabled"))->isEnabled());
    EXPECT_TRUE(row->findChild<QToolButton*>(QStringLiteral("scaleDeviceTest"))->isEnabled());
    EXPECT_TRUE(dialog->syncButton()->isEnabled());
}

// The switch changes a stored device without going through the form, so it has to carry the login
// along by itself.
TEST_F(ScaleDevicesDialogTest, DeleteAsksFirstAndSwitchKeepsTheLogin)
{
    ASSERT_TRUE(app->addScaleDevice(manager, ScaleDevice{.nickname = QStringLiteral("A"), .ip = QStringLiteral("10.0.0.5"),
                                                         .port = 21, .username = QStringLiteral("op"),
                                                         .password = QStringLiteral("pw")}));
    ScaleDevicesDialog* dialog = openDialog();
    QWidget* row = dialog->deviceRow(0);
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row->findChild<SettingsSwitch*>(QStringLiteral("scaleDeviceEnabled")), Qt::LeftButton);
    // Read straight after the click: the switch takes effect at once, without a save button.
    ASSERT_FALSE(app->scaleDevices()[0].enabled);
    EXPECT_EQ(app->scaleDevices()[0].username, QStringLiteral("op"));
    EXPECT_EQ(app->scaleDevices()[0].password, QStringLiteral("pw"));

    // Fetched again, so the test does not depend on the row widget outliving the change to its
    // device.
    row = dialog->deviceRow(0);
    QTest::mouseClick(row->findChild<QToolButton*>(QStringLiteral("scaleDeviceDelete")), Qt::LeftButton);
    ASSERT_EQ(app->scaleDevices().size(), 1u);  // only asked so far
    DialogCard* question = modals.topCard();
    // A card other than the dialog must now be on top; answering it with true is the consent to
    // delete.
    ASSERT_NE(question, dialog);
    question->done(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->scaleDevices().empty(); }, 2000));
    // Deleting the device takes its password out of secure storage as well.
    EXPECT_TRUE(secure.values().isEmpty());
}

// The first three numbers make the subnet and a fourth is dropped. Empty parts are skipped, so
// "10..0.5" gives 10.0.5; fewer than three parts, letters and numbers above 255 give no value.
TEST_F(ScaleDevicesDialogTest, TypedSubnets)
{
    const std::vector<std::pair<const char*, std::optional<QString>>> cases{
        {"192.168.8", QStringLiteral("192.168.8")},  {"192.168.8.77", QStringLiteral("192.168.8")},
        {"10..0.5", QStringLiteral("10.0.5")},       {"192.168", std::nullopt},
        {"a.b.c", std::nullopt},                     {"300.1.1", std::nullopt}};
    for (const auto& [typed, subnet] : cases) EXPECT_EQ(ScaleDevicesDialog::subnetOf(QLatin1String(typed)), subnet) << typed;
}

// Two listeners on their own loopback addresses stand for scales on one subnet, 127.0.0. They use
// fixed ports, because a scan can find just the ports it looks for.
TEST_F(ScaleDevicesDialogTest, DiscoveryFindsLoopbackScalesAndAddsThem)
{
    QTcpServer printerPort;
    QTcpServer serialPort;
    ASSERT_TRUE(printerPort.listen(QHostAddress(QStringLiteral("127.0.0.5")), 9100));
    ASSERT_TRUE(serialPort.listen(QHostAddress(QStringLiteral("127.0.0.6")), 4001));
    ScaleDevicesDialog* dialog = openDialog();
    QTest::mouseClick(dialog->discoverButton(), Qt::LeftButton);
    // The scan is under way when the click returns and continues on the event loop, with the
    // button disabled so that a second one cannot start beside it.
    EXPECT_TRUE(dialog->isScanning());
    EXPECT_FALSE(dialog->discoverButton()->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isScanning(); }, 60000));
    EXPECT_DOUBLE_EQ(dialog->progress(), 1.0);
    // Searches by host and port instead of comparing the whole list, since other programs on the
    // machine may be listening on loopback too.
    const auto found = [&](const char* host, int port) {
        for (const auto& d : dialog->discovered())
            if (d.host == QLatin1String(host) && d.port == port) return true;
        return false;
    };
    EXPECT_TRUE(found("127.0.0.5", 9100));
    EXPECT_TRUE(found("127.0.0.6", 4001));
    // Whatever else was found must lie in the subnet of the address handed to the dialog.
    for (const auto& d : dialog->discovered()) EXPECT_TRUE(d.host.startsWith(QLatin1String("127.0.0."))) << d.host.toStdString();

    // The position in the list depends on the scan, so the entry is looked up by its host.
    int index = 0;
    while (!(dialog->discovered()[index].host == QLatin1String("127.0.0.6"))) ++index;
    dialog->addDiscovered(index);
    dialog->addDiscovered(index);  // twice: two devices
    // Adding does not check for duplicates, so the same scale can be stored twice.
    ASSERT_EQ(app->scaleDevices().size(), 2u);
    EXPECT_EQ(app->scaleDevices()[1].ip, QStringLiteral("127.0.0.6"));
    EXPECT_EQ(app->scaleDevices()[1].port, 4001);
    // A discovered scale has no name of its own, so its address is used as the nickname.
    EXPECT_EQ(app->scaleDevices()[1].nickname, QStringLiteral("127.0.0.6"));
}

// Uses one device that accepts, one whose protocol is refused and one that is disabled. The result
// must have two lines, in the order of the devices.
TEST_F(ScaleDevicesDialogTest, SyncNowShowsOneLinePerEnabledDevice)
{
    // The sync needs something to send: a unit marked as a scale item with a PLU code.
    seedItem(db(), Item{.name = QStringLiteral("جبن"), .type = QStringLiteral("item"),
                        .units = {ItemUnit{.name = QStringLiteral("كيلو"), .qty = 1, .price = 12.5, .isScaleItem = true,
                                           .pluCode = QStringLiteral("00042")}}});
    QTcpServer scale;
    // Without a port given, the system picks a free one, which the device below reads from
    // serverPort().
    ASSERT_TRUE(scale.listen(QHostAddress::LocalHost));
    int connections = 0;
    QObject::connect(&scale, &QTcpServer::newConnection, [&] {
        // One signal can stand for several waiting connections, so the queue is emptied in a loop.
        while (QTcpSocket* s = scale.nextPendingConnection()) {
            ++connections;
            // The data is read and thrown away: the test is about the connection and the result
            // line, not the content.
            QObject::connect(s, &QTcpSocket::readyRead, s, [s] { s->readAll(); });
            QObject::connect(s, &QTcpSocket::disconnected, s, [s] { s->deleteLater(); });
        }
    });
    ScaleDevicesDialog* dialog = openDialog();
    // With no device enabled the section shows nothing and goes away.
    QTest::mouseClick(dialog->syncButton(), Qt::LeftButton);
    // With no devices the sync ends within the click, so there is nothing to wait for.
    EXPECT_FALSE(dialog->isSyncing());
    EXPECT_TRUE(dialog->results().empty());

    for (const ScaleDevice& d :
         {ScaleDevice{.nickname = QStringLiteral("Deli"), .ip = QStringLiteral("127.0.0.1"), .port = scale.serverPort()},
          ScaleDevice{.ip = QStringLiteral("127.0.0.1"), .port = 6101},
          ScaleDevice{.nickname = QStringLiteral("Off"), .ip = QStringLiteral("127.0.0.1"), .port = 4001, .enabled = false}})
        ASSERT_TRUE(app->addScaleDevice(manager, d));
    QTest::mouseClick(dialog->syncButton(), Qt::LeftButton);
    // With devices to reach it runs on the event loop, and the button stays disabled until it is
    // over.
    EXPECT_TRUE(dialog->isSyncing());
    EXPECT_FALSE(dialog->syncButton()->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isSyncing(); }, 10000));
    const QStringList lines = dialog->resultLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("Deli — Push succeeded · %1").arg(scale.serverPort()));
    // This device has no nickname, so its address heads the line. Port 6101 leads to a protocol
    // that is not supported, and the failure carries that reason.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("127.0.0.1 — Push failed · SCALE_PROTOCOL_NOT_SUPPORTED: DIGI")))
        << lines[1].toStdString();
    // Deli is contacted once for one sync, and the earlier sync without devices made no
    // connection.
    EXPECT_EQ(connections, 1);
}

// Saves pictures of the list with its results and of the form, once in English from left to right
// and once in Arabic from right to left.
TEST_F(ScaleDevicesDialogTest, Screenshots)
{
    QTcpServer scale;
    // Nothing handles the connections here, because the test counts the results and does not look
    // at how each push ended.
    ASSERT_TRUE(scale.listen(QHostAddress::LocalHost));
    seedItem(db(), Item{.name = QStringLiteral("جبن"), .type = QStringLiteral("item"),
                        .units = {ItemUnit{.name = QStringLiteral("كيلو"), .qty = 1, .price = 12.5, .isScaleItem = true,
                                           .pluCode = QStringLiteral("00042")}}});
    // The third device is disabled, so it adds no result line, and it uses port 21 with a login,
    // so its form has the login fields filled in or marked for use.
    for (const ScaleDevice& d :
         {ScaleDevice{.nickname = QStringLiteral("Deli counter"), .ip = QStringLiteral("127.0.0.1"), .port = scale.serverPort()},
          ScaleDevice{.nickname = QStringLiteral("Bakery"), .ip = QStringLiteral("127.0.0.1"), .port = 6101},
          ScaleDevice{.nickname = QStringLiteral("Fish"), .ip = QStringLiteral("192.168.1.40"), .port = 21,
                      .enabled = false, .username = QStringLiteral("op"), .password = QStringLiteral("pw")}})
        ASSERT_TRUE(app->addScaleDevice(manager, d));
    ASSERT_TRUE(app->setScaleAutoSyncOnPrice(manager, true));
    for (const auto& [language, code] : {std::pair{UiLanguage::English, QStringLiteral("en")},
                                         std::pair{UiLanguage::Arabic, QStringLiteral("ar")}}) {
        SCOPED_TRACE(code.toStdString());
        ActiveLanguage::set(language);
        // Child widgets inherit the direction of the root, so setting it before the dialog opens
        // turns the whole picture.
        root.setLayoutDirection(language == UiLanguage::Arabic ? Qt::RightToLeft : Qt::LeftToRight);
        ScaleDevicesDialog* dialog = openDialog();
        dialog->syncNow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isSyncing(); }, 10000));
        // Deli counter and Bakery, the two enabled devices.
        ASSERT_EQ(dialog->results().size(), 2u);
        // Gives the event loop time to lay out and paint the result lines before the picture is
        // taken.
        QTest::qWait(100);
        EXPECT_TRUE(saveScreenshot(root, QStringLiteral("scale-devices"), code));

        // Index 2 is the Fish device.
        dialog->openForm(2);
        ScaleDeviceForm* form = topForm();
        ASSERT_NE(form, nullptr);
        QTest::qWait(500);  // the form's fade
        EXPECT_TRUE(saveScreenshot(root, QStringLiteral("scale-device-form"), code));
        // The form lies on top of the dialog, so it is closed first; the wait afterwards lets both
        // go before the next language opens its own.
        form->done();
        dialog->done();
        QTest::qWait(300);
    }
}

}  // namespace
}  // namespace korval::test

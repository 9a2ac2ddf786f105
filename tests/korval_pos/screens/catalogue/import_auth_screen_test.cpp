// The import authorisation screen in the window, over a real database: who may import,
// what a wrong or missing password does, and where Cancel goes.
#include "../shell_fixture.h"

#include "korval_pos/providers/shell_services.h"
#include "korval_pos/screens/catalogue/import_auth_screen.h"
#include "korval_pos/screens/route_table.h"
#include "korval_pos/services/helpers/access/role_rules.h"
#include "korval_pos/widgets/hover_lift_button.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace korval::test {
namespace {

class ImportAuthTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        ImportAuthScreen::checkDelayMs() = 1;
        header.metadata = ExportMetadata{.exportedAt = *DateTime::local(2025, 3, 7, 9, 5),
                                         .deviceUuid = QStringLiteral("dev-1"),
                                         .shopName = QStringLiteral("متجر الندى"),
                                         .categoriesCount = 4,
                                         .itemsCount = 27};
    }
    void TearDown() override
    {
        ImportAuthScreen::checkDelayMs() = 800;
        ShellFixture::TearDown();
    }

    // "/import" reads `header`; every other route is built as the shell builds it.
    void openAt(const QString& route)
    {
        openServiceWithDevice();
        openWindow(route);
        navigator().setBuilder([this, services = shellServicesOf(service(), *m_services.printing)](
                                   const QString& name, const QVariant& arguments) -> RoutePage* {
            if (name != QLatin1String("/import")) return buildRoutePage(window().context(), services, name, arguments);
            return new ImportAuthScreen(window().context(), *service().userHelper,
                                        [this](const QString& path, std::function<void(ImportAuthScreen::Header)> done) {
                                            readPaths << path;
                                            done(header);
                                        });
        });
    }

    ImportAuthScreen* openImport()
    {
        app().setPendingImportFile(QStringLiteral("/tmp/shop catalogue.tpos"));
        EXPECT_TRUE(navigator().push(QStringLiteral("/import")));
        auto* screen = topAs<ImportAuthScreen>();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !screen->isLoading(); }, 3000));
        return screen;
    }

    // Picks the user, types the password and presses the button; waits for the answer.
    void attempt(ImportAuthScreen* screen, const QString& userName, const QString& password)
    {
        screen->userBox()->setCurrentIndex(screen->userBox()->findText(userName));
        screen->passwordField()->clear();
        QTest::keyClicks(screen->passwordField(), password);
        QTest::mouseClick(screen->authenticateButton(), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return navigator().top() != screen || !screen->isAuthenticating(); }, 3000));
    }

    ImportAuthScreen::Header header;
    QStringList readPaths;
};

TEST_F(ImportAuthTest, ShowsWhatTheFileHoldsAndLocksOnAnUnreadableOne)
{
    openAt(QStringLiteral("/login"));
    ImportAuthScreen* screen = openImport();
    EXPECT_EQ(readPaths, QStringList{QStringLiteral("/tmp/shop catalogue.tpos")});
    EXPECT_TRUE(screen->shopLine()->text().contains(QStringLiteral("<b>متجر الندى</b>")));
    EXPECT_EQ(screen->dateLine()->text(), QStringLiteral("Exported on: 2025-03-07 09:05"));
    EXPECT_EQ(screen->categoriesCount()->text(), QStringLiteral("4"));
    EXPECT_EQ(screen->itemsCount()->text(), QStringLiteral("27"));
    EXPECT_TRUE(screen->authenticateButton()->isEnabled());

    // A file that cannot be read: its reason, and neither the button nor Enter goes on.
    addUser(QStringLiteral("Admin"), QStringLiteral("admin"), QStringLiteral("root-1"), roles::allRoles());
    header = {std::nullopt, QStringLiteral("Checksum mismatch")};
    navigator().pop();
    screen = openImport();
    EXPECT_EQ(screen->errorText()->text(), QStringLiteral("Checksum mismatch"));
    EXPECT_FALSE(screen->errorText()->isHidden());
    EXPECT_FALSE(screen->authenticateButton()->isEnabled());
    QTest::keyClicks(screen->passwordField(), QStringLiteral("root-1"));
    QTest::keyClick(screen->passwordField(), Qt::Key_Return);
    EXPECT_FALSE(screen->isAuthenticating());
    QTest::qWait(20);
    EXPECT_EQ(navigator().top(), screen);
    EXPECT_FALSE(app().user().has_value());

    // No file at all.
    navigator().pop();
    app().clearPendingImportFile();
    ASSERT_TRUE(navigator().push(QStringLiteral("/import")));
    screen = topAs<ImportAuthScreen>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->isLoading(); }, 3000));
    EXPECT_EQ(screen->errorText()->text(), QStringLiteral("Exception: No import file specified"));
}

// Only a user holding each of the 17 role keys imports; the count of entries is not it.
TEST_F(ImportAuthTest, OnlyAnAdministratorGoesOnToThePreview)
{
    openAt(QStringLiteral("/login"));
    QStringList sixteen = roles::allRoles();
    sixteen.removeOne(QStringLiteral("closeSession"));
    struct Case {
        const char* who;
        QStringList roles;
        bool passes;
    };
    const Case cases[] = {
        {"sixteen keys", sixteen, false},
        {"sixteen keys and an unknown one", sixteen + QStringList{QStringLiteral("superUser")}, false},
        {"sixteen keys, one twice", sixteen + QStringList{QStringLiteral("sell")}, false},
        {"every key", roles::allRoles(), true},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString name = QStringLiteral("User %1").arg(++n);
        addUser(name, QStringLiteral("user%1").arg(n), QStringLiteral("Pass-%1").arg(n), c.roles);
        ImportAuthScreen* screen = openImport();
        attempt(screen, name, QStringLiteral("Pass-%1").arg(n));
        if (c.passes) {
            EXPECT_EQ(navigator().topName(), QStringLiteral("/import-preview")) << c.who;
            ASSERT_TRUE(app().user().has_value());
            EXPECT_EQ(app().user()->name, name);
            EXPECT_EQ(navigator().routeNames().count(QStringLiteral("/import")), 0) << "the preview takes its place";
        } else {
            EXPECT_EQ(navigator().top(), screen) << c.who;
            EXPECT_EQ(screen->errorText()->text(), QStringLiteral("Only administrators can import data")) << c.who;
            EXPECT_FALSE(screen->authenticateButton()->isEnabled()) << c.who;
            EXPECT_FALSE(app().user().has_value()) << c.who;
            navigator().pop();
        }
    }
}

TEST_F(ImportAuthTest, WrongOrMissingPasswordKeepsTheScreen)
{
    openAt(QStringLiteral("/login"));
    addUser(QStringLiteral("Admin"), QStringLiteral("admin"), QStringLiteral("root-1"), roles::allRoles());
    ImportAuthScreen* screen = openImport();

    // Empty: the check's text, and no pause starts.
    QTest::mouseClick(screen->authenticateButton(), Qt::LeftButton);
    EXPECT_FALSE(screen->isAuthenticating());
    EXPECT_EQ(screen->passwordError()->text(), QStringLiteral("Password is required"));
    EXPECT_FALSE(screen->passwordError()->isHidden());

    attempt(screen, QStringLiteral("Admin"), QStringLiteral("root-2"));
    EXPECT_EQ(navigator().top(), screen);
    EXPECT_EQ(screen->passwordError()->text(), QStringLiteral("Incorrect password"));
    EXPECT_TRUE(screen->passwordField()->text().isEmpty());
    EXPECT_TRUE(screen->passwordField()->hasFocus());
    EXPECT_TRUE(screen->authenticateButton()->isEnabled());
    EXPECT_FALSE(app().user().has_value());

    // Enter is the button.
    QTest::keyClicks(screen->passwordField(), QStringLiteral("root-1"));
    QTest::keyClick(screen->passwordField(), Qt::Key_Return);
    EXPECT_TRUE(waitForTop(QStringLiteral("/import-preview")));
}

// Guessing is slowed as at the login: after five failures the password is not checked.
TEST_F(ImportAuthTest, RepeatedFailuresMakeTheUserWait)
{
    openAt(QStringLiteral("/login"));
    addUser(QStringLiteral("Admin"), QStringLiteral("admin"), QStringLiteral("root-1"), roles::allRoles());
    ImportAuthScreen* screen = openImport();
    for (int i = 0; i < 5; ++i) attempt(screen, QStringLiteral("Admin"), QStringLiteral("guess"));
    attempt(screen, QStringLiteral("Admin"), QStringLiteral("root-1"));
    EXPECT_EQ(navigator().top(), screen);
    EXPECT_TRUE(screen->passwordError()->text().startsWith(QStringLiteral("Too many failed attempts")))
        << screen->passwordError()->text().toStdString();
    EXPECT_FALSE(app().user().has_value());
}

// Cancel forgets the file and goes back where the user came from; the application
// goes on.
TEST_F(ImportAuthTest, CancelGoesBackToWhereItWasOpened)
{
    openAt(QStringLiteral("/login"));
    app().setUser(addUser(QStringLiteral("Admin"), QStringLiteral("admin"), QStringLiteral("root-1"), roles::allRoles()));
    ASSERT_TRUE(navigator().push(QStringLiteral("/settings")));
    ImportAuthScreen* screen = openImport();
    QTest::mouseClick(screen->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(navigator().topName(), QStringLiteral("/settings"));
    EXPECT_FALSE(app().pendingImportFile().has_value());
    EXPECT_FALSE(QCoreApplication::closingDown());
}

TEST_F(ImportAuthTest, CancelAfterStartingWithTheFileGoesToTheStart)
{
    openServiceWithDevice();
    app().setDeviceMode(QStringLiteral("PRIMARY"));
    startWindow({QStringLiteral("/tmp/shop catalogue.tpos")});
    ASSERT_EQ(navigator().topName(), QStringLiteral("/import"));
    auto* screen = topAs<ImportAuthScreen>();
    ASSERT_TRUE(screen);
    QTest::mouseClick(screen->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(navigator().routeNames().contains(QStringLiteral("/import")));
    EXPECT_FALSE(app().pendingImportFile().has_value());
    EXPECT_GE(navigator().depth(), 1);
}

}  // namespace
}  // namespace korval::test

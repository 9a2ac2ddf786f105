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

// Puts the import authorisation screen in the shell window and feeds it a file header chosen by
// the test, so no catalogue file has to exist. A test opens the window with openAt, adds its
// users, opens the screen with openImport and signs in with attempt. The outcome is then read from
// the navigator's stack, the application's user and the screen's own labels. The fixture's reader
// takes its answer from `header` and notes each path it was asked for in `readPaths`.
class ImportAuthTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // The pause is one value shared by the whole process, not a property of a screen, so it
        // can be set before a screen exists. One millisecond keeps tests with several attempts
        // short.
        ImportAuthScreen::checkDelayMs() = 1;
        // The answer for a readable file. A test that wants a refusal assigns a header without
        // metadata and with a fault instead; each test has its own fixture object, so the change
        // does not reach the next one.
        header.metadata = ExportMetadata{.exportedAt = *DateTime::local(2025, 3, 7, 9, 5),
                                         .deviceUuid = QStringLiteral("dev-1"),
                                         .shopName = QStringLiteral("متجر الندى"),
                                         .categoriesCount = 4,
                                         .itemsCount = 27};
    }
    void TearDown() override
    {
        // The shared pause outlives the fixture. Left at 1, it would also shorten the pause for
        // later tests in the same process.
        ImportAuthScreen::checkDelayMs() = 800;
        ShellFixture::TearDown();
    }

    // "/import" reads `header`; every other route is built as the shell builds it.
    void openAt(const QString& route)
    {
        openServiceWithDevice();
        openWindow(route);
        // Set after the window is open, so the start route is asked for under the shell's own
        // builder and later pushes come here. The lambda outlives this call, which is why it holds
        // `services` by value and reaches the header through `this`.
        navigator().setBuilder([this, services = shellServicesOf(service(), *m_services.printing)](
                                   const QString& name, const QVariant& arguments) -> RoutePage* {
            if (name != QLatin1String("/import")) return buildRoutePage(window().context(), services, name, arguments);
            return new ImportAuthScreen(window().context(), *service().userHelper,
                                        [this](const QString& path, std::function<void(ImportAuthScreen::Header)> done) {
                                            // The answer is given inside the call, from `header`
                                            // as it stands at that moment. Changing `header`
                                            // therefore affects the next reading, not a screen
                                            // that already has its answer.
                                            readPaths << path;
                                            done(header);
                                        });
        });
    }

    // Opens the import for a fixed path and waits until its header is in. The path travels through
    // the application's pending file, not through route arguments, so it has to be set before the
    // push. The navigator holds the screen: after a pop the returned pointer must not be used
    // again, and the tests fetch a new one.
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
        // The user is found by the text shown in the box, so the name must be given in the
        // screen's current language. An unknown name gives -1, which leaves no user selected.
        screen->userBox()->setCurrentIndex(screen->userBox()->findText(userName));
        // Key clicks add to what is already in the field, so text left from before would become
        // part of the password.
        screen->passwordField()->clear();
        QTest::keyClicks(screen->passwordField(), password);
        QTest::mouseClick(screen->authenticateButton(), Qt::LeftButton);
        // There are two ways to end. On success another page is on top, and testing that first
        // avoids touching a screen that may be gone; on a refusal the screen stays and its flag
        // drops. The flag has to be up by the time the click returns, or the wait would end at
        // once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return navigator().top() != screen || !screen->isAuthenticating(); }, 3000));
    }

    ImportAuthScreen::Header header;
    QStringList readPaths;
};

// Opens the screen three times over the same login page: with a readable file, with a refused one
// and with no file.
TEST_F(ImportAuthTest, ShowsWhatTheFileHoldsAndLocksOnAnUnreadableOne)
{
    openAt(QStringLiteral("/login"));
    ImportAuthScreen* screen = openImport();
    // Comparing the whole list shows that the reader was asked once, and for the pending path.
    EXPECT_EQ(readPaths, QStringList{QStringLiteral("/tmp/shop catalogue.tpos")});
    EXPECT_TRUE(screen->shopLine()->text().contains(QStringLiteral("<b>متجر الندى</b>")));
    EXPECT_EQ(screen->dateLine()->text(), QStringLiteral("Exported on: 2025-03-07 09:05"));
    EXPECT_EQ(screen->categoriesCount()->text(), QStringLiteral("4"));
    EXPECT_EQ(screen->itemsCount()->text(), QStringLiteral("27"));
    EXPECT_TRUE(screen->authenticateButton()->isEnabled());

    // A file that cannot be read: its reason, and neither the button nor Enter goes on.
    addUser(QStringLiteral("Admin"), QStringLiteral("admin"), QStringLiteral("root-1"), roles::allRoles());
    // Assigned before the next opening, because the reader hands over `header` when the new screen
    // asks for it.
    header = {std::nullopt, CatalogueFault{CatalogueFault::Kind::ChecksumMismatch}};
    navigator().pop();
    screen = openImport();
    EXPECT_EQ(screen->errorText()->text(), QStringLiteral("File corrupted: checksum mismatch"));
    EXPECT_FALSE(screen->errorText()->isHidden());
    EXPECT_FALSE(screen->authenticateButton()->isEnabled());
    // This is the password Admin was added with, so a wrong password cannot be what keeps the
    // screen in place.
    QTest::keyClicks(screen->passwordField(), QStringLiteral("root-1"));
    QTest::keyClick(screen->passwordField(), Qt::Key_Return);
    EXPECT_FALSE(screen->isAuthenticating());
    // With the pause at 1 ms, 20 ms is ample for a check that had wrongly started to finish and
    // change the page or the user.
    QTest::qWait(20);
    EXPECT_EQ(navigator().top(), screen);
    EXPECT_FALSE(app().user().has_value());

    // No file at all.
    navigator().pop();
    // openImport would set a pending file again, so this opening is pushed by hand.
    app().clearPendingImportFile();
    ASSERT_TRUE(navigator().push(QStringLiteral("/import")));
    screen = topAs<ImportAuthScreen>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->isLoading(); }, 3000));
    // `header` still carries the checksum fault. A different text here shows that the missing path
    // was noticed without asking for a header.
    EXPECT_EQ(screen->errorText()->text(), QStringLiteral("No import file specified"));
}

// Why a file is refused is said in words, in the screen's language and again when it
// changes; the file's path keeps its own order in Arabic.
TEST_F(ImportAuthTest, SaysWhyAFileIsRefusedInTheScreensLanguage)
{
    openAt(QStringLiteral("/login"));
    using Kind = CatalogueFault::Kind;
    // A fault and its wording in both languages. Some faults carry a detail as well, a path or a
    // system's reason, which must appear inside the sentence.
    struct Case {
        CatalogueFault fault;
        QString english, arabic;
    };
    // In the Arabic texts the detail stands between U+2068 and U+2069, which isolate its
    // direction. Without them the slashes and Latin words could be reordered by the Arabic around
    // them. The English texts carry no such marks.
    const QString path = QStringLiteral("/tmp/shop catalogue.tpos");
    const Case cases[] = {
        {{Kind::FileMissing}, QStringLiteral("File does not exist"), QStringLiteral("الملف غير موجود")},
        {{Kind::NotJson}, QStringLiteral("Invalid file format: not a valid JSON file"),
         QStringLiteral("صيغة ملف غير صالحة: ليس ملف JSON صالحًا")},
        {{Kind::ChecksumMismatch}, QStringLiteral("File corrupted: checksum mismatch"),
         QStringLiteral("الملف تالف: المجموع الاختباري غير مطابق")},
        {{Kind::NotUtf8, path}, QStringLiteral("Failed to decode data using encoding 'utf-8', path '") + path + QStringLiteral("'"),
         QStringLiteral("تعذر فك ترميز البيانات بترميز 'utf-8'، المسار '\u2068") + path + QStringLiteral("\u2069'")},
        {{Kind::FileUnreadable, QStringLiteral("Permission denied")}, QStringLiteral("The file could not be read: Permission denied"),
         QStringLiteral("تعذرت قراءة الملف: \u2068Permission denied\u2069")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.english.toStdString());
        // The round before ended in Arabic, so the language is set back before the screen is
        // built.
        app().setLocale(QStringLiteral("en"));
        header = {std::nullopt, c.fault};
        ImportAuthScreen* screen = openImport();
        EXPECT_EQ(screen->errorText()->text(), c.english);
        // The screen stays open while the language changes, so a sentence worded once at loading
        // would fail here.
        app().setLocale(QStringLiteral("ar"));
        EXPECT_EQ(screen->errorText()->text(), c.arabic);
        // Back to the login page, so that each case opens its own screen with its own fault.
        navigator().pop();
    }
}

// The system's own administrator is named in the screen's language, as at the login;
// a person's name is shown as it was typed.
TEST_F(ImportAuthTest, NamesTheUsersAsTheLoginDoesInTheScreensLanguage)
{
    openAt(QStringLiteral("/login"));
    addUser(QStringLiteral("مدير النظام"), QStringLiteral("admin"), QStringLiteral("root-1"), roles::allRoles());
    // Sara may sell but not import, and still she is listed: the box does not filter by role, and
    // the refusal comes after the sign-in.
    addUser(QStringLiteral("سارة"), QStringLiteral("sara"), QStringLiteral("Pass-2"), {QStringLiteral("sell")});
    app().setLocale(QStringLiteral("en"));
    ImportAuthScreen* screen = openImport();
    ASSERT_EQ(screen->userBox()->count(), 2);
    EXPECT_EQ(screen->userBox()->itemText(0), QStringLiteral("System Administrator"));
    EXPECT_EQ(screen->userBox()->itemText(1), QStringLiteral("سارة"));
    // The entries are renamed in the open box; the second stays as it is because it is a person's
    // name.
    app().setLocale(QStringLiteral("ar"));
    EXPECT_EQ(screen->userBox()->itemText(0), QStringLiteral("مدير النظام"));
    EXPECT_EQ(screen->userBox()->itemText(1), QStringLiteral("سارة"));

    // The entry so named is the administrator, who goes on.
    app().setLocale(QStringLiteral("en"));
    // attempt looks for the shown text, hence the return to English just above. The stored name is
    // Arabic and the shown one English, so the username checked below is what proves that the
    // entry led to the right account.
    attempt(screen, QStringLiteral("System Administrator"), QStringLiteral("root-1"));
    EXPECT_EQ(navigator().topName(), QStringLiteral("/import-preview"));
    ASSERT_TRUE(app().user().has_value());
    EXPECT_EQ(app().user()->username, QStringLiteral("admin"));
}

// Only a user holding each of the 17 role keys imports; the count of entries is not it.
TEST_F(ImportAuthTest, OnlyAnAdministratorGoesOnToThePreview)
{
    openAt(QStringLiteral("/login"));
    // A copy of the full list with one key taken out, the base of the three refused cases.
    QStringList sixteen = roles::allRoles();
    sixteen.removeOne(QStringLiteral("closeSession"));
    struct Case {
        const char* who;
        QStringList roles;
        bool passes;
    };
    // The second and third cases have 16 + 1 = 17 entries, as many as a full set, so a rule that
    // counted entries would let them through. The passing case has to stay last: it leaves the
    // preview on top and a user signed in, and nothing undoes that.
    const Case cases[] = {
        {"sixteen keys", sixteen, false},
        {"sixteen keys and an unknown one", sixteen + QStringList{QStringLiteral("superUser")}, false},
        {"sixteen keys, one twice", sixteen + QStringList{QStringLiteral("sell")}, false},
        {"every key", roles::allRoles(), true},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets an account of its own, such as "User 1" with "user1" and "Pass-1".
        // Accounts from earlier rounds remain in the box, which is why the user is picked by name.
        const QString name = QStringLiteral("User %1").arg(++n);
        addUser(name, QStringLiteral("user%1").arg(n), QStringLiteral("Pass-%1").arg(n), c.roles);
        ImportAuthScreen* screen = openImport();
        attempt(screen, name, QStringLiteral("Pass-%1").arg(n));
        if (c.passes) {
            EXPECT_EQ(navigator().topName(), QStringLiteral("/import-preview")) << c.who;
            ASSERT_TRUE(app().user().has_value());
            EXPECT_EQ(app().user()->name, name);
            // With the import gone from the stack, going back from the preview cannot land on the
            // sign-in again.
            EXPECT_EQ(navigator().routeNames().count(QStringLiteral("/import")), 0) << "the preview takes its place";
        } else {
            EXPECT_EQ(navigator().top(), screen) << c.who;
            EXPECT_EQ(screen->errorText()->text(), QStringLiteral("Only administrators can import data")) << c.who;
            // Unlike a wrong password, which leaves the button usable, a missing role locks the
            // screen. The next case therefore needs a fresh one.
            EXPECT_FALSE(screen->authenticateButton()->isEnabled()) << c.who;
            // The password was right, yet the refused user must not become the application's user.
            EXPECT_FALSE(app().user().has_value()) << c.who;
            navigator().pop();
        }
    }
}

// One screen takes an empty, a wrong and a right password in turn, so each refusal has to leave it
// fit for the next try.
TEST_F(ImportAuthTest, WrongOrMissingPasswordKeepsTheScreen)
{
    openAt(QStringLiteral("/login"));
    addUser(QStringLiteral("Admin"), QStringLiteral("admin"), QStringLiteral("root-1"), roles::allRoles());
    ImportAuthScreen* screen = openImport();

    // Empty: the check's text, and no pause starts.
    QTest::mouseClick(screen->authenticateButton(), Qt::LeftButton);
    // Read straight after the click, without waiting: a pause that had started would still show
    // here.
    EXPECT_FALSE(screen->isAuthenticating());
    EXPECT_EQ(screen->passwordError()->text(), QStringLiteral("Password is required"));
    EXPECT_FALSE(screen->passwordError()->isHidden());

    attempt(screen, QStringLiteral("Admin"), QStringLiteral("root-2"));
    EXPECT_EQ(navigator().top(), screen);
    EXPECT_EQ(screen->passwordError()->text(), QStringLiteral("Incorrect password"));
    // The refused password is cleared and the focus is back in the field, so the next one can be
    // typed at once.
    EXPECT_TRUE(screen->passwordField()->text().isEmpty());
    EXPECT_TRUE(screen->passwordField()->hasFocus());
    EXPECT_TRUE(screen->authenticateButton()->isEnabled());
    EXPECT_FALSE(app().user().has_value());

    // Enter is the button.
    QTest::keyClicks(screen->passwordField(), QStringLiteral("root-1"));
    // Typed without clearing first: the field was emptied by the refusal, so it holds exactly the
    // right password. Had "root-2" stayed, this would be "root-2root-1" and fail.
    QTest::keyClick(screen->passwordField(), Qt::Key_Return);
    EXPECT_TRUE(waitForTop(QStringLiteral("/import-preview")));
}

// Guessing is slowed as at the login: after five failures the password is not checked.
TEST_F(ImportAuthTest, RepeatedFailuresMakeTheUserWait)
{
    openAt(QStringLiteral("/login"));
    addUser(QStringLiteral("Admin"), QStringLiteral("admin"), QStringLiteral("root-1"), roles::allRoles());
    ImportAuthScreen* screen = openImport();
    // attempt waits for each answer, so the five failures are counted one after another and none
    // is lost to a click during a running check.
    for (int i = 0; i < 5; ++i) attempt(screen, QStringLiteral("Admin"), QStringLiteral("guess"));
    // The right password on the sixth try. If it were still checked, the preview would open, so
    // staying here shows that the wait comes first.
    attempt(screen, QStringLiteral("Admin"), QStringLiteral("root-1"));
    EXPECT_EQ(navigator().top(), screen);
    // Only the beginning is compared, leaving the rest of the message free to vary.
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
    // The stack is now login, settings, import. With the login at the bottom, landing on the
    // settings tells one step back from a return to the start.
    ASSERT_TRUE(navigator().push(QStringLiteral("/settings")));
    ImportAuthScreen* screen = openImport();
    QTest::mouseClick(screen->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(navigator().topName(), QStringLiteral("/settings"));
    EXPECT_FALSE(app().pendingImportFile().has_value());
    EXPECT_FALSE(QCoreApplication::closingDown());
}

// Started with the file, the start page waits below the import; Cancel lets it go on to
// where it goes without a file (a paired shop's sign-in), never leaving it at 0%.
TEST_F(ImportAuthTest, CancelAfterStartingWithTheFileGoesOnFromTheStart)
{
    openServiceWithDevice();
    // Decides where the start page goes once it is released: to the login expected at the end.
    app().setDeviceMode(QStringLiteral("PRIMARY"));
    // The window starts by its own route here, without openAt and its reader. What the reading of
    // this path gives does not matter, so no header text is checked, just that loading ends.
    startWindow({QStringLiteral("/tmp/shop catalogue.tpos")});
    ASSERT_EQ(navigator().routeNames(), (QStringList{QStringLiteral("/"), QStringLiteral("/import")}));
    auto* screen = topAs<ImportAuthScreen>();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->isLoading(); }, 3000));
    // Past the start page's first step, which waited for the import.
    QTest::qWait(SplashScreen::timings().startMs + 20);
    auto* start = window().findChild<SplashScreen*>();
    ASSERT_TRUE(start);
    // Its first step is due by now, so a start page that ran on beneath the import would show more
    // than 0.
    EXPECT_EQ(start->progressPercent(), 0);

    QTest::mouseClick(screen->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(app().pendingImportFile().has_value());
    // The start page still has its own steps to go through after Cancel, so the login is waited
    // for.
    EXPECT_TRUE(waitForTop(QStringLiteral("/login"))) << navigator().routeNames().join(u' ').toStdString();
    // Neither the start page nor the import may remain beneath the login.
    EXPECT_EQ(navigator().routeNames(), QStringList{QStringLiteral("/login")});
    EXPECT_FALSE(QCoreApplication::closingDown());
}

}  // namespace
}  // namespace korval::test

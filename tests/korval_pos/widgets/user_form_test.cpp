// The user form over a real database: checks, saving, the password on record, and who
// may grant which roles.
#include "../screens/shell_fixture.h"
#include "korval_pos/screens/users_screen.h"
#include "korval_pos/services/helpers/user_helper.h"
#include "korval_pos/widgets/list/list_page_shell.h"
#include "korval_pos/widgets/user_form.h"
#include "korval_pos/widgets/user_roles.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace korval::test {
namespace {

// Drives the user form with typed text and clicks, then checks its messages, the stored user and
// the roles it offers. open() shows a form on the modal host, and its callback records the outcome
// in `result` and counts it in `closes`, which tests set back to zero between forms. The signed-in
// user decides which roles can be granted, so setUser() comes before open(). The last test reads
// pixels from a grab of the whole window.
class UserFormTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // Holds every role, so the tests that stay signed in as this user can grant any of them.
        admin = addUser(QStringLiteral("Admin"), QStringLiteral("admin"), QStringLiteral("root1"), roles::allRoles());
        openWindow(QStringLiteral("/device-mode"));
        app().setUser(admin);
    }
    UserForm* open(std::optional<User> user)
    {
        // Without a user the form creates one; with a user it edits that one.
        auto* form = new UserForm(app(), std::move(user));
        window().context().modals.open(form, [this](const QVariant& r) {
            result = r;
            ++closes;
        });
        return form;
    }
    void type(QLineEdit* field, const QString& text)
    {
        // Clears the field first, since an edit form comes prefilled: typing "Sara B" after "Sara"
        // would otherwise give both.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }

    User admin;
    // After a save this holds the id of the stored user, which a test can look up.
    QVariant result;
    int closes = 0;
};

TEST_F(UserFormTest, ChecksShowTheirMessagesInBothLanguages)
{
    // An empty error string means that the field must show no message.
    struct Case {
        QString name, username, password;
        QString nameError, usernameError, passwordError;
    } cases[] = {
        {"   ", "", "", "Field is required", "Field is required", "Field is required"},
        {"Sam", "  ab  ", "abc", "", "Username must be at least 3 characters", "Password must be at least 4 characters"},
        {"Sam", "sam", "    ", "", "", ""},  // four blanks pass the length rule
    };
    for (const Case& c : cases) {
        UserForm* form = open(std::nullopt);
        type(form->nameField(), c.name);
        type(form->usernameField(), c.username);
        type(form->passwordField(), c.password);
        // A row without username and password errors is taken as valid and must save. `closes`
        // stays at 1 after the `continue`, so such a row has to come last.
        if (c.passwordError.isEmpty() && c.usernameError.isEmpty()) {
            QTest::mouseClick(form->saveButton(), Qt::LeftButton);
            EXPECT_EQ(closes, 1);
            continue;
        }
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        EXPECT_EQ(form->nameError(), c.nameError);
        EXPECT_EQ(form->usernameError(), c.usernameError);
        EXPECT_EQ(form->passwordError(), c.passwordError);
        EXPECT_EQ(closes, 0);
        form->done();
        // Reset after done(), so that closing the rejected form cannot count towards the next row.
        closes = 0;
    }
    app().setLocale(QStringLiteral("ar"));
    UserForm* form = open(std::nullopt);
    // The name is left untouched, so one click on save brings up both the required and the length
    // message in Arabic.
    type(form->usernameField(), QStringLiteral("ab"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    EXPECT_EQ(form->nameError(), QStringLiteral("الحقل مطلوب"));
    EXPECT_EQ(form->usernameError(), QStringLiteral("اسم المستخدم يجب أن يكون 3 أحرف على الأقل"));
    EXPECT_EQ(form->layoutDirection(), Qt::RightToLeft);
    app().setLocale(QStringLiteral("en"));
}

TEST_F(UserFormTest, AddsWithRolesAndEditingKeepsThePasswordOnRecord)
{
    UserForm* form = open(std::nullopt);
    EXPECT_TRUE(form->rolesShown());
    // Name and username are stored trimmed, but the password keeps its blanks: " pw1 " has five
    // characters and passes the minimum of 4, which "pw1" would not.
    type(form->nameField(), QStringLiteral("  Sara  "));
    type(form->usernameField(), QStringLiteral(" sara "));
    type(form->passwordField(), QStringLiteral(" pw1 "));
    QTest::mouseClick(form->roleChip(QStringLiteral("buy")), Qt::LeftButton);
    QTest::mouseClick(form->roleChip(QStringLiteral("sell")), Qt::LeftButton);
    EXPECT_EQ(form->selectedRoles(), (QStringList{"buy", "sell"}));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_EQ(closes, 1);
    std::optional<User> sara = service().userHelper->findUser(result.toString());
    ASSERT_TRUE(sara);
    EXPECT_EQ(sara->name, QStringLiteral("Sara"));
    EXPECT_EQ(sara->username, QStringLiteral("sara"));
    EXPECT_EQ(sara->roles, (QStringList{"buy", "sell"}));
    // Signs in with the blanks included, which shows that the password was stored as typed.
    EXPECT_TRUE(service().userHelper->authenticateUser(QStringLiteral("sara"), QStringLiteral(" pw1 ")));

    // Editing: the password field starts empty and, left empty, keeps the password.
    closes = 0;
    form = open(sara);
    EXPECT_EQ(form->passwordField()->text(), QString());
    type(form->nameField(), QStringLiteral("Sara B"));
    // Sara starts with two roles; the click adds the rest, and the button then offers the reverse.
    QTest::mouseClick(form->selectAllButton(), Qt::LeftButton);
    EXPECT_EQ(form->selectedRoles(), roles::allRoles());
    EXPECT_EQ(form->selectAllButton()->text(), QStringLiteral("Deselect All"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_EQ(closes, 1);
    // Read again from the database by id, because the local `sara` still holds the old name.
    EXPECT_EQ(service().userHelper->findUser(*sara->id)->name, QStringLiteral("Sara B"));
    EXPECT_TRUE(service().userHelper->authenticateUser(QStringLiteral("sara"), QStringLiteral(" pw1 ")));

    // A taken username saves nothing and keeps the form open.
    closes = 0;
    form = open(std::nullopt);
    // Each field passes its own check ("pass" has exactly four characters), so only the taken
    // username can stop the save.
    type(form->nameField(), QStringLiteral("Other"));
    type(form->usernameField(), QStringLiteral("sara"));
    type(form->passwordField(), QStringLiteral("pass"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    EXPECT_EQ(closes, 0);
    // The button must be usable again, or the user could not correct the name and retry.
    EXPECT_TRUE(form->saveButton()->isEnabled());
}

TEST_F(UserFormTest, OwnRolesHiddenAndManagersGrantOnlyWhatTheyHold)
{
    // The admin is signed in and opens their own account, the case in which the roles are hidden.
    UserForm* form = open(admin);
    EXPECT_FALSE(form->rolesShown());
    form->done();

    const User manager = addUser(QStringLiteral("Mona"), QStringLiteral("mona"), QStringLiteral("pass"),
                                 {QStringLiteral("userManage"), QStringLiteral("sell")});
    const User clerk = addUser(QStringLiteral("Omar"), QStringLiteral("omar"), QStringLiteral("pass"), {QStringLiteral("buy")});
    // From here the form is judged by Mona's roles: "sell" is hers to grant, "reports" is not.
    app().setUser(manager);
    form = open(clerk);
    EXPECT_TRUE(form->roleChip(QStringLiteral("sell"))->isEnabled());
    EXPECT_FALSE(form->roleChip(QStringLiteral("reports"))->isEnabled());
    QTest::mouseClick(form->selectAllButton(), Qt::LeftButton);
    // Only what Mona holds is added; Omar's "buy" stays, though Mona may not grant it.
    EXPECT_EQ(form->selectedRoles(), (QStringList{"sell", "buy", "userManage"}));
    form->done();

    // Mona may manage Omar but not the admin, and nobody here may delete their own account, not
    // even the admin.
    EXPECT_FALSE(roles::canManage(manager, admin));
    EXPECT_TRUE(roles::canManage(manager, clerk));
    EXPECT_FALSE(roles::canDelete(manager, manager));
    EXPECT_FALSE(roles::canDelete(admin, admin));
    EXPECT_TRUE(roles::canDelete(admin, manager));
    User repeated = clerk;
    // One role repeated 17 times: a long list alone must not make an administrator.
    repeated.roles = QStringList(17, QStringLiteral("sell"));
    EXPECT_FALSE(roles::isAdministrator(repeated));
    // An unknown role key comes back unchanged instead of as an empty label.
    EXPECT_EQ(roles::getCategoryName(QStringLiteral("nope")), QStringLiteral("nope"));
}

// What the window shows: the list behind is dimmed, the form's fields and body are not,
// and the role chips wrap rather than make the form scroll sideways. The list's fade
// leaves no effect behind to nest with others.
TEST_F(UserFormTest, DrawnLightOverTheDimmedPageInBothLanguages)
{
    // A fixed size keeps the sample points used below, such as (10, 400), inside the window.
    window().resize(1280, 860);
    ASSERT_TRUE(navigator().push(QStringLiteral("/users")));
    auto* screen = topAs<UsersScreen>();
    ASSERT_TRUE(screen);
    // The list fades in under a graphics effect; the wait allows the fade's length plus a second
    // for that effect to be removed before anything is drawn over it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->shell()->body()->graphicsEffect() == nullptr; },
                                ListPageShell::kFadeMs + 1000));
    for (const char* code : {"en", "ar"}) {
        app().setLocale(QString::fromLatin1(code));
        UserForm* form = open(std::nullopt);
        QTest::qWait(50);
        auto* scroll = form->findChild<QScrollArea*>();
        ASSERT_TRUE(scroll);
        // Grabs the window rather than the form, so that the dimming over the page is part of the
        // picture.
        const QImage shot = window().grab().toImage();
        const auto lightness = [&](QWidget* widget, QPoint at) {
            // mapTo() turns a widget's own point into window coordinates, which index the grab.
            // Lightness runs from 0 to 255.
            return QColor(shot.pixel(widget->mapTo(&window(), at))).lightness();
        };
        // The dimmed page must stay below 160 and the form above 200; a grey in between fails
        // either check.
        EXPECT_LT(lightness(window().centralWidget(), QPoint(10, 400)), 160) << code;
        EXPECT_GT(lightness(form->nameField(), form->nameField()->rect().center()), 200) << code;
        EXPECT_GT(lightness(scroll->widget(), QPoint(5, 5)), 200) << code;
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << code;
        form->done();
    }
    app().setLocale(QStringLiteral("en"));
}

}  // namespace
}  // namespace korval::test

// The user form over a real database: checks, saving, the password on record, and who
// may grant which roles.
#include "../../screens/shell_fixture.h"
#include "korval_pos/screens/users/users_screen.h"
#include "korval_pos/services/helpers/access/user_helper.h"
#include "korval_pos/widgets/list/list_page_shell.h"
#include "korval_pos/widgets/users/user_form.h"
#include "korval_pos/widgets/users/user_roles.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace korval::test {
namespace {

// Drives the user form with simulated clicks and key presses, then checks the outcome on three
// sides: what the form shows, what its close callback reported, and what the user helper finds
// afterwards. SetUp signs in an administrator holding every role, and open() shows a form through
// the window's modals with a callback that fills result and closes. Both fields outlive a single
// form, so a test that opens several has to zero closes before it counts again. Users saved in one
// step of a test are still there for its later steps.
class UserFormTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        admin = addUser(QStringLiteral("Admin"), QStringLiteral("admin"), QStringLiteral("root1"), roles::allRoles());
        openWindow(QStringLiteral("/device-mode"));
        app().setUser(admin);
    }
    // An empty optional gives a form for a new user, a filled one edits that user. Closes are
    // counted rather than flagged, so a form that closed twice would read 2 and fail a check for
    // 1.
    UserForm* open(std::optional<User> user)
    {
        auto* form = new UserForm(app(), *service().userHelper, std::move(user));
        window().context().modals.open(form, [this](const QVariant& r) {
            result = r;
            ++closes;
        });
        return form;
    }
    // A click where the widget is on screen: the body scrolls to it first, as a person would.
    void tap(UserForm* form, QWidget* widget)
    {
        QCoreApplication::processEvents();  // the layout follows an opened or closed block
        form->findChild<QScrollArea*>()->ensureWidgetVisible(widget);
        QTest::mouseClick(widget, Qt::LeftButton);
    }
    // Replaces the text instead of adding to it: with "Sara" in the field, typing "Sara B" leaves
    // "Sara B", not "SaraSara B". Key events also pass through any validator on the field, which
    // setText would bypass.
    void type(QLineEdit* field, const QString& text)
    {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }

    User admin;
    // What the last close handed over; after a successful add it converts to the new user's id.
    QVariant result;
    int closes = 0;
};

TEST_F(UserFormTest, ChecksShowTheirMessagesInBothLanguages)
{
    // An empty expected error means that check passes. In the second row "  ab  " is six
    // characters long but still too short, so the outer blanks are not counted; the blank name of
    // the first row likewise counts as missing, while the password is measured as typed.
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
        // A row is taken as valid when its username and password messages are both empty, so a row
        // that expects a name message needs one of the other two as well.
        if (c.passwordError.isEmpty() && c.usernameError.isEmpty()) {
            QTest::mouseClick(form->saveButton(), Qt::LeftButton);
            EXPECT_EQ(closes, 1);
            // closes stays at 1 from here, so the row that saves has to come last: a failing row
            // after it would expect 0.
            continue;
        }
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        EXPECT_EQ(form->nameError(), c.nameError);
        EXPECT_EQ(form->usernameError(), c.usernameError);
        EXPECT_EQ(form->passwordError(), c.passwordError);
        EXPECT_EQ(closes, 0);
        form->done();
        closes = 0;
    }
    app().setLocale(QStringLiteral("ar"));
    UserForm* form = open(std::nullopt);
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
    type(form->nameField(), QStringLiteral("  Sara  "));
    type(form->usernameField(), QStringLiteral(" sara "));
    type(form->passwordField(), QStringLiteral(" pw1 "));
    tap(form, form->categoryHeader(QStringLiteral("purchasing")));
    tap(form, form->categoryHeader(QStringLiteral("salesAndTransactions")));
    tap(form, form->roleChip(QStringLiteral("buy")));
    tap(form, form->roleChip(QStringLiteral("sell")));
    // The lists are compared with their order: single ticks append, so clicking buy before sell
    // gives buy first.
    EXPECT_EQ(form->selectedRoles(), (QStringList{"buy", "sell"}));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_EQ(closes, 1);
    std::optional<User> sara = service().userHelper->findUser(result.toString());
    ASSERT_TRUE(sara);
    EXPECT_EQ(sara->name, QStringLiteral("Sara"));
    EXPECT_EQ(sara->username, QStringLiteral("sara"));
    EXPECT_EQ(sara->roles, (QStringList{"buy", "sell"}));
    // The blanks belong to the password: it was typed as " pw1 " and must match in that form,
    // though name and username were trimmed.
    EXPECT_TRUE(service().userHelper->authenticateUser(QStringLiteral("sara"), QStringLiteral(" pw1 ")));

    // Editing: the password field starts empty and, left empty, keeps the password.
    closes = 0;
    form = open(sara);
    EXPECT_EQ(form->passwordField()->text(), QString());
    type(form->nameField(), QStringLiteral("Sara B"));
    QTest::mouseClick(form->selectAllButton(), Qt::LeftButton);
    EXPECT_EQ(form->selectedRoles(), roles::allRoles());
    EXPECT_EQ(form->selectAllButton()->text(), QStringLiteral("Deselect All"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_EQ(closes, 1);
    EXPECT_EQ(service().userHelper->findUser(*sara->id)->name, QStringLiteral("Sara B"));
    EXPECT_TRUE(service().userHelper->authenticateUser(QStringLiteral("sara"), QStringLiteral(" pw1 ")));

    // A taken username saves nothing and keeps the form open.
    closes = 0;
    form = open(std::nullopt);
    type(form->nameField(), QStringLiteral("Other"));
    type(form->usernameField(), QStringLiteral("sara"));
    // "pass" has exactly the four characters required and the name is filled, so the taken
    // username is the only thing left to stop the save.
    type(form->passwordField(), QStringLiteral("pass"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(form->saveButton()->isEnabled());
}

TEST_F(UserFormTest, OwnRolesHiddenAndManagersGrantOnlyWhatTheyHold)
{
    UserForm* form = open(admin);
    EXPECT_FALSE(form->rolesShown());
    form->done();

    const User manager = addUser(QStringLiteral("Mona"), QStringLiteral("mona"), QStringLiteral("pass"),
                                 {QStringLiteral("userManage"), QStringLiteral("sell")});
    const User clerk = addUser(QStringLiteral("Omar"), QStringLiteral("omar"), QStringLiteral("pass"), {QStringLiteral("buy")});
    app().setUser(manager);
    form = open(clerk);
    EXPECT_TRUE(form->roleChip(QStringLiteral("sell"))->isEnabled());
    EXPECT_FALSE(form->roleChip(QStringLiteral("reports"))->isEnabled());
    // Omar starts with buy alone, yet the result lists sell first: this button rebuilds the list
    // in its own order, where a single tick would append.
    QTest::mouseClick(form->selectAllButton(), Qt::LeftButton);
    // Only what Mona holds is added; Omar's "buy" stays, though Mona may not grant it.
    EXPECT_EQ(form->selectedRoles(), (QStringList{"sell", "buy", "userManage"}));
    form->done();

    EXPECT_FALSE(roles::canManage(manager, admin));
    EXPECT_TRUE(roles::canManage(manager, clerk));
    EXPECT_FALSE(roles::canDelete(manager, manager));
    EXPECT_FALSE(roles::canDelete(admin, admin));
    EXPECT_TRUE(roles::canDelete(admin, manager));
    User repeated = clerk;
    // Seventeen entries naming one role: a long list must not pass for an administrator's, so
    // repeats cannot stand in for distinct roles.
    repeated.roles = QStringList(17, QStringLiteral("sell"));
    EXPECT_FALSE(roles::isAdministrator(repeated));
    EXPECT_EQ(roles::getCategoryName(QStringLiteral("nope")), QStringLiteral("nope"));
}

// Blocks holding a ticked role start open, the others closed; a header click opens or
// closes its block and chips tick inside an open one.
TEST_F(UserFormTest, CategoryBlocksOpenWhereARoleIsTicked)
{
    const User clerk = addUser(QStringLiteral("Omar"), QStringLiteral("omar"), QStringLiteral("pass"),
                               {QStringLiteral("buy"), QStringLiteral("reports")});
    UserForm* form = open(clerk);
    for (const auto& [category, keys] : roles::roleCategories()) {
        // This local open hides the fixture's open() until the loop body ends. buy belongs to
        // purchasing and reports to management.
        const bool open = category == QLatin1String("purchasing") || category == QLatin1String("management");
        EXPECT_EQ(form->categoryExpanded(category), open) << category.toStdString();
        // The first chip speaks for its block, so no category may be empty. isVisible() follows
        // hidden parents but ignores scrolling, so a chip below the visible part of the body still
        // counts as shown.
        EXPECT_EQ(form->roleChip(keys.first())->isVisible(), open) << category.toStdString();
    }
    const auto subtitleOf = [&](const QString& category) {
        QStringList texts;
        for (const QLabel* label : form->categoryHeader(category)->findChildren<QLabel*>()) texts << label->text();
        return texts;
    };
    EXPECT_TRUE(subtitleOf(QStringLiteral("purchasing")).contains(QStringLiteral("1 of 2 selected")));

    // The same header pointer is tapped twice, so toggling a block must not rebuild its header.
    QWidget* sales = form->categoryHeader(QStringLiteral("salesAndTransactions"));
    tap(form, sales);
    EXPECT_TRUE(form->categoryExpanded(QStringLiteral("salesAndTransactions")));
    tap(form, form->roleChip(QStringLiteral("sellEdit")));
    EXPECT_EQ(form->selectedRoles(), (QStringList{"buy", "reports", "sellEdit"}));
    EXPECT_TRUE(form->roleChip(QStringLiteral("sellEdit"))->isChecked());
    EXPECT_TRUE(subtitleOf(QStringLiteral("salesAndTransactions")).contains(QStringLiteral("1 of 4 selected")));
    tap(form, sales);
    EXPECT_FALSE(form->categoryExpanded(QStringLiteral("salesAndTransactions")));
    EXPECT_FALSE(form->roleChip(QStringLiteral("sellEdit"))->isVisible());
    EXPECT_EQ(closes, 0);  // a header click is not a click beside the dialog
    form->done();

    form = open(std::nullopt);
    for (const auto& [category, keys] : roles::roleCategories())
        EXPECT_FALSE(form->categoryExpanded(category)) << category.toStdString();
}

// What the window shows: the list behind is dimmed, the form's fields and body are not,
// and the role chips wrap rather than make the form scroll sideways. The list's fade
// leaves no effect behind to nest with others.
TEST_F(UserFormTest, DrawnLightOverTheDimmedPageInBothLanguages)
{
    // A fixed size keeps the sampled point at (10, 400) inside the page and beside the form.
    window().resize(1280, 860);
    ASSERT_TRUE(navigator().push(QStringLiteral("/users")));
    auto* screen = topAs<UsersScreen>();
    ASSERT_TRUE(screen);
    // The wait ends as soon as the effect is gone; the extra second only allows for a slow
    // machine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->shell()->body()->graphicsEffect() == nullptr; },
                                ListPageShell::kFadeMs + 1000));
    for (const char* code : {"en", "ar"}) {
        app().setLocale(QString::fromLatin1(code));
        UserForm* form = open(std::nullopt);
        // Faded in, the form leaves no effect behind.
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->graphicsEffect() == nullptr; }, UserForm::kFadeMs + 1000)) << code;
        auto* scroll = form->findChild<QScrollArea*>();
        ASSERT_TRUE(scroll);
        const QImage shot = window().grab().toImage();
        // Maps a point of the widget to the window and reads the picture there; lightness runs
        // from 0 for black to 255 for white.
        const auto lightness = [&](QWidget* widget, QPoint at) {
            return QColor(shot.pixel(widget->mapTo(&window(), at))).lightness();
        };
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

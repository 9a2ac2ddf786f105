// The users list and form say what they do: a user without roles counts none, a taken
// user name and one's own account are refused with a reason, and a save is confirmed
// once, in green.
#include "../shell_fixture.h"

#include "../../widgets/list_table_probe.h"

#include "korval_pos/screens/users/users_screen.h"
#include "korval_pos/widgets/shell/alert_cards.h"
#include "korval_pos/widgets/fields/app_search_field.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/services/helpers/access/user_helper.h"
#include "korval_pos/widgets/list/list_table.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_pos/widgets/users/user_form.h"
#include "korval_pos/widgets/users/user_roles.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace korval::test {
namespace {

// Opens the users list as an administrator, then works either on its rows or on a form laid
// directly over it. rowFor narrows the list to one user, so that row 0 is the one under test.
// openForm records what the form hands back in closedWith, and floating gathers the messages on
// show by their kind. Tests that switch the language put it back to English at the end.
class UsersSavingTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        admin = openAsAdministrator();
        ASSERT_TRUE(navigator().push(QStringLiteral("/users")));
        screen = topAs<UsersScreen>();
        // The rows may arrive after the push. The signed-in administrator is a user too, so the
        // list cannot stay empty.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->rows().empty(); }, 2000));
    }
    // The first row of the list after searching for the text: true when there is one.
    bool rowFor(const QString& search)
    {
        // Loading is called directly, so users added since the list was opened are read at once.
        // More than one match fails the expectation but still returns true; only an empty list
        // returns false.
        screen->search()->setText(search);
        screen->loadData();
        EXPECT_EQ(screen->rows().size(), 1u) << search.toStdString();
        return !screen->rows().empty();
    }
    // Without a user the form adds one; with a user it edits that one. The modal host is given the
    // new form, and the callback stores the closing result in the fixture.
    UserForm* openForm(std::optional<User> user)
    {
        auto* form = new UserForm(app(), *service().userHelper, std::move(user));
        window().modals().open(form, [this](const QVariant& r) { closedWith = r; });
        return form;
    }
    // Clears first, because an edit form comes filled: "Omar" becomes "Omar B", not "OmarOmar B".
    static void type(QLineEdit* field, const QString& text)
    {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }
    // Collects texts in a list and does not stop at the first, so a message shown twice can be
    // noticed.
    QStringList floating(FloatingMessage::Kind kind)
    {
        QStringList texts;
        for (auto* m : window().findChildren<FloatingMessage*>())
            if (m->kind() == kind) texts << m->text();
        return texts;
    }

    User admin;
    UsersScreen* screen = nullptr;
    QVariant closedWith;
};

TEST_F(UsersSavingTest, AUserWithoutRolesCountsNone)
{
    const User none = addUser(QStringLiteral("Nadia"), QStringLiteral("nadia"), QStringLiteral("pw"), {});
    // Checked in the store first, so a wrong count further on points to the list or the form and
    // not to the saved user.
    EXPECT_TRUE(service().userHelper->findUser(*none.id)->roles.isEmpty());
    ASSERT_TRUE(rowFor(QStringLiteral("nadia")));
    EXPECT_EQ(cellText(screen->table(), 0, UsersScreen::RoleCountColumn), QStringLiteral("0"));

    // Opens the form through the row's own mark, so the user it shows is the one the list passes
    // on.
    ASSERT_TRUE(clickAction(screen->table(), 0, QStringLiteral("edit")));
    auto* form = qobject_cast<UserForm*>(window().modals().topCard());
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->selectedRoles().isEmpty());
    // All label texts are gathered so that a failure can print them together.
    const QStringList counts = [&] {
        QStringList out;
        for (auto* l : form->findChildren<QLabel*>()) out << l->text();
        return out;
    }();
    EXPECT_TRUE(counts.contains(QStringLiteral("0 selected"))) << counts.join(QLatin1Char('|')).toStdString();
}

TEST_F(UsersSavingTest, ATakenUserNameIsRefusedWithItsReason)
{
    addUser(QStringLiteral("Sara"), QStringLiteral("sara"), QStringLiteral("pw"), {QStringLiteral("sell")});
    const User omar = addUser(QStringLiteral("Omar"), QStringLiteral("omar"), QStringLiteral("pw"), {QStringLiteral("sell")});
    struct Case {
        const char* what;
        std::optional<User> editing;
        const char* locale;
        const char* message;
    };
    // The same clash is tried on adding, on editing someone else and in Arabic. The language is
    // set before the form is made, so the form is built in it.
    for (const Case& c : {Case{"adding", std::nullopt, "en", "Username already exists"},
                          Case{"editing another", omar, "en", "Username already exists"},
                          Case{"adding, Arabic", std::nullopt, "ar", "اسم المستخدم موجود مسبقاً"}}) {
        app().setLocale(QString::fromLatin1(c.locale));
        UserForm* form = openForm(c.editing);
        type(form->nameField(), QStringLiteral("Someone"));
        // The blanks are part of the test: " sara " must clash with the stored "sara".
        type(form->usernameField(), QStringLiteral(" sara "));
        type(form->passwordField(), QStringLiteral("pass"));
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        EXPECT_EQ(window().modals().topCard(), form) << c.what;  // still open
        EXPECT_EQ(form->usernameError(), QString::fromUtf8(c.message)) << c.what;
        // The button must work again after a refusal, so the name can be corrected and saved from
        // the same form.
        EXPECT_TRUE(form->saveButton()->isEnabled()) << c.what;
        // Closes the refused form, or it would stay beneath the next case's.
        form->done();
    }
    app().setLocale(QStringLiteral("en"));
    EXPECT_EQ(service().userHelper->findUser(*omar.id)->username, QStringLiteral("omar"));
    // The administrator, Sara and Omar: none of the three attempts added a user.
    EXPECT_EQ(service().userHelper->countUsers(Filter::all()), 3);

    // Keeping one's own user name is no clash.
    UserForm* form = openForm(omar);
    type(form->nameField(), QStringLiteral("Omar B"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    // The form closes with the id of the saved user. The username field was not touched and still
    // holds "omar", which is already stored for this same id.
    EXPECT_EQ(closedWith.toString(), *omar.id);
}

TEST_F(UsersSavingTest, ASaveIsConfirmedOnceInGreen)
{
    UserForm* form = openForm(std::nullopt);
    type(form->nameField(), QStringLiteral("Layla"));
    type(form->usernameField(), QStringLiteral("layla"));
    type(form->passwordField(), QStringLiteral("pass"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    // An invalid value turns valid only through the form's closing callback, so this shows that
    // the form closed. There is no wait: the save is done within the click.
    ASSERT_TRUE(closedWith.isValid());
    // Compared with a list of one, so a second confirmation fails as well as a missing one.
    ASSERT_EQ(floating(FloatingMessage::Kind::Success), QStringList{QStringLiteral("✓  Saved successfully")});
    EXPECT_TRUE(window().alerts().cards().empty());  // no orange warning card
    // last() needs a message to exist, which the assertion above has shown.
    auto* message = window().findChildren<FloatingMessage*>().last();
    EXPECT_TRUE(message->styleSheet().contains(QStringLiteral("#2E7D32")));
    EXPECT_EQ(message->text().count(QStringLiteral("Saved successfully")), 1);
}

TEST_F(UsersSavingTest, OnesOwnDeleteMarkSaysWhyItIsOff)
{
    // Mona may manage users but is no administrator, so her own row has a delete mark that is
    // switched off.
    const User manager = addUser(QStringLiteral("Mona"), QStringLiteral("mona"), QStringLiteral("pass"),
                                 {QStringLiteral("userManage")});
    addUser(QStringLiteral("Rami"), QStringLiteral("rami"), QStringLiteral("pass"), {QStringLiteral("sell")});
    app().setUser(manager);
    for (const char* locale : {"en", "ar"}) {
        app().setLocale(QString::fromLatin1(locale));
        // Searching again also reloads the row after the change of language, so the tooltip is
        // read in the new one.
        ASSERT_TRUE(rowFor(QStringLiteral("mona")));
        const ListActionIcon* own = rowAction(screen->table(), 0, QStringLiteral("delete"));
        ASSERT_TRUE(own);
        EXPECT_FALSE(own->enabled);
        // Compared as a std::string, since two char pointers would be compared by address.
        EXPECT_EQ(own->tooltip, QString::fromUtf8(locale == std::string("en") ? "You cannot delete your own account"
                                                                              : "لا يمكنك حذف حسابك"));
        ASSERT_TRUE(rowFor(QStringLiteral("rami")));
        const ListActionIcon* other = rowAction(screen->table(), 0, QStringLiteral("delete"));
        ASSERT_TRUE(other);
        // Rami's mark works in the same session, so Mona's is off because the account is hers and
        // not because she lacks the right to delete.
        EXPECT_TRUE(other->enabled);
        EXPECT_EQ(other->tooltip, QString::fromUtf8(locale == std::string("en") ? "Delete" : "حذف"));
    }
    app().setLocale(QStringLiteral("en"));
}

}  // namespace
}  // namespace korval::test

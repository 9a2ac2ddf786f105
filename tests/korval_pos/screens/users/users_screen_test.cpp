// The users list over a real database, driven through the list kit.
#include "../painted_text.h"
#include "../shell_fixture.h"
#include "../../widgets/list_table_probe.h"
#include "korval_pos/screens/users/users_screen.h"
#include "korval_pos/widgets/fields/app_search_field.h"
#include "korval_pos/widgets/dialogs/delete_alert.h"
#include "korval_pos/services/helpers/access/user_helper.h"
#include "korval_pos/widgets/list/list_filter_bar.h"
#include "korval_pos/widgets/list/list_page_shell.h"
#include "korval_pos/widgets/list/list_table.h"
#include "korval_pos/widgets/list/list_table_view.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_pos/widgets/paginator.h"
#include "korval_pos/widgets/users/user_form.h"
#include "korval_pos/widgets/users/user_roles.h"

#include <QLabel>
#include <algorithm>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace korval::test {
namespace {

// Fills the list with one administrator and 24 sellers, then pages, searches, sorts and deletes
// through its own controls. SetUp waits until all 25 are counted, and the tests build on that
// number: at 12 rows a page it makes three pages. What a row shows is read through cell and
// action, while deletions run through the dialog on the modal host. Where a test changes the
// signed-in user or the stored data, it decides itself when the list is loaded again, because the
// marks on a row depend on both.
class UsersScreenTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        admin = addUser(QStringLiteral("Admin"), QStringLiteral("admin"), QStringLiteral("root1"), roles::allRoles());
        // Names are padded to two digits, "Person 01" to "Person 24", so sorting by name follows
        // the numbers. Usernames are not padded, so "user2" is also the start of "user20" to
        // "user24".
        for (int i = 1; i <= 24; ++i)
            addUser(QStringLiteral("Person %1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("user%1").arg(i),
                    QStringLiteral("pass"), {QStringLiteral("sell")});
        openWindow(QStringLiteral("/device-mode"));
        app().setUser(admin);
        ASSERT_TRUE(navigator().push(QStringLiteral("/users")));
        screen = topAs<UsersScreen>();
        ASSERT_NE(screen, nullptr);
        // One administrator and 24 others. Without this wait a test could read a list that is not
        // loaded yet.
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen->total() == 25; }, 2000));
    }
    QString cell(int row, UsersScreen::Column column) const { return cellText(screen->table(), row, column); }
    // Null means the row has no such mark at all; a mark that is there but switched off is
    // returned with enabled false. Tests must tell the two apart.
    const ListActionIcon* action(int row, const char* name) const
    {
        return rowAction(screen->table(), row, QLatin1String(name));
    }

    User admin;
    UsersScreen* screen = nullptr;
};

TEST_F(UsersScreenTest, PagesSearchAndAdministratorRow)
{
    Paginator* bar = screen->shell()->paginator();
    ASSERT_NE(bar, nullptr);
    // 25 users at 12 a page give 12, 12 and 1, so three page buttons.
    EXPECT_EQ(bar->shownPages(), (QList<int>{1, 2, 3}));
    EXPECT_EQ(bar->totalLabel()->text(), QStringLiteral("25"));
    EXPECT_EQ(screen->rows().size(), 12u);
    // Each row is compared with the one before it, hence the start at 1. The comparison is strict,
    // so a row listed twice fails too.
    for (size_t i = 1; i < screen->rows().size(); ++i)  // newest first
        EXPECT_GT(*screen->rows()[i - 1].id, *screen->rows()[i].id);

    QTest::mouseClick(bar->pageButton(3), Qt::LeftButton);
    // Waits for the page number and its rows together; the last page holds the one user left over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->currentPage() == 3 && screen->rows().size() == 1; }, 1000));

    QTest::keyClicks(screen->search()->input(), QStringLiteral("admin"));
    // Typed while page 3 is open: the search must go back to page 1, because its single match does
    // not reach a third page.
    EXPECT_EQ(screen->currentPage(), 1);
    ASSERT_EQ(screen->rows().size(), 1u);
    EXPECT_EQ(cell(0, UsersScreen::StatusColumn), QStringLiteral("ADMIN"));
    // The administrator was given all roles, so this number changes when a role is added to or
    // taken from that set.
    EXPECT_EQ(cell(0, UsersScreen::RoleCountColumn), QStringLiteral("17"));
    // No mark at all on an administrator's row, not a disabled one.
    EXPECT_EQ(action(0, "delete"), nullptr);

    // A username fragment finds the user.
    screen->search()->setText(QString());
    QTest::keyClicks(screen->search()->input(), QStringLiteral("user2"));
    EXPECT_EQ(screen->total(), 6);  // user2, user20 to user24
    // Typed after the "user2" already in the field, so the search is now "user24" and one user
    // remains.
    QTest::keyClicks(screen->search()->input(), QStringLiteral("4"));
    ASSERT_EQ(screen->rows().size(), 1u);
    EXPECT_EQ(cell(0, UsersScreen::StatusColumn), QStringLiteral("USER"));
}

TEST_F(UsersScreenTest, EachSortOrdersWhatItSays)
{
    // The chip is made again with the chosen value after every choice.
    const auto chip = [&] { return screen->findChild<MenuChip*>(); };
    ASSERT_NE(chip(), nullptr);
    EXPECT_EQ(chip()->shownLabel(), QStringLiteral("Newest First"));
    // Ids made in one millisecond need not follow the names, so the id sorts are checked on ids.
    enum class Order { IdAscending, IdDescending, NameAscending, NameDescending };
    struct Case {
        int option;
        const char* label;
        Order order;
    };
    // The option is the position in the menu. The list starts on option 0, which is therefore
    // tried last, so every case is a real change of order.
    for (const Case c : {Case{1, "Oldest First", Order::IdAscending}, Case{2, "Name A-Z", Order::NameAscending},
                         Case{3, "Name Z-A", Order::NameDescending}, Case{0, "Newest First", Order::IdDescending}}) {
        // Good only until a choice is made, since the chip is then replaced; later reads look it
        // up again.
        MenuChip* current = chip();
        QTest::mouseClick(current, Qt::LeftButton);
        QMenu* menu = current->openMenu();
        ASSERT_NE(menu, nullptr) << c.label;
        // The click below goes to a position inside the menu, so the menu has to be on screen
        // first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        QAction* action = menu->actions().at(c.option);
        EXPECT_EQ(action->text(), QString::fromUtf8(c.label));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        // Looks the chip up on every poll. The new label shows that the choice went through before
        // the rows are read.
        ASSERT_TRUE(QTest::qWaitFor([&] { return chip()->shownLabel() == QString::fromUtf8(c.label); }, 1000)) << c.label;
        const auto& rows = screen->rows();
        // One page is loaded, so the order is checked over its 12 rows and not over all 25 users.
        ASSERT_EQ(rows.size(), 12u);
        for (size_t i = 1; i < rows.size(); ++i) {
            const User& a = rows[i - 1];
            const User& b = rows[i];
            switch (c.order) {
            case Order::IdAscending: EXPECT_LT(*a.id, *b.id) << c.label; break;
            case Order::IdDescending: EXPECT_GT(*a.id, *b.id) << c.label; break;
            // Strict comparison is possible because the seeded names all differ.
            case Order::NameAscending: EXPECT_LT(a.name, b.name) << c.label; break;
            case Order::NameDescending: EXPECT_GT(a.name, b.name) << c.label; break;
            }
        }
        if (c.order == Order::NameAscending) {
            // "Admin" comes before every "Person", which puts the row without a delete mark right
            // above one that has it.
            EXPECT_EQ(rows[0].name, QStringLiteral("Admin"));
            // Without a delete mark, the administrator's edit mark still stands in line.
            ListTableView* view = screen->table()->view();
            EXPECT_EQ(view->actionRect(0, QStringLiteral("edit")).x(), view->actionRect(1, QStringLiteral("edit")).x());
        } else if (c.order == Order::NameDescending) {
            // The padding makes "Person 24" the highest name; the administrator is last and not on
            // this page.
            EXPECT_EQ(rows[0].name, QStringLiteral("Person 24"));
        }
    }
}

TEST_F(UsersScreenTest, DeleteThroughTheDialogReloadsAndOwnAccountStays)
{
    QTest::keyClicks(screen->search()->input(), QStringLiteral("user24"));
    ASSERT_EQ(screen->rows().size(), 1u);
    ASSERT_NE(action(0, "delete"), nullptr);
    ASSERT_TRUE(clickAction(screen->table(), 0, QStringLiteral("delete")));
    auto* alert = qobject_cast<DeleteAlert*>(window().context().modals.topCard());
    ASSERT_NE(alert, nullptr);
    QTest::mouseClick(alert->deleteButton(), Qt::LeftButton);
    // The search for "user24" still applies, so the reloaded list counts 0 and not 24. The time
    // allowed includes how long the dialog shows its result.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->total() == 0; }, DeleteAlert::kResultMs + 1500));
    EXPECT_FALSE(service().userHelper->findUserByUsername(QStringLiteral("user24")));

    // A manager who is no administrator cannot delete their own account.
    const User manager = addUser(QStringLiteral("Mona"), QStringLiteral("mona"), QStringLiteral("pass"),
                                 {QStringLiteral("userManage")});
    // The marks are judged for the signed-in user, so the list is loaded again below after this
    // change.
    app().setUser(manager);
    screen->search()->setText(QStringLiteral("mona"));
    screen->loadData();
    ASSERT_EQ(screen->rows().size(), 1u);
    // One's own row keeps its delete mark, switched off, unlike an administrator's row, which has
    // none. Reading it through the pointer relies on that.
    EXPECT_FALSE(action(0, "delete")->enabled);
    screen->search()->setText(QStringLiteral("admin"));
    screen->loadData();
    ASSERT_EQ(screen->rows().size(), 1u);
    // Someone who manages users but is no administrator may not edit an administrator either.
    EXPECT_FALSE(action(0, "edit")->enabled);
}

// The list may be older than the roles: the store judges by the stored ones, and the
// dialog says why it refused, in the language shown; the user stays.
TEST_F(UsersScreenTest, ARefusedDeleteSaysWhyInEitherLanguage)
{
    // Each language has its own user, because the first one is an administrator after its round
    // and would no longer offer a delete mark. The marks around the Arabic sentence's name are
    // Unicode isolates, which keep a Latin name in one piece inside right-to-left text.
    struct Case {
        const char* locale;
        QString username;
        QString reason;
    } cases[] = {
        {"en", QStringLiteral("user24"), QStringLiteral("The administrator \"Person 24\" cannot be deleted.")},
        {"ar", QStringLiteral("user23"), QStringLiteral("لا يمكن حذف المدير \"\u2068Person 23\u2069\".")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.username.toStdString());
        screen->search()->setText(c.username);
        screen->loadData();
        ASSERT_EQ(screen->rows().size(), 1u);
        // Checked before the roles are raised: the list knows this user as a seller and offers the
        // deletion.
        ASSERT_TRUE(action(0, "delete")->enabled);
        User raised = *service().userHelper->findUserByUsername(c.username);
        raised.roles = roles::allRoles();
        // Written through the helper, and loadData is not called afterwards, so the row is now
        // older than the store. Loading here would remove the mark that the test has to click.
        ASSERT_TRUE(service().userHelper->updateUser(admin, raised));

        app().setLocale(QString::fromLatin1(c.locale));
        ASSERT_TRUE(clickAction(screen->table(), 0, QStringLiteral("delete")));
        auto* alert = qobject_cast<DeleteAlert*>(window().context().modals.topCard());
        ASSERT_NE(alert, nullptr);
        QTest::mouseClick(alert->deleteButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return alert->state() == DeleteAlert::State::Failed; }, 2000));
        // Read while the dialog is still open, since it closes by itself after the error has been
        // shown.
        EXPECT_EQ(alert->errorText(), c.reason);
        // A refusal has its own display time, so the wait is built on that constant and not on the
        // one for a success.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window().context().modals.isOpen(); }, DeleteAlert::kErrorResultMs + 1500));
        EXPECT_TRUE(service().userHelper->findUserByUsername(c.username));
    }
    app().setLocale(QStringLiteral("en"));
}

// An Arabic list and form read Arabic throughout: the column heads, the status badges and
// the counts of ticked roles; the users' own names and usernames stay as typed.
TEST_F(UsersScreenTest, ArabicListAndFormHoldNoEnglishWords)
{
    // The test reads painted text, so the size is fixed before anything is painted for it.
    window().resize(1366, 768);
    app().setLocale(QStringLiteral("ar"));
    screen->search()->setText(QStringLiteral("user24"));
    screen->loadData();
    ASSERT_EQ(screen->rows().size(), 1u);
    // Gives the table time to paint again after the new language and search.
    QTest::qWait(100);
    // Painted runs come in screen order: an Arabic phrase split into runs reads word by
    // word from the right, so either order of its words is the phrase.
    const auto times = [](const QString& text, const char* phrase) {
        const QString forward = QString::fromUtf8(phrase);
        QStringList words = forward.split(QLatin1Char(' '));
        std::reverse(words.begin(), words.end());
        const QString backward = words.join(QLatin1Char(' '));
        // A phrase of one word equals its own reverse and is counted once; counting both ways
        // would double it. "اسم المستخدم" has two words, so both orders are added up.
        return text.count(forward) + (backward == forward ? 0 : text.count(backward));
    };
    const QString list = paintedLines(screen->table()).join(QLatin1Char('\n'));
    for (const char* word : {"اسم المستخدم", "الحالة", "مستخدم"})
        EXPECT_GE(times(list, word), 1) << word << "\n" << list.toStdString();
    // These comparisons respect case, so the username "user24", which stays as typed, does not
    // count as the badge "USER".
    for (const char* word : {"Username", "Status", "USER", "ADMIN"})
        EXPECT_FALSE(list.contains(QLatin1String(word))) << word << "\n" << list.toStdString();
    EXPECT_EQ(cellText(screen->table(), 0, UsersScreen::StatusColumn), QStringLiteral("مستخدم"));

    const User clerk = *service().userHelper->findUserByUsername(QStringLiteral("user24"));
    auto* form = new UserForm(app(), *service().userHelper, clerk);
    window().context().modals.open(form);
    // The form fades in, and its text is read from what is painted, so the fade has to be over.
    QTest::qWait(UserForm::kFadeMs + 100);
    const QString shown = paintedLines(form).join(QLatin1Char('\n'));
    // The count of all ticked roles and, on the open block, "1 of 4".
    EXPECT_GE(times(shown, "تم اختياره"), 2) << shown.toStdString();
    // The blanks on both sides make sure that the word stands alone and is not part of a longer
    // one.
    EXPECT_TRUE(shown.contains(QStringLiteral(" من "))) << shown.toStdString();
    EXPECT_GE(times(shown, "اسم المستخدم"), 1) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QLatin1String("selected"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QLatin1String("Username"))) << shown.toStdString();
    form->done();
    app().setLocale(QStringLiteral("en"));
}

}  // namespace
}  // namespace korval::test

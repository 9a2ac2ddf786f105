// The tables screen and its form over a real database, driven by mouse and keys.
#include "../shell_fixture.h"
#include "../../services/helpers/sales/restaurant_shop.h"
#include "../../widgets/checkout/typed_text.h"
#include "korval_pos/screens/tables/tables_screen.h"
#include "korval_pos/services/helpers/sales/restaurant_table_helper.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/widgets/dialogs/delete_alert.h"
#include "korval_pos/widgets/fields/app_search_field.h"
#include "korval_pos/widgets/shell/alert_cards.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_pos/widgets/tables/table_form.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace korval::test {
namespace {

// Clicks and types its way through the tables screen, then compares the screen's own list with
// what the helpers read back from the store. Each test starts with openAs, which sets the screen
// pointer that cardOf and shownNames read. Open dialogs are reached through top(), and closed()
// waits until the modal host is empty before a test goes on. The expected numbers lean on the
// seeded shop: twelve tables, the second of them with an open order.
class TablesScreenTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // The two users differ in one role only, "posManage", so a refusal met by the waiter can
        // be put down to that role.
        manager = addUser(QStringLiteral("Manager"), QStringLiteral("manager"), QStringLiteral("1234"),
                          {QStringLiteral("sales"), QStringLiteral("posManage")});
        waiter = addUser(QStringLiteral("Waiter"), QStringLiteral("waiter"), QStringLiteral("1234"), {QStringLiteral("sales")});
        shop = seedRestaurantShop(service());
        openWindow(QStringLiteral("/device-mode"));
    }
    // The user is set before the push, so the screen is opened in that user's session. The pointer
    // is returned for the caller to assert, because a fatal ASSERT cannot be used in a function
    // that returns a value.
    TablesScreen* openAs(const User& user)
    {
        app().setUser(user);
        EXPECT_TRUE(navigator().push(QStringLiteral("/tables")));
        return screen = topAs<TablesScreen>();
    }
    // Gives the position in the list now shown, which card() and deleteButton() take, or -1 when
    // the name is absent. The whole name must match, so "طاولة 1" does not find "طاولة 10". Look
    // it up again after a deletion, since later tables move up.
    int cardOf(const QString& name) const
    {
        for (std::size_t i = 0; i < screen->tables().size(); ++i)
            if (screen->tables()[i].name == name) return static_cast<int>(i);
        return -1;
    }
    QStringList shownNames() const
    {
        QStringList names;
        for (const RestaurantTable& t : screen->tables()) names << t.name;
        return names;
    }
    // Null when the top card is of another type, so asserting the result also proves which dialog
    // opened.
    template <class Card>
    Card* top()
    {
        return qobject_cast<Card*>(window().modals().topCard());
    }
    // Keeps the event loop running while it waits, so a dialog that leaves on a timer can do so;
    // false after 4 seconds.
    bool closed() { return QTest::qWaitFor([&] { return !window().modals().isOpen(); }, 4000); }
    // Clears the field by keys before typing, so a filled edit form is overwritten and not added
    // to. With an empty text it just clears.
    static void retype(QLineEdit* field, const QString& text)
    {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        typeText(field, text);
    }

    User manager, waiter;
    RestaurantShop shop;
    // Null until openAs has run.
    TablesScreen* screen = nullptr;
};

TEST_F(TablesScreenTest, AnOccupiedTableIsNotDeletedAndAFreeOneIs)
{
    ASSERT_TRUE(openAs(manager));
    ASSERT_EQ(screen->tables().size(), 12u);

    // The delete mark of an occupied table can still be clicked; the refusal comes only after the
    // confirmation.
    QTest::mouseClick(screen->deleteButton(cardOf(QStringLiteral("طاولة 2"))), Qt::LeftButton);
    auto* alert = top<DeleteAlert>();
    ASSERT_TRUE(alert);
    QTest::mouseClick(alert->deleteButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return alert->state() == DeleteAlert::State::Failed; }, 2000));
    EXPECT_EQ(alert->errorText(), QStringLiteral("The table has an open order"));
    // The dialog goes away without another click, so its error text has to be read before this
    // wait, and the old pointer is not used after it.
    ASSERT_TRUE(closed());
    EXPECT_TRUE(service().restaurantTableHelper->findRestaurantTable(*shop.tables[1].id));
    // tables[1] is "طاولة 2", counted from zero. Its order must keep both items, not merely
    // survive.
    EXPECT_EQ(service().salesHelper->findOpenSaleForTable(*shop.tables[1].id)->items.size(), 2u);
    EXPECT_EQ(screen->tables().size(), 12u);

    QTest::mouseClick(screen->deleteButton(cardOf(QStringLiteral("طاولة 1"))), Qt::LeftButton);
    alert = top<DeleteAlert>();
    ASSERT_TRUE(alert);
    QTest::mouseClick(alert->deleteButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return alert->state() == DeleteAlert::State::Succeeded; }, 2000));
    ASSERT_TRUE(closed());
    EXPECT_FALSE(service().restaurantTableHelper->findRestaurantTable(*shop.tables[0].id));
    // "طاولة 10" to "طاولة 12" are still listed, so this holds only because cardOf compares whole
    // names.
    EXPECT_EQ(cardOf(QStringLiteral("طاولة 1")), -1);
    EXPECT_EQ(screen->tables().size(), 11u);
}

TEST_F(TablesScreenTest, TheFormNeedsANameAndPlacesANewTableLast)
{
    ASSERT_TRUE(openAs(manager));
    struct Case {
        const char* name;
        const char* english;
        const char* error;  // empty: saved
        const char* stored;
        // No value, as opposed to an empty string: an English name of three blanks is stored as no
        // name at all.
        std::optional<QString> storedEnglish;
    };
    const std::vector<Case> cases{
        {"   ", "Blank", "Field is required", "", std::nullopt},
        {"  البار  ", "   ", "", "البار", std::nullopt},
        // Equal reorder indexes sort by name: it follows "البار".
        {" الحديقة", " Garden table ", "", "الحديقة", QStringLiteral("Garden table")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counted before the form opens, so a refused save can be shown to have added nothing.
        const std::size_t before = service().restaurantTableHelper->findRestaurantTables().size();
        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        auto* form = top<TableForm>();
        ASSERT_TRUE(form);
        EXPECT_EQ(form->title(), QStringLiteral("Add table"));
        retype(form->nameField(), QString::fromUtf8(c.name));
        retype(form->englishNameField(), QString::fromUtf8(c.english));
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        // Tests the first character: the empty text starts with its closing zero and takes the
        // saved path. In the first case the name is three blanks, so the form asks for it although
        // "Blank" stands in the English field.
        if (*c.error) {
            EXPECT_EQ(form->nameError(), QString::fromUtf8(c.error));
            EXPECT_EQ(service().restaurantTableHelper->findRestaurantTables().size(), before);
            // A refused form stays open and would still be on top in the next round.
            QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
            ASSERT_TRUE(closed());
            continue;
        }
        ASSERT_TRUE(closed());
        const RestaurantTable last = service().restaurantTableHelper->findRestaurantTables().back();
        EXPECT_EQ(last.name, QString::fromUtf8(c.stored));
        EXPECT_EQ(last.nameEn, c.storedEnglish);
        // This index puts a new table behind the seeded ones, whose places are low numbers, such
        // as 3 for the third.
        EXPECT_EQ(last.reorderIndex, 9999);
        EXPECT_EQ(screen->tables().back().name, last.name);  // reloaded
    }

    // An edit opens filled, keeps the table's place and changes its names.
    QTest::mouseClick(screen->card(cardOf(QStringLiteral("طاولة 3"))), Qt::LeftButton);
    auto* form = top<TableForm>();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->title(), QStringLiteral("Edit"));
    EXPECT_EQ(form->englishNameField()->text(), QStringLiteral("Table 3"));
    retype(form->nameField(), QStringLiteral("النافذة"));
    // Return in the name field saves just as the button does.
    QTest::keyClick(form->nameField(), Qt::Key_Return);
    ASSERT_TRUE(closed());
    const auto edited = service().restaurantTableHelper->findRestaurantTable(*shop.tables[2].id);
    EXPECT_EQ(edited->name, QStringLiteral("النافذة"));
    // Still 3 and not 9999, so saving an edit does not send the table to the end; the screen shows
    // it at index 2 as before.
    EXPECT_EQ(edited->reorderIndex, 3);
    EXPECT_EQ(screen->tables()[2].name, QStringLiteral("النافذة"));
}

TEST_F(TablesScreenTest, SearchCoversBothNamesAndManagingNeedsTheRole)
{
    ASSERT_TRUE(openAs(waiter));
    struct Case {
        const char* search;
        QStringList names;
    };
    // "TABLE 1" matches the English names without regard to case and anywhere in the name, so 1,
    // 10, 11 and 12 are found. "طاولة 9" matches the Arabic name, and "nothing" leaves the list
    // empty.
    for (const Case& c : {Case{"TABLE 1", {"طاولة 1", "طاولة 10", "طاولة 11", "طاولة 12"}}, Case{"طاولة 9", {"طاولة 9"}},
                          Case{"nothing", {}}}) {
        SCOPED_TRACE(c.search);
        retype(screen->search()->input(), QString::fromUtf8(c.search));
        EXPECT_EQ(shownNames(), c.names);
        EXPECT_EQ(screen->showsEmptyState(), c.names.isEmpty());
    }
    // The last search left no tables, so the button of the empty state is on show, even for a
    // waiter.
    EXPECT_TRUE(screen->emptyAddButton()->isVisible());

    // Without "posManage" the actions refuse at once: no form, no confirmation.
    retype(screen->search()->input(), QString());
    // Clearing the search brought the cards back, so index 0 exists. The three buttons are
    // gathered before the first click, so a refused click must leave the cards in place.
    for (QAbstractButton* action : std::vector<QAbstractButton*>{screen->addButton(), screen->card(0), screen->deleteButton(0)}) {
        QTest::mouseClick(action, Qt::LeftButton);
        EXPECT_FALSE(window().modals().isOpen());
        const auto cards = window().alerts().cards();
        ASSERT_FALSE(cards.empty());
        EXPECT_TRUE(cards.back()->isError());
        EXPECT_TRUE(cards.back()->message().contains(QStringLiteral("Points Of Sell Management"))) << cards.back()->message().toStdString();
    }
    EXPECT_EQ(service().restaurantTableHelper->findRestaurantTables().size(), 12u);
}

}  // namespace
}  // namespace korval::test

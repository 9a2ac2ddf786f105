// The customers and suppliers lists over a real database and chart, driven by keys and
// mouse: search, sorts and pages, the edit that keeps what postings made, and rights.
#include "people_fixture.h"
#include "../../widgets/list_table_probe.h"
#include "korval_pos/screens/finance/customers_screen.h"
#include "korval_pos/screens/finance/suppliers_screen.h"
#include "korval_pos/widgets/accounts/account_form.h"
#include "korval_pos/widgets/dialogs/delete_alert.h"
#include "korval_pos/widgets/fields/app_search_field.h"
#include "korval_pos/widgets/list/list_page_shell.h"
#include "korval_pos/widgets/list/list_table.h"
#include "korval_pos/widgets/paginator.h"
#include "korval_shared/l10n/active_language.h"
#include "korval_pos/services/raw_writes.h"

namespace korval::test {
namespace {

// Each test puts accounts under "125" or "211", opens the list through its route and then acts on
// the widgets themselves. Results are read back from three places: the rows the screen holds, the
// text and colours of the table's cells, and the accounts in the store and ledger. Loading is not
// immediate, so a check follows a wait for the list to settle. Where a test writes to the accounts
// table by raw SQL, it reloads the ledger before opening the screen.
class CustomersScreenTest : public PeopleFixture {
protected:
    // Gives the names of the loaded page in row order, so one comparison checks both which
    // accounts are listed and how they are sorted.
    QStringList names(const CustomersScreen* screen) const
    {
        QStringList out;
        for (const Account& a : screen->rows()) out << a.name;
        return out;
    }
    // The caller names the screen type expected behind the route and asserts the pointer before
    // using it.
    template <class Screen>
    Screen* openList(const char* route)
    {
        return open<Screen>(QLatin1String(route));
    }
};

TEST_F(CustomersScreenTest, SearchSortsAndPagesFollowTheQuery)
{
    // 25 customers: "Customer 01" … "Customer 25", numbered 12501 … 125025.
    for (int n = 1; n <= 25; ++n)
        addChild("125", QStringLiteral("1250%1").arg(n), QStringLiteral("Customer %1").arg(n, 2, 10, QLatin1Char('0')),
                 n == 7 ? std::optional<QString>(QStringLiteral("05")) : std::nullopt,
                 n == 8 ? std::optional<QString>(QStringLiteral("05")) : std::nullopt);
    // A supplier with a name no customer has: the customers search for "Nile" must find nothing,
    // and the suppliers list must show this one alone.
    addChild("211", QStringLiteral("21101"), QStringLiteral("Nile Traders"));
    const Account debtor = *ledger().accountByNo(QStringLiteral("12503"));
    const Account creditor = *ledger().accountByNo(QStringLiteral("12504"));
    // With 900 on Customer 03, -40 on Customer 04 and nothing posted to the other 23, a sort by
    // highest balance has a known first row and a known last row.
    setBalance(debtor, 900);
    setBalance(creditor, -40);

    auto* screen = openList<CustomersScreen>("/customers");
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->list().total(), 25);
    // 25 customers at 12 a page make pages of 12, 12 and 1, hence the three page buttons and the
    // single row on the third.
    ASSERT_EQ(screen->rows().size(), 12u);
    EXPECT_EQ(screen->list().sortChip()->shownLabel(), QStringLiteral("Newest First"));
    EXPECT_EQ(screen->rows().front().name, QStringLiteral("Customer 25"));
    Paginator* bar = screen->shell()->paginator();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->shownPages(), (QList<int>{1, 2, 3}));
    QTest::mouseClick(bar->pageButton(3), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->list().page() == 3 && settled(screen->list()); }, 1000));
    // Newest first puts the account created first at the very end, alone on page 3.
    EXPECT_EQ(names(screen), QStringList{QStringLiteral("Customer 01")});

    // Number and name match inside, phone and tax number only whole; typed marks are literal.
    struct Case {
        const char* search;
        long long total;
        // Only the start of the page is compared, as many names as are given here. With an empty
        // list the total alone decides the case.
        QStringList firstNames;
    };
    // "05" finds Customer 05 by name and number, Customer 07 by phone and Customer 08 by tax
    // number. "1250" begins every customer's number, so all 25 match. "Customer 2" fits 20 to 25,
    // which is 6, but not "Customer 02". "%" would match everything if it reached the query as a
    // wildcard.
    const std::vector<Case> cases{
        {"05", 3, {QStringLiteral("Customer 08"), QStringLiteral("Customer 07"), QStringLiteral("Customer 05")}},
        {"1250", 25, {QStringLiteral("Customer 25")}},
        {"Customer 2", 6, {QStringLiteral("Customer 25")}},
        {"Nile", 0, {}},
        {"%", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        retype(screen->search()->input(), QString::fromUtf8(c.search));
        ASSERT_TRUE(settled(screen->list()));
        // The list stands on page 3 when the first search is typed, so this also shows that a new
        // search goes back to page 1.
        EXPECT_EQ(screen->list().page(), 1);
        EXPECT_EQ(screen->list().total(), c.total);
        EXPECT_EQ(names(screen).mid(0, c.firstNames.size()), c.firstNames);
    }
    // The last case, "%", has left the list empty, so the empty state is the one on view.
    EXPECT_EQ(screen->emptyState()->title(), QStringLiteral("No Customers found"));
    // The phone, else the tax number alone; an account with neither shows an empty cell.
    retype(screen->search()->input(), QStringLiteral("05"));
    ASSERT_TRUE(settled(screen->list()));
    // Newest first orders the three matches as 08, 07, 05: the tax number alone, the phone alone,
    // and neither.
    EXPECT_EQ(cellText(screen->table(), 0, CustomersScreen::PhoneColumn), QStringLiteral("# Tax: 05"));
    EXPECT_EQ(cellText(screen->table(), 1, CustomersScreen::PhoneColumn), QStringLiteral("☎ 05"));
    EXPECT_EQ(cellText(screen->table(), 2, CustomersScreen::PhoneColumn), QString());

    // The search is cleared first, so that the sort runs over all 25 customers again.
    retype(screen->search()->input(), QString());
    ASSERT_TRUE(choose(screen->list().sortChip(), QStringLiteral("Highest Balance")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled(screen->list()) && screen->rows().front().id == debtor.id; }, 1000));
    // Reads the model at the time of the call, so the same helper serves page 1 and, further down,
    // page 3.
    const auto financial = [&](int row) { return screen->table()->model()->cell(row, CustomersScreen::FinancialColumn); };
    EXPECT_EQ(financial(0).text, QStringLiteral("Balance : 900.00 SDG"));
    EXPECT_EQ(financial(0).detail, QStringLiteral("Credit Limit: 0.00 SDG"));
    EXPECT_EQ(financial(0).color, QColor(0x2E, 0x7D, 0x32));
    // The colour follows the sign of the balance: green for 900, grey for the zero in the second
    // row, red for the -40 checked below.
    EXPECT_EQ(financial(1).color, QColor(0x75, 0x75, 0x75));
    QTest::mouseClick(screen->shell()->paginator()->pageButton(3), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->list().page() == 3 && settled(screen->list()); }, 1000));
    ASSERT_EQ(screen->rows().size(), 1u);
    // Place 25 of 25 is the only row of page 3, and the negative balance sorts below all the
    // zeros.
    EXPECT_EQ(screen->rows().front().id, creditor.id);
    EXPECT_EQ(financial(0).text, QStringLiteral("Balance : -40.00 SDG"));
    EXPECT_EQ(financial(0).color, QColor(0xC6, 0x28, 0x28));

    // The suppliers list is the same design over "211".
    auto* suppliers = openList<SuppliersScreen>("/suppliers");
    ASSERT_TRUE(suppliers);
    EXPECT_EQ(names(suppliers), QStringList{QStringLiteral("Nile Traders")});
    EXPECT_EQ(suppliers->addButton()->text(), QStringLiteral("+  Add Supplier"));
}

// The form opened on the list's copy, the postings of a 50.00 sale on account made meanwhile, the edit
// saved: the customer keeps the 50.00 and the fields the form does not show.
TEST_F(CustomersScreenTest, AnEditKeepsTheSalePostedWhileTheFormWasOpen)
{
    Account huda = addChild("125", QStringLiteral("12501"), QStringLiteral("Huda Salem"), QStringLiteral("0501234567"));
    // Sets three fields the form does not show to values that differ from a new account's, so a
    // save that rebuilt the account from the form's fields would be noticed.
    db().execute(QStringLiteral("UPDATE accounts SET archived = 1, relatedTo = 'x-1', subType = 'vip' WHERE id = ?"),
                 {jText(*huda.id)});
    // The UPDATE went straight to the database, so the ledger has to read the accounts again
    // before the screen and the form work from them.
    ledger().reloadAccounts();
    auto* screen = openList<CustomersScreen>("/customers");
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->rows().size(), 1u);
    // The form takes its copy of the account here, while the balance is still zero. Everything
    // posted after this point is unknown to that copy.
    ASSERT_TRUE(clickAction(screen->table(), 0, QStringLiteral("edit")));
    auto* form = qobject_cast<AccountForm*>(window().context().modals.topCard());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->title(), QStringLiteral("Update Customer"));
    EXPECT_EQ(form->nameField()->text(), QStringLiteral("Huda Salem"));
    EXPECT_EQ(form->creditLimitField()->text(), QStringLiteral("0.00"));

    // What a 50.00 sale on account posts to the accounts, while the form is open.
    {
        // Both sides of the posting, 50 to the customer and 50 from "421", are committed together,
        // and the transaction is over before the form starts its own save.
        SqliteDatabase::Transaction tx(db());
        LedgerRawWrites{ledger()}.balanceTo(*huda.id, 50);
        LedgerRawWrites{ledger()}.balanceFrom(standardAccountId(QStringLiteral("421")), 50);
        tx.commit();
    }
    // Makes sure the posting is stored before the save. Otherwise the balance checked afterwards
    // would prove nothing.
    ASSERT_DOUBLE_EQ(accounts().findAccount(*huda.id)->balance, 50);

    retype(form->nameField(), QStringLiteral("Huda S. Adam"));
    retype(form->creditLimitField(), QStringLiteral("300"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    // The form closing is the sign that the save went through, so the store is read only after
    // that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !formOpen(); }, 3000));
    const Account stored = *accounts().findAccount(*huda.id);
    EXPECT_EQ(stored.name, QStringLiteral("Huda S. Adam"));
    EXPECT_DOUBLE_EQ(stored.creditLimit, 300);
    // The form's copy held 0 here, so writing that copy back whole would have wiped out the sale.
    EXPECT_DOUBLE_EQ(stored.balance, 50);
    // The ledger is checked beside the store, for the customer and for the parent "125", whose
    // balance of 50 comes from this one child.
    EXPECT_DOUBLE_EQ(ledger().accountById(*huda.id)->balance, 50);
    EXPECT_DOUBLE_EQ(ledger().accountByNo(QStringLiteral("125"))->balance, 50);
    EXPECT_TRUE(stored.archived);
    EXPECT_EQ(stored.relatedTo, QStringLiteral("x-1"));
    EXPECT_EQ(stored.subType, QStringLiteral("vip"));
    EXPECT_EQ(stored.accountNo, QStringLiteral("12501"));
    EXPECT_EQ(stored.phone, QStringLiteral("0501234567"));
    // The list loads again after the save, so the wait is for the new name to reach the first row,
    // not merely for the list to be at rest.
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled(screen->list()) && screen->rows().front().name == stored.name; }, 1000));
    EXPECT_EQ(cellText(screen->table(), 0, CustomersScreen::FinancialColumn), QStringLiteral("Balance : 50.00 SDG"));
}

// Writes need the list's own right, asked at the action: without it the buttons say why
// and do nothing, in both languages; with it a customer is deleted without "bonds".
TEST_F(CustomersScreenTest, WritesNeedTheListsOwnRight)
{
    // The copy is kept because confirmDelete is called with it directly, and its id is looked up
    // again at the end.
    const Account omar = addChild("125", QStringLiteral("12501"), QStringLiteral("Omar Ali"));
    auto* screen = openList<CustomersScreen>("/customers");
    ASSERT_TRUE(screen);
    // The right is taken away while the list is open.
    const User clerk = addUser(QStringLiteral("Clerk"), QStringLiteral("clerk"), QStringLiteral("1234"),
                               {QStringLiteral("suppliers"), QStringLiteral("bonds")});
    // Only the user changes, the screen stays the same. The load that follows lets the rows be
    // built again for the new rights.
    app().setUser(clerk);
    screen->list().load();
    ASSERT_TRUE(settled(screen->list()));
    // Taken after the clerk has been added, since adding a user is itself a write. For the same
    // reason it is compared again before the next user is added.
    const auto before = digestTables(db());
    struct Case {
        UiLanguage language;
        const char* text;
    };
    for (const Case& c : {Case{UiLanguage::English, "You do not have permission for this action"},
                          Case{UiLanguage::Arabic, "ليس لديك صلاحية لهذا الإجراء"}}) {
        SCOPED_TRACE(c.text);
        ActiveLanguage::set(c.language);
        // Setting the language does not by itself change texts already on screen, so the open
        // screens are retranslated before the tooltips are read.
        navigator().retranslateAll();
        const QString refused = QString::fromUtf8(c.text);
        for (const char* name : {"edit", "delete"}) {
            const ListActionIcon* action = rowAction(screen->table(), 0, QLatin1String(name));
            ASSERT_TRUE(action);
            EXPECT_FALSE(action->enabled);
            EXPECT_EQ(action->tooltip, refused);
        }
        // Messages from the previous language would still be found under the window and would
        // spoil the count of two below.
        qDeleteAll(window().findChildren<FloatingMessage*>());
        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        // The row's delete icon is disabled, so the method is called directly to show that it asks
        // for the right itself.
        screen->confirmDelete(omar);
        EXPECT_FALSE(formOpen());
        // One refusal comes from the click on the add button and one from confirmDelete.
        EXPECT_EQ(floating(FloatingMessage::Kind::Error), (QStringList{refused, refused}));
    }
    // The language is set through a static call and not held by the screen, so it is put back
    // before the rest of the test looks for English texts.
    ActiveLanguage::set(UiLanguage::English);
    EXPECT_EQ(digestTables(db()), before);

    // This user holds "customers" and nothing else, the reverse of the clerk, who held the two
    // neighbouring rights.
    const User desk = addUser(QStringLiteral("Desk"), QStringLiteral("desk"), QStringLiteral("1234"), {QStringLiteral("customers")});
    app().setUser(desk);
    screen->list().load();
    ASSERT_TRUE(settled(screen->list()));
    ASSERT_TRUE(clickAction(screen->table(), 0, QStringLiteral("delete")));
    auto* alert = qobject_cast<DeleteAlert*>(window().context().modals.topCard());
    ASSERT_TRUE(alert);
    QTest::mouseClick(alert->deleteButton(), Qt::LeftButton);
    // Two things have to finish: the alert closes, and the list loads again without the deleted
    // row.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !formOpen() && settled(screen->list()); }, 4000));
    EXPECT_FALSE(accounts().findAccount(*omar.id));
    EXPECT_TRUE(screen->rows().empty());
}

TEST_F(CustomersScreenTest, WithoutTheParentAccountNothingIsListedOrAdded)
{
    // The child is added while "125" still exists, because addChild files it under that parent.
    // The parent is removed only afterwards.
    addChild("125", QStringLiteral("12501"), QStringLiteral("Omar Ali"));
    // The chart lost "125" (its children stay).
    db().execute(QStringLiteral("DELETE FROM accounts WHERE accountNo = '125'"));
    // The raw DELETE does not pass through the ledger, which would otherwise go on finding "125"
    // in the accounts it has loaded.
    ledger().reloadAccounts();
    auto* screen = openList<CustomersScreen>("/customers");
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->rows().empty());
    EXPECT_EQ(screen->table()->body(), ListTable::Body::Empty);
    // isVisibleTo asks whether the button itself is hidden within the screen, whatever the state
    // of the window around it.
    EXPECT_FALSE(screen->addButton()->isVisibleTo(screen));
    EXPECT_FALSE(screen->emptyState()->addButton()->isVisibleTo(screen));
    // With both add buttons hidden there is nothing to click, so the method is called directly: it
    // must refuse by itself when there is no parent to file under.
    screen->openAddDialog();
    EXPECT_FALSE(formOpen());
}

}  // namespace
}  // namespace korval::test

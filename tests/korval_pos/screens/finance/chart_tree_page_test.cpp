// The chart-of-accounts tree and its account dialog, driven by the mouse and the keys
// over a real database: which rows and buttons show, the opening balance posted against
// a balancing account, the dialog's refusals, refused deletes and who may write.
#include "../painted_text.h"
#include "../shell_fixture.h"

#include "korval_pos/l10n/chart_texts.h"
#include "korval_pos/screens/finance/chart_tree_model.h"
#include "korval_pos/screens/finance/chart_tree_page.h"
#include "korval_pos/screens/finance/chart_tree_view.h"
#include "korval_pos/services/helpers/accounting/account_helper.h"
#include "korval_pos/services/helpers/accounting/journal_entry_helper.h"
#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/stores.h"
#include "korval_pos/widgets/accounts/add_account_dialog.h"
#include "korval_pos/widgets/dialogs/delete_alert.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/fields/dynamic_searchable_dropdown.h"
#include "korval_pos/widgets/fields/number_field.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_shared/l10n/active_language.h"
#include "test_fixtures/shop_owner.h"
#include "test_fixtures/standard_chart.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>
#include "korval_pos/services/raw_writes.h"

namespace korval::test {
namespace {

// Clicks through the chart page and checks the outcome in the tree model, the open dialog, the
// ledger's accounts and the stored tables. The page is built at the first call of page(), so
// accounts a test adds before that are part of its first build. A click on a row opens or closes
// it, while a click on a row's button opens a dialog in the window's modal host. Raw SQL goes
// round the ledger, so a test that wants such a change seen calls reloadAccounts, then rebuilds
// the page if it is already there. The user set in the app decides whether the page and its
// dialogs may write.
class ChartTreePageTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        openServiceWithDevice();
        seedStandardChart(service());
        // Added from the root down, so that each parentNo names an account already stored. 3101 is
        // the creditor leaf that the opening balance test posts against.
        addAccount("3", "حقوق الملكية", "creditor", nullptr, true, true);
        addAccount("31", "رأس المال", "creditor", "3", true);
        addAccount("3101", "رأس المال المدفوع", "creditor", "31");
        startWindow();
        // The "bonds" right is what makes the tree writable; a user with just "suppliers" is
        // turned away in a later test.
        keeper = addUser(QStringLiteral("Keeper"), QStringLiteral("keeper"), QStringLiteral("pw"), {QStringLiteral("bonds")});
        app().setUser(keeper);
    }
    void TearDown() override
    {
        // The page holds on to the window's context and the service's stores, so it goes before
        // the base takes those down. Left to the member's destructor it would go after them.
        m_page.reset();
        ShellFixture::TearDown();
    }
    void addAccount(const char* number, const char* name, const char* type, const char* parentNo, bool primary = false,
                    bool general = false, double balance = 0)
    {
        // The id is derived from the number, so a test can get any account's id through
        // standardAccountId without looking it up.
        Account a = sampleAccount(standardAccountId(QString::fromLatin1(number)), QString::fromLatin1(number),
                                  QString::fromLatin1(type),
                                  parentNo ? std::optional<QString>(QString::fromLatin1(parentNo)) : std::nullopt, balance);
        a.name = QString::fromUtf8(name);
        a.isPrimary = primary;
        a.isGeneral = general;
        ASSERT_TRUE(service().accountHelper->createAccount(shopOwner(), a));
    }
    // Builds the page once and hands out the same one until m_page is reset. The next call after a
    // reset builds a new page with its rows closed.
    AccountsTreePage& page()
    {
        if (!m_page) {
            m_page = std::make_unique<AccountsTreePage>(window().context(), storesOf(service()));
            m_page->resize(1300, 700);
            m_page->show();
        }
        return *m_page;
    }
    ChartTreeView* view() { return page().view(); }
    ChartTreeModel* model() { return page().model(); }
    // The numbers of the rows shown, top to bottom.
    QStringList shownNumbers()
    {
        // The model's rows are the ones on show: accounts below a closed row are absent, and an
        // account shown in two places is listed twice.
        QStringList out;
        for (int r = 0; r < model()->rowCount(); ++r) out << model()->accountAt(r).accountNo;
        return out;
    }
    // The point is in viewport coordinates, so clicks must go to the view's viewport and not to
    // the view.
    QPoint rowPoint(int row) { return view()->visualRect(model()->index(row)).center(); }
    void clickRow(const QString& number)
    {
        // An account below a closed row has no row, which rowOf reports as -1, so its parents must
        // be opened first.
        const int row = model()->rowOf(number);
        ASSERT_GE(row, 0) << ss(number);
        // Scrolling comes before the point is worked out, because visualRect depends on the scroll
        // position.
        view()->scrollTo(model()->index(row));
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, rowPoint(row));
    }
    // The buttons are reached through the rectangle the view reports for them. What Second does
    // depends on the account: it adds below a main account and deletes a leaf.
    void clickButton(const QString& number, ChartRowDelegate::Button button)
    {
        const int row = model()->rowOf(number);
        ASSERT_GE(row, 0) << ss(number);
        view()->scrollTo(model()->index(row));
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, view()->buttonRectOf(row, button).center());
    }
    void openPath(const QStringList& numbers)
    {
        // Go from the root down, since each click brings up the row of the next number. Leave out
        // rows that are open already: a click would close them.
        for (const QString& n : numbers) clickRow(n);
    }
    template <class T>
    T* topCard()
    {
        // Null when no card is open or the top one is of another type, so callers check the result
        // before using it.
        return qobject_cast<T*>(window().modals().topCard());
    }
    QStringList errorMessages()
    {
        QStringList out;
        for (auto* m : window().findChildren<FloatingMessage*>())
            if (m->kind() == FloatingMessage::Kind::Error) out << m->text();
        return out;
    }
    // Reads the ledger's cached account, so a balance written by raw SQL shows up after
    // reloadAccounts. The account must exist, as the result is dereferenced.
    double balanceOf(const char* number) { return service().ledger().accountByNo(QString::fromLatin1(number))->balance; }
    // Replaces the field's content by key events, so the field handles the text as it would a
    // user's typing; setText would go past that.
    static void typeInto(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
    }

    User keeper;
    // Null until page() is first called and again after a reset.
    std::unique_ptr<AccountsTreePage> m_page;
};

TEST_F(ChartTreePageTest, RootsGoByNumberAsTextAndRowsOpenByClicks)
{
    // Numbers sort as text, so "10" comes between "1" and "2"; sorted as a number it would stand
    // after "6".
    addAccount("10", "Ten", "debtor", nullptr, false, true);
    // A general account under another account's number shows twice; an archived account
    // hides what lies below it.
    addAccount("6", "Six", "debtor", "541", false, true);
    addAccount("55", "Archived group", "debtor", "5", true);
    addAccount("551", "Below archived", "debtor", "55");
    // Archived after 551 was placed below it, so the missing 551 in the lists below comes from its
    // parent's state and not from its own.
    ASSERT_TRUE(service().accountHelper->archiveAccount(keeper, standardAccountId(QStringLiteral("55"))));
    page();
    // 6 appears among the roots although its parent is 541, because it is marked general.
    EXPECT_EQ(shownNumbers(), (QStringList{"1", "10", "2", "3", "4", "5", "6"}));

    openPath({"5", "54", "541"});
    // Twelve rows: the seven roots, then 51, 52, 54 and 541 below 5, and 6 a second time as the
    // child of 541. 55 is archived, so neither it nor 551 shows.
    EXPECT_EQ(shownNumbers(), (QStringList{"1", "10", "2", "3", "4", "5", "51", "52", "54", "541", "6", "6"}));
    // A row without children ignores a click.
    clickRow(QStringLiteral("10"));
    EXPECT_EQ(model()->rowCount(), 12);
    clickRow(QStringLiteral("5"));
    // Closing 5 takes its whole branch away, from twelve rows back to seven, including 541, which
    // was not closed itself.
    EXPECT_EQ(shownNumbers(), (QStringList{"1", "10", "2", "3", "4", "5", "6"}));
    // Closed and opened again, the account below keeps its state; a rebuild keeps both.
    clickRow(QStringLiteral("5"));
    page().rebuild();
    // 541 was not clicked again: its open state outlived both the closing of 5 and the rebuild,
    // which brings the count back to twelve.
    EXPECT_TRUE(model()->isExpanded(QStringLiteral("541")));
    EXPECT_EQ(model()->rowCount(), 12);
    EXPECT_FALSE(page().showsEmptyState());
}

TEST_F(ChartTreePageTest, EachRowOffersTheButtonsItsAccountAllows)
{
    // One hundredth on either side of zero, to show that neither a small nor a negative balance is
    // taken for zero.
    addAccount("12103", "Petty cash", "debtor", "121", false, false, 0.01);
    addAccount("12104", "Till", "debtor", "121", false, false, -0.01);
    page();
    openPath({"1", "12", "121"});
    using Action = ChartTreeView::Action;
    using Button = ChartRowDelegate::Button;
    // The second slot holds Add for a main account, Delete for a leaf at zero and None for a leaf
    // with a balance. Edit is missing for account 1, which is both general and main.
    const struct {
        const char* number;
        Action edit;
        Action second;
    } cases[] = {
        {"1", Action::None, Action::Add},       // general and main: add only
        {"121", Action::Edit, Action::Add},     // main: add takes delete's place
        {"12101", Action::Edit, Action::Delete},
        {"12103", Action::Edit, Action::None},  // 0.01 is a balance
        {"12104", Action::Edit, Action::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        const int row = model()->rowOf(QString::fromLatin1(c.number));
        EXPECT_EQ(view()->actionAt(row, Button::Edit), c.edit);
        EXPECT_EQ(view()->actionAt(row, Button::Second), c.second);
    }
    EXPECT_EQ(ChartRowDelegate::typeLabel(QStringLiteral("profits_and_losses")), QStringLiteral("Profits & Losses"));
    // An account without a type falls under "Budget".
    EXPECT_EQ(ChartRowDelegate::typeLabel(QString()), QStringLiteral("Budget"));

    // No general account: the empty state, whatever else is stored.
    service().database().execute(QStringLiteral("UPDATE accounts SET isGeneral = 0"));
    // The update bypassed the ledger, so its accounts are read again before the page is rebuilt.
    service().ledger().reloadAccounts();
    page().rebuild();
    // General accounts are the roots of the tree. With none left there is nowhere to start, though
    // the accounts themselves are still stored.
    EXPECT_TRUE(page().showsEmptyState());
}

// The worked example: 12501 opened at 500.00 against capital 3101.
TEST_F(ChartTreePageTest, AnOpeningBalanceIsPostedAgainstTheChosenBalancingAccount)
{
    page();
    openPath({"1", "12"});
    // 125 itself stays closed here; its Add button works without opening the row.
    clickButton(QStringLiteral("125"), ChartRowDelegate::Button::Second);
    auto* dialog = topCard<AddAccountDialog>();
    ASSERT_TRUE(dialog);
    // The dialog proposes the number: the parent's 125 followed by 01 for its first child.
    EXPECT_EQ(dialog->numberField()->text(), QStringLiteral("12501"));
    EXPECT_TRUE(dialog->isShowingTaxNo());
    // The blanks around the name are there to be trimmed; the stored name is checked without them
    // further down.
    typeInto(dialog->nameField(), QStringLiteral("  Nile Traders "));
    typeInto(dialog->openingField(), QStringLiteral("500"));
    // isVisibleTo asks whether the row would show along with its dialog, so the answer does not
    // depend on the dialog being on screen yet.
    EXPECT_TRUE(dialog->balancingRow()->isVisibleTo(dialog));

    // Without the balancing account nothing is written.
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->balancingError(), QStringLiteral("Choose the balancing account"));
    EXPECT_FALSE(service().ledger().accountByNo(QStringLiteral("12501")));

    // The same dialog is saved again without retyping, so the refusal must have kept the name and
    // the amount.
    dialog->chooseBalancing(standardAccountId(QStringLiteral("3101")));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    // A successful save closes the dialog by itself; the wait covers the time it takes to leave.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window().modals().topCard() == nullptr; }, 3000));

    const Account opened = *service().ledger().accountByNo(QStringLiteral("12501"));
    EXPECT_EQ(opened.name, QStringLiteral("Nile Traders"));
    EXPECT_EQ(opened.parentNo, QStringLiteral("125"));
    // Both sides roll up to their roots: the debit raises 12501, 125, 12 and 1, the credit raises
    // 3101, 31 and 3. A creditor account grows with a credit, so it reads 500 and not -500.
    for (const char* number : {"12501", "125", "12", "1", "3101", "31", "3"}) EXPECT_DOUBLE_EQ(balanceOf(number), 500) << number;
    const auto entries = service().journalEntryHelper->findJournalEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].type, QStringLiteral("opening"));
    // Leaves, debtor + and creditor −, still sum to zero.
    double leaves = 0;
    // Parents are left out because their balances repeat those of their children. Counting them
    // would give 4 × 500 on the debtor side against 3 × 500 on the creditor side, a false
    // difference of 500.
    for (const Account& a : service().ledger().accounts()) {
        bool parent = false;
        for (const Account& b : service().ledger().accounts()) parent = parent || b.parentNo == a.accountNo;
        if (!parent) leaves += a.type == QLatin1String("debtor") ? a.balance : -a.balance;
    }
    EXPECT_NEAR(leaves, 0, 1e-9);
    // The new child stays out of sight until 125 opens; then it shows with its balance.
    EXPECT_EQ(model()->rowOf(QStringLiteral("12501")), -1);
    clickRow(QStringLiteral("125"));
    EXPECT_DOUBLE_EQ(model()->accountAt(model()->rowOf(QStringLiteral("12501"))).balance, 500);
}

TEST_F(ChartTreePageTest, TheDialogRefusesWhatItCannotStoreWithItsTexts)
{
    page();
    openPath({"5", "51"});
    // Each fill leaves one thing wrong, and error reads the text of the field concerned. Apart
    // from the blank name row, each fills in "Sara" so that the name is not what stops the save.
    struct Case {
        const char* name;
        std::function<void(AddAccountDialog*)> fill;
        std::function<QString(AddAccountDialog*)> error;
        QString english, arabic;
    };
    const std::vector<Case> cases = {
        {"blank name", [](AddAccountDialog* d) { typeInto(d->nameField(), QStringLiteral("   ")); },
         [](AddAccountDialog* d) { return d->nameError(); }, "Field is required", "الحقل مطلوب"},
        {"opening not a number",
         [](AddAccountDialog* d) {
             typeInto(d->nameField(), QStringLiteral("Sara"));
             // Starts like a number on purpose of the check: a parse that stopped at the letter
             // would take it as 12.
             typeInto(d->openingField(), QStringLiteral("12a"));
         },
         [](AddAccountDialog* d) { return d->openingError(); }, "Enter valid amount", "أدخل مبلغاً صالحاً"},
        {"blank salary",
         [](AddAccountDialog* d) {
             typeInto(d->nameField(), QStringLiteral("Sara"));
             d->secondAmountField()->clear();
         },
         [](AddAccountDialog* d) { return d->secondAmountError(); }, "Field is required", "الحقل مطلوب"},
        {"a salary below zero",
         [](AddAccountDialog* d) {
             typeInto(d->nameField(), QStringLiteral("Sara"));
             // A valid number outside the range, so it gets the text about 0 or more and not the
             // one for a blank field.
             typeInto(d->secondAmountField(), QStringLiteral("-5"));
         },
         [](AddAccountDialog* d) { return d->secondAmountError(); }, "Enter an amount of 0 or more",
         "أدخل مبلغاً لا يقل عن 0"},
        {"an opening balance without its balancing account",
         [](AddAccountDialog* d) {
             typeInto(d->nameField(), QStringLiteral("Sara"));
             // An opening balance below zero needs its counterpart as much as one above it.
             typeInto(d->openingField(), QStringLiteral("-40"));
         },
         [](AddAccountDialog* d) { return d->balancingError(); }, "Choose the balancing account", "اختر الحساب المقابل"},
    };
    for (const bool arabic : {false, true}) {
        // The language is set before the dialog opens, so its labels and errors are both created
        // in it.
        app().setLocale(arabic ? QStringLiteral("ar") : QStringLiteral("en"));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (arabic ? " ar" : " en"));
            // Taken before the dialog opens, so the later comparison covers opening it as well as
            // the refused save.
            const auto before = digestTables(service().database());
            clickButton(QStringLiteral("511"), ChartRowDelegate::Button::Second);
            auto* dialog = topCard<AddAccountDialog>();
            ASSERT_TRUE(dialog);
            // Below 511 the suffix has three digits, where 125 gave its child two. The number
            // stays 511001 in each pass because no refused save has stored an account.
            EXPECT_EQ(dialog->numberField()->text(), QStringLiteral("511001"));
            EXPECT_EQ(dialog->secondAmountLabel()->text(), arabic ? QStringLiteral("الراتب") : QStringLiteral("Salary"));
            c.fill(dialog);
            QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
            EXPECT_EQ(c.error(dialog), arabic ? c.arabic : c.english);
            EXPECT_EQ(window().modals().topCard(), dialog);
            EXPECT_EQ(digestTables(service().database()), before);
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
            // The next case reads topCard again, so the old dialog must be gone by then.
            ASSERT_TRUE(QTest::qWaitFor([&] { return window().modals().topCard() == nullptr; }, 3000));
        }
    }
}

// The stored account decides, not the row the tree drew: each refusal is said in the
// dialog with its own text and nothing is removed.
TEST_F(ChartTreePageTest, ARefusedDeleteSaysWhyAndRemovesNothing)
{
    // One account for each reason to refuse, and 12107 as the one with nothing against it.
    addAccount("12105", "Safe", "debtor", "121");
    addAccount("12106", "Drawer", "debtor", "121");
    addAccount("12107", "Spare", "debtor", "121");
    // 12106 gets a child but is not marked as a main account, so its row still offers Delete and
    // the refusal has to come from the delete itself.
    addAccount("121061", "Under the drawer", "debtor", "12106");
    addAccount("12108", "Old till", "debtor", "121");
    // A balance the cache has not seen yet.
    service().database().execute(QStringLiteral("UPDATE accounts SET balance = 12.5 WHERE accountNo = '12105'"));
    // Postings that came back to zero.
    const QString till = standardAccountId(QStringLiteral("12108")), cash = standardAccountId(QStringLiteral("12101"));
    // The first entry debits the till by 10, the second credits it by 10. Its balance ends at 0
    // while two lines still refer to it.
    JournalEntry in{.serialNo = QStringLiteral("000000001"), .type = QStringLiteral("manual"),
                    .lines = {JournalEntryLine::debitLine(till, QStringLiteral("Old till"), QStringLiteral("12108"), 10),
                              JournalEntryLine::creditLine(cash, QStringLiteral("Cash"), QStringLiteral("12101"), 10)}};
    ASSERT_TRUE(service().journalEntryHelper->createJournalEntry(keeper, in));
    JournalEntry out = in;
    out.lines = {JournalEntryLine::creditLine(till, QStringLiteral("Old till"), QStringLiteral("12108"), 10),
                 JournalEntryLine::debitLine(cash, QStringLiteral("Cash"), QStringLiteral("12101"), 10)};
    ASSERT_TRUE(service().journalEntryHelper->createJournalEntry(keeper, out));
    // With any balance left, 12108 would be refused for that and the check for postings would not
    // be reached.
    ASSERT_DOUBLE_EQ(balanceOf("12108"), 0);
    // No reloadAccounts follows the raw update of 12105, so the tree offers Delete from the
    // balance it knows, while the stored 12.5 must refuse it.
    page();
    openPath({"1", "12", "121"});

    // Null texts mark the account whose delete must go through.
    const struct {
        const char* number;
        const char* english;
        const char* arabic;
    } cases[] = {
        {"12105", "Cannot delete: the account's balance is not zero", "لا يمكن الحذف: رصيد الحساب ليس صفراً"},
        {"12108", "Cannot delete: the account has postings", "لا يمكن الحذف: على الحساب قيود"},
        {"12106", "Cannot delete: the account has sub-accounts", "لا يمكن الحذف: للحساب حسابات فرعية"},
        {"12107", nullptr, nullptr},
    };
    for (const bool arabic : {false, true}) {
        app().setLocale(arabic ? QStringLiteral("ar") : QStringLiteral("en"));
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.number) + (arabic ? " ar" : " en"));
            const int row = model()->rowOf(QString::fromLatin1(c.number));
            // 12107 goes in the English pass, so the Arabic pass finds no row for it and checks
            // the three refusals.
            if (row < 0) continue;  // deleted in the first pass
            clickButton(QString::fromLatin1(c.number), ChartRowDelegate::Button::Second);
            auto* alert = topCard<DeleteAlert>();
            ASSERT_TRUE(alert);
            QTest::mouseClick(alert->deleteButton(), Qt::LeftButton);
            // The delete ends in a refusal or a success; both leave the Deleting state, so the
            // wait serves either outcome.
            ASSERT_TRUE(QTest::qWaitFor([&] { return alert->state() != DeleteAlert::State::Deleting; }, 3000));
            if (c.english) {
                EXPECT_EQ(alert->errorText(), QString::fromUtf8(arabic ? c.arabic : c.english));
                EXPECT_TRUE(service().accountHelper->findAccount(standardAccountId(QString::fromLatin1(c.number))));
            } else {
                EXPECT_EQ(alert->state(), DeleteAlert::State::Succeeded);
                EXPECT_FALSE(service().accountHelper->findAccount(standardAccountId(QString::fromLatin1(c.number))));
            }
            // A refused alert stays open with its text, so it is closed by hand. It must be off
            // the top before the next row's alert is looked up.
            alert->done(false);
            ASSERT_TRUE(QTest::qWaitFor([&] { return window().modals().topCard() == nullptr; }, 3000));
        }
    }
}

TEST_F(ChartTreePageTest, WithoutBondsTheButtonsDoNothingAndAWriteIsRefused)
{
    const User supplier =
        addUser(QStringLiteral("Buyer"), QStringLiteral("buyer"), QStringLiteral("pw"), {QStringLiteral("suppliers")});
    app().setUser(supplier);
    page();
    openPath({"1", "12"});
    // The rows still open for this user, as the path above shows; it is writing that is withheld.
    EXPECT_FALSE(view()->isWritable());
    clickButton(QStringLiteral("125"), ChartRowDelegate::Button::Second);
    clickButton(QStringLiteral("125"), ChartRowDelegate::Button::Edit);
    EXPECT_EQ(window().modals().topCard(), nullptr);

    // Forced: the dialog itself, saved by a user who lost the right meanwhile.
    app().setUser(keeper);
    // The page was built for the other user, so it is rebuilt before its buttons are tried as the
    // keeper.
    page().rebuild();
    clickButton(QStringLiteral("125"), ChartRowDelegate::Button::Second);
    auto* dialog = topCard<AddAccountDialog>();
    ASSERT_TRUE(dialog);
    typeInto(dialog->nameField(), QStringLiteral("Late"));
    // The user changes while the dialog is open, so the right has to be checked when saving and
    // not just when the dialog was opened.
    app().setUser(supplier);
    const auto before = digestTables(service().database());
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    // The refusal comes as one floating message, and the dialog stays open with what was typed.
    EXPECT_EQ(errorMessages(), QStringList{QStringLiteral("You do not have permission for this action")});
    EXPECT_EQ(window().modals().topCard(), dialog);
    EXPECT_EQ(digestTables(service().database()), before);
}

TEST_F(ChartTreePageTest, AnEditKeepsNumberBalanceAndAParentTheCacheLacks)
{
    addAccount("12109", "Branch till", "debtor", "121");
    {
        // Its parent was never stored: only the cloud's door (or an older file) leaves
        // such an account, the forms refuse one.
        Account orphan = sampleAccount(standardAccountId(QStringLiteral("77001")), QStringLiteral("77001"),
                                       QStringLiteral("debtor"), QStringLiteral("770"));
        orphan.name = QStringLiteral("Orphan");
        // Stored through the path for server data, which accepts a parentNo that matches no
        // account.
        service().accountHelper->applyServerUpsert(orphan.toServerCreate());
        ASSERT_TRUE(service().ledger().accountByNo(QStringLiteral("77001")).has_value());
    }
    service().database().execute(
        QStringLiteral("UPDATE accounts SET isGeneral = 1 WHERE accountNo = '77001'"));  // shown as a root
    service().ledger().reloadAccounts();
    page();
    openPath({"1", "12", "121"});
    clickButton(QStringLiteral("12109"), ChartRowDelegate::Button::Edit);
    auto* dialog = topCard<AddAccountDialog>();
    ASSERT_TRUE(dialog);
    // An edit may not change the balance; that is left to postings.
    EXPECT_TRUE(dialog->openingField()->isReadOnly());
    // What it shows is the balance now, and it says so.
    EXPECT_EQ(dialog->openingLabel()->text(), ChartTexts::of().currentBalance());
    // A posting lands while the dialog is open.
    LedgerRawWrites{service().ledger()}.balanceTo(standardAccountId(QStringLiteral("12109")), 75);
    typeInto(dialog->nameField(), QStringLiteral("Branch till 2"));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window().modals().topCard() == nullptr; }, 3000));
    const Account edited = *service().ledger().accountByNo(QStringLiteral("12109"));
    EXPECT_EQ(edited.name, QStringLiteral("Branch till 2"));
    EXPECT_EQ(edited.parentNo, QStringLiteral("121"));
    // The dialog was filled before the balance went to 75. An edit that wrote back the amount it
    // had shown would undo the posting.
    EXPECT_DOUBLE_EQ(edited.balance, 75);

    // The orphan is its own stand-in parent, yet keeps its parent's number.
    service().database().execute(QStringLiteral("UPDATE accounts SET isGeneral = 0 WHERE accountNo = '77001'"));
    service().ledger().reloadAccounts();
    const Account orphan = *service().ledger().accountByNo(QStringLiteral("77001"));
    // No longer general and without a stored parent, the orphan has no row to click, so the page
    // is asked directly to edit it.
    page().editAccount(orphan);
    dialog = topCard<AddAccountDialog>();
    ASSERT_TRUE(dialog);
    typeInto(dialog->nameField(), QStringLiteral("Orphan kept"));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window().modals().topCard() == nullptr; }, 3000));
    EXPECT_EQ(service().ledger().accountByNo(QStringLiteral("77001"))->parentNo, QStringLiteral("770"));
    EXPECT_EQ(service().ledger().accountByNo(QStringLiteral("77001"))->name, QStringLiteral("Orphan kept"));
}

// Every balance of the tree carries the currency sign of the interface's language.
TEST_F(ChartTreePageTest, BalancesCarryTheCurrencySignOfTheInterfacesLanguage)
{
    // 1250.5 needs both a thousands separator and a second decimal, so the painted 1,250.50 shows
    // that the amount is formatted.
    addAccount("12501", "هدى سالم", "debtor", "125", false, false, 1250.5);
    for (const UiLanguage language : {UiLanguage::English, UiLanguage::Arabic}) {
        const bool english = language == UiLanguage::English;
        SCOPED_TRACE(english ? "en" : "ar");
        ActiveLanguage::set(language);
        // Dropped after the language is set, so that the next page() builds the tree anew in that
        // language. The new page starts closed, which is why the path is opened in each pass.
        m_page.reset();
        // The page is created without going through the window's layout, so the direction is set
        // on it by hand.
        page().setLayoutDirection(english ? Qt::LeftToRight : Qt::RightToLeft);
        openPath({QStringLiteral("1"), QStringLiteral("12"), QStringLiteral("125")});
        QTest::qWait(100);
        const QString painted = paintedLines(view()->viewport()).join(u'\n');
        // Painted runs come in screen order: the Arabic mark's letters either side of its dot.
        EXPECT_TRUE(english ? painted.contains(QStringLiteral("SDG"))
                            : painted.contains(QStringLiteral("ج.س")) || painted.contains(QStringLiteral("س.ج")))
            << painted.toStdString();
        // The other language's sign must be absent too, or a page painting both would pass.
        EXPECT_FALSE(painted.contains(english ? QStringLiteral("ج.س") : QStringLiteral("SDG"))) << painted.toStdString();
        EXPECT_TRUE(painted.contains(QStringLiteral("1,250.50"))) << painted.toStdString();
    }
    // The active language is shared by the whole process, so it is put back for the tests that run
    // afterwards.
    ActiveLanguage::set(UiLanguage::English);
}

}  // namespace
}  // namespace korval::test

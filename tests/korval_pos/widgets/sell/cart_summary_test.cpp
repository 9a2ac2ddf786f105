// The cart summary driven as a cashier drives it: keys into the discount field and the
// customer picker, clicks on the fee and customer buttons, over the real shop.
#include "../../providers/sell_shop_fixture.h"
#include "../../screens/screenshot_support.h"
#include "test_fixtures/shop_owner.h"
#include "../checkout/typed_text.h"
#include "../../screens/painted_text.h"
#include "../../screens/screen_pixels.h"

#include "korval_pos/main_window.h"
#include "test_fixtures/standard_chart.h"
#include "korval_pos/services/helpers/accounting/account_helper.h"
#include "korval_pos/services/helpers/sales/fee_definition_helper.h"
#include "korval_pos/widgets/accounts/account_form.h"
#include "korval_pos/widgets/elided_label.h"
#include "korval_pos/widgets/fields/dynamic_searchable_dropdown.h"
#include "korval_pos/widgets/sell/cart_summary.h"
#include "korval_pos/widgets/sell/fee_picker_dialog.h"
#include "korval_pos/widgets/shell/modal_host.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>

namespace korval::test {
namespace {

// Drives a cart summary shown as its own window over the fixture's shop, with the main window
// supplying the host for its dialogs. Tests change the cart through the tab provider or by keys
// and clicks, then read the summary's texts back, so both directions between the summary and the
// active tab are covered. SetUp leaves one empty tab and a user who may edit sales; tests about
// rights change the user afterwards. Most sums rest on the coffee cup, 20.00 net and 23.00 with 15
// % tax. Dialogs opened from the summary are reached as the top card of the modal host.
class CartSummaryTest : public SellShopFixture {
protected:
    void SetUp() override
    {
        // The order matters: the fixture's shop comes first, then the window, whose modal host the
        // summary's constructor takes, then the user and a tab for the summary to show.
        SellShopFixture::SetUp();
        startWindow();
        // Discounts are typed by a user who may edit sales.
        app().setUser(User{.id = QStringLiteral("u-edit"), .name = QStringLiteral("Rana"),
                           .roles = {QStringLiteral("sell"), QStringLiteral("sellEdit")}});
        tabs().createTab();
        m_summary = std::make_unique<CartSummary>(app(),
            CartSummary::Stores{.ledger = service().ledger(), .accounts = *service().accountHelper, .fees = *service().feeDefinitionHelper},
            tabs(), window().modals());
        m_summary->resize(620, 340);
        m_summary->show();
        // Clicks, focus and pixel reads in the tests need a window that is really on the screen,
        // so a failed exposure ends the setup here.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_summary.get()));
    }
    void TearDown() override
    {
        // The summary was built over the window's modal host and the shop's stores, so it is
        // destroyed before the fixture takes those down.
        m_summary.reset();
        SellShopFixture::TearDown();
    }
    CartSummary& summary() { return *m_summary; }
    QLineEdit* discount() { return m_summary->discountField(); }
    // Types into the discount field as the keyboard does.
    void typeDiscount(const QString& keys)
    {
        // The old text is selected and deleted first, so the keys replace it instead of joining
        // it. Enter is left to the caller, which lets a test look at the field both before and
        // after the discount is committed.
        discount()->setFocus();
        discount()->selectAll();
        QTest::keyClick(discount(), Qt::Key_Backspace);
        typeText(discount(), keys);
    }
    template <class Card>
    Card* topCard()
    {
        // The cast gives null both when no card is open and when the top card is of another type,
        // so callers assert on the result before using it.
        return qobject_cast<Card*>(window().modals().topCard());
    }
    // Picks the definition at that position of the fee picker, by mouse.
    void pickFee(int index)
    {
        QTest::mouseClick(summary().addFeeButton(), Qt::LeftButton);
        auto* picker = topCard<FeePickerDialog>();
        // A failed ASSERT leaves this helper but not the calling test, which goes on and fails at
        // its next comparison of fees or totals.
        ASSERT_NE(picker, nullptr);
        QTest::mouseClick(picker->tile(index), Qt::LeftButton);
        // Gives the event loop time to carry out the choice before the caller reads the summary.
        QTest::qWait(50);
    }

    std::unique_ptr<CartSummary> m_summary;
};

// Follows one cart through adding, recalculating and removing fees, so each total builds on the
// step before it. Both a taxed percent fee and a fixed discount are used, because the first moves
// with the lines and the second does not.
TEST_F(CartSummaryTest, FeesAreAppliedAndRemovedByMouseAndShownSignedInTheTotal)
{
    // With sortOrder 5 this discount comes after the service fee in the picker, which is why the
    // service fee is tile 0 and this one is tile 1 below.
    addFee({.name = QStringLiteral("تخفيض ثابت"), .calcMode = QStringLiteral("fixed"), .fixedAmount = 5,
            .isDiscount = true, .sortOrder = 5});
    tabs().updateActiveTabItems({line(QStringLiteral("coffee-cup"), 5)});  // 100 + 15
    EXPECT_EQ(summary().beforeTaxText(), QStringLiteral("100.00"));
    EXPECT_EQ(summary().taxText(), QStringLiteral("15.00"));
    EXPECT_EQ(summary().totalDueText(), QStringLiteral("115.00"));
    // The count is of lines, not of units: five cups on one line are one item.
    EXPECT_EQ(summary().itemsText(), QStringLiteral("1 item"));
    ASSERT_TRUE(summary().feesPanel()->isVisible());

    pickFee(0);  // the service fee: 10 % of the net, taxed
    // 10 % of the 100.00 net is 10.00, and 15 % tax on that makes 11.50. The total is then 115.00
    // + 11.50 = 126.50.
    EXPECT_EQ(summary().feeAmounts(), QStringList{QStringLiteral("11.50")});
    EXPECT_EQ(summary().totalDueText(), QStringLiteral("126.50"));
    pickFee(1);
    // The discount fee is shown with its minus sign and lowers the total: 126.50 - 5.00 = 121.50.
    EXPECT_EQ(summary().feeAmounts(), (QStringList{QStringLiteral("11.50"), QStringLiteral("-5.00")}));
    EXPECT_EQ(summary().totalDueText(), QStringLiteral("121.50"));

    // The percent fee follows the lines.
    tabs().updateActiveTabItems({line(QStringLiteral("coffee-cup"), 10)});
    // Ten cups are 200.00 net and 230.00 with tax, so the percent fee doubles to 20.00 + 3.00 =
    // 23.00 while the fixed discount stays. The total is 230.00 + 23.00 - 5.00 = 248.00.
    EXPECT_EQ(summary().feeAmounts(), (QStringList{QStringLiteral("23.00"), QStringLiteral("-5.00")}));
    EXPECT_EQ(summary().totalDueText(), QStringLiteral("248.00"));

    // Index 0 is the service fee, the first one applied. Taking it away leaves 230.00 - 5.00 =
    // 225.00, and the discount moves up to be the first amount.
    QTest::mouseClick(summary().removeFeeButton(0), Qt::LeftButton);
    QTest::qWait(20);
    EXPECT_EQ(summary().feeAmounts(), QStringList{QStringLiteral("-5.00")});
    EXPECT_EQ(summary().totalDueText(), QStringLiteral("225.00"));

    // A closed picker applies nothing. With the application's look (white button text)
    // the tiles' names and the close mark are still drawn in dark ink.
    QTest::mouseClick(summary().addFeeButton(), Qt::LeftButton);
    auto* picker = topCard<FeePickerDialog>();
    ASSERT_NE(picker, nullptr);
    QApplication::processEvents();
    // Counts the pixels of the widget's own rendering that are darker than a grey of 140. White
    // text on a light ground would give next to none, so a low count means the text cannot be
    // read.
    const auto ink = [](QWidget* w) {
        const QImage drawn = w->grab().toImage();
        int dark = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) dark += qGray(drawn.pixel(x, y)) < 140;
        return dark;
    };
    EXPECT_GT(ink(picker->closeButton()), 10);
    // The tile accessor gives null past the last tile, which ends the loop without knowing the
    // number of fees.
    for (int i = 0; picker->tile(i); ++i) {
        QLabel* name = nullptr;
        // A tile may hold labels besides the name, so the name is picked out by the two texts
        // expected here, the service fee's and that of the discount added above.
        for (QLabel* l : picker->tile(i)->findChildren<QLabel*>())
            if (l->text() == QStringLiteral("خدمة") || l->text() == QStringLiteral("تخفيض ثابت")) name = l;
        ASSERT_NE(name, nullptr) << i;
        EXPECT_GT(ink(name), 20) << name->text().toStdString();
    }
    QTest::mouseClick(picker->closeButton(), Qt::LeftButton);
    QTest::qWait(50);
    // The one fee left is the discount from before the picker was opened, so closing it neither
    // added nor removed anything.
    EXPECT_EQ(summary().feeAmounts().size(), 1);
}

// Covers both places where missing definitions show: the summary hides its fee panel, and a picker
// opened all the same shows its empty state instead of a blank grid.
TEST_F(CartSummaryTest, WithoutFeeDefinitionsOrAppliedFeesThePanelIsAbsentAndThePickerSaysSo)
{
    // The list is asked for once, before the first deletion. Each deletion is asserted, because
    // one definition left over would keep the panel in view and make the checks below misleading.
    for (const FeeDefinition& fee : service().feeDefinitionHelper->findFees())
        ASSERT_TRUE(service().feeDefinitionHelper->deleteFee(shopOwner(), *fee.id));
    // The definitions were deleted directly through the helper, so the application's own note of
    // whether there are fees is renewed first and the summary is redrawn after it.
    app().refreshHasFees();
    summary().refresh();
    EXPECT_FALSE(summary().feesPanel()->isVisible());

    // The picker is built directly over the helper, not opened from the summary, whose fee panel
    // is hidden by now.
    FeePickerDialog picker(*service().feeDefinitionHelper);
    EXPECT_TRUE(picker.showsEmptyState());
    EXPECT_EQ(picker.tile(0), nullptr);
}

// Goes through the life of a typed discount: accepted, too large, typed on an empty cart, and then
// overtaken by a change of lines. The flag behaves differently in the last case, where nobody has
// typed the excess.
TEST_F(CartSummaryTest, ATypedDiscountComesOffTheTotalAndAnExcessIsFlaggedAndCut)
{
    tabs().updateActiveTabItems({line(QStringLiteral("coffee-cup"), 5)});  // 115.00
    typeDiscount(QStringLiteral("11.5"));
    // While it is being typed the text stays as the cashier wrote it; the tab holds the amount
    // with two decimals, 11.50, after Enter.
    EXPECT_EQ(discount()->text(), QStringLiteral("11.5"));
    QTest::keyClick(discount(), Qt::Key_Return);
    EXPECT_FALSE(discount()->hasFocus());
    // The typed 11.50 includes tax: it is 10.00 net and 1.50 tax. Each cup drops from 20.00 to
    // 18.00 net, so five make 90.00 + 13.50 = 103.50.
    EXPECT_EQ(summary().totalDueText(), QStringLiteral("103.50"));  // 2.00 off each of 5 before tax
    EXPECT_EQ(tabs().activeTab()->discount(), QStringLiteral("11.50"));
    EXPECT_FALSE(summary().exceedsLabel()->isVisible());

    struct Case {
        const char* name;
        const char* keys;
        double lines;  // coffee cups in the tab
        const char* afterEnter;
        const char* totalDue;
    };
    // In both cases the discount is cut to what the lines carry: 999 becomes 115.00 for five cups,
    // and 5 becomes 0.00 where there are no lines. Neither total goes below zero.
    const Case cases[] = {
        {"over the lines", "999", 5, "115.00", "0.00"},
        {"on an empty tab", "5", 0, "0.00", "0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.lines > 0) tabs().updateActiveTabItems({line(QStringLiteral("coffee-cup"), c.lines)});
        else tabs().clearActiveTab();
        typeDiscount(QString::fromLatin1(c.keys));
        // The excess is flagged during typing, before Enter. Enter then cuts the amount to the
        // limit, and with no excess left in the field the flag goes away.
        EXPECT_TRUE(summary().exceedsLabel()->isVisible());
        QTest::keyClick(discount(), Qt::Key_Return);
        EXPECT_EQ(discount()->text(), QString::fromLatin1(c.afterEnter));
        EXPECT_EQ(summary().totalDueText(), QString::fromLatin1(c.totalDue));
        EXPECT_FALSE(summary().exceedsLabel()->isVisible());
    }

    // Kept when the lines change; cut down and flagged when they no longer carry it.
    tabs().updateActiveTabItems({line(QStringLiteral("coffee-cup"), 5)});
    typeDiscount(QStringLiteral("23"));
    QTest::keyClick(discount(), Qt::Key_Return);
    tabs().updateActiveTabItems({line(QStringLiteral("coffee-cup"), 10)});
    EXPECT_EQ(discount()->text(), QStringLiteral("23.00"));
    // Ten cups are 230.00, which still carries the whole discount: 230.00 - 23.00 = 207.00.
    EXPECT_EQ(summary().totalDueText(), QStringLiteral("207.00"));
    // A cake piece is 5.75 with tax, so two make 11.50, less than the 23.00 held by the tab. The
    // discount drops to 11.50 and the total to zero.
    tabs().updateActiveTabItems({line(QStringLiteral("cake-piece"), 2)});
    EXPECT_EQ(discount()->text(), QStringLiteral("11.50"));
    EXPECT_EQ(summary().totalDueText(), QStringLiteral("0.00"));
    // Unlike after Enter, the flag stays here: the lines cut the discount, not the cashier, who
    // has to be told that it changed.
    EXPECT_TRUE(summary().exceedsLabel()->isVisible());
}

// Adds up what a cashier would read off the summary and compares it with the total due. The
// discount must not be subtracted again, since Before Tax and Tax are already shown after it.
TEST_F(CartSummaryTest, TheFiguresShownAddUpToTheTotalDueWithTheTypedDiscountInside)
{
    const auto amount = [](const QString& text) { return QString(text).remove(QLatin1Char(',')).toDouble(); };
    tabs().updateActiveTabItems({line(QStringLiteral("tea-piece"), 3), line(QStringLiteral("coffee-cup"), 1),
                                 line(QStringLiteral("cake-piece"), 17)});
    tabs().applyFeeToActiveTab(serviceFee);
    typeDiscount(QStringLiteral("5.00"));
    QTest::keyClick(discount(), Qt::Key_Return);
    EXPECT_EQ(discount()->text(), QStringLiteral("5.00"));
    double shown = amount(summary().beforeTaxText()) + amount(summary().taxText());
    for (const QString& fee : summary().feeAmounts()) shown += amount(fee);
    // The tolerance covers binary rounding alone; a difference of a single cent fails.
    EXPECT_NEAR(shown, amount(summary().totalDueText()), 1e-9);
    // 34.50 + 23.00 + 97.75 less the 5.00 typed, and the service fee on the lines' net.
    const SellTab& tab = *tabs().activeTab();
    // A second route to the same total, from the lines' prices and the fee stored in the tab
    // rather than the shown texts. It catches an error that the shown parts and the shown total
    // would share.
    EXPECT_NEAR(amount(summary().totalDueText()), 155.25 - 5.00 + tab.appliedFees()[0]->amount + tab.appliedFees()[0]->tax,
                1e-9);
    // The discount is inside Before Tax and Tax: its caption says so, as the receipt does.
    const auto captions = [this] {
        // Hidden labels are left out, so a caption that exists but is not displayed does not
        // count. The texts are read anew at each call, which lets the same helper serve after the
        // language changes.
        QStringList out;
        for (const QLabel* label : summary().findChildren<QLabel*>())
            if (label->isVisible()) out << label->text();
        return out;
    };
    EXPECT_TRUE(captions().contains(QStringLiteral("Discount included"))) << captions().join(QLatin1Char('|')).toStdString();
    app().setLocale(QStringLiteral("ar"));
    QTest::qWait(50);
    EXPECT_TRUE(captions().contains(QStringLiteral("الخصم المشمول"))) << captions().join(QLatin1Char('|')).toStdString();
    app().setLocale(QStringLiteral("en"));
}

// The right is tried by real clicks and keys as well as by the enabled state, so a field that
// looks disabled but still takes input would fail. The cart stays at five cups, 115.00,
// throughout.
TEST_F(CartSummaryTest, WithoutTheEditRoleTheDiscountFieldOnlyShowsTheDiscount)
{
    tabs().updateActiveTabItems({line(QStringLiteral("coffee-cup"), 5)});
    // The user is changed while the summary is showing and no refresh is called: the field has to
    // follow the change of user by itself, here and when the editor comes back below.
    app().setUser(User{.id = QStringLiteral("u-cash"), .name = QStringLiteral("Amal"), .roles = {QStringLiteral("sell")}});
    EXPECT_FALSE(discount()->isEnabled());
    QTest::mouseClick(discount(), Qt::LeftButton);
    QTest::keyClicks(discount(), QStringLiteral("1150"));
    QTest::keyClick(discount(), Qt::Key_Return);
    EXPECT_EQ(tabs().activeTab()->discount(), QStringLiteral("0.00"));
    EXPECT_EQ(summary().totalDueText(), QStringLiteral("115.00"));

    app().setUser(User{.id = QStringLiteral("u-edit"), .name = QStringLiteral("Rana"),
                       .roles = {QStringLiteral("sell"), QStringLiteral("sellEdit")}});
    EXPECT_TRUE(discount()->isEnabled());
}

// The right to discount also covers fees that are discounts, otherwise the picker would be a way
// around the disabled discount field. Such a fee stays listed, with its reason, instead of being
// left out.
TEST_F(CartSummaryTest, WithoutTheEditRoleADiscountFeeShowsButCannotBeChosen)
{
    addFee({.name = QStringLiteral("تخفيض"), .calcMode = QStringLiteral("percentOfGross"), .percent = 12.5,
            .isDiscount = true, .sortOrder = 5});
    tabs().updateActiveTabItems({line(QStringLiteral("coffee-cup"), 1)});
    app().setUser(User{.id = QStringLiteral("u-cash"), .name = QStringLiteral("Amal"), .roles = {QStringLiteral("sell")}});
    QTest::mouseClick(summary().addFeeButton(), Qt::LeftButton);
    auto* picker = topCard<FeePickerDialog>();
    ASSERT_NE(picker, nullptr);
    // The service fee may be added; the discount fee is disabled and says why.
    EXPECT_TRUE(picker->tile(0)->isEnabled());
    EXPECT_FALSE(picker->tile(1)->isEnabled());
    EXPECT_EQ(picker->tile(1)->toolTip(), QStringLiteral("Insufficient permissions to apply discounts"));
    // The click on the disabled tile must have no effect: no fee is applied, and the total stays
    // at 23.00 for the one cup.
    QTest::mouseClick(picker->tile(1), Qt::LeftButton);
    QTest::qWait(50);
    EXPECT_TRUE(tabs().activeTab()->appliedFees().empty());
    EXPECT_EQ(summary().totalDueText(), QStringLiteral("23.00"));
}

// A discount text the field refuses is said where an excess is, in the interface's
// language, and nothing is taken from it: the tab keeps its discount; mended, it counts.
TEST_F(CartSummaryTest, ARefusedDiscountTextIsSaidAndTakesNothing)
{
    tabs().updateActiveTabItems({line(QStringLiteral("coffee-cup"), 5)});  // 115.00
    // The keys are the same in both languages; what changes with the locale is the message.
    struct Case {
        const char* keys;
        const char* english;
        const char* arabic;
    };
    // Each text breaks a different rule and has its own message: a comma as the decimal mark, a
    // minus sign, an exponent, and a second decimal point.
    const Case cases[] = {
        {"1,5", "Use . for decimals", "استخدم . أو ٫ للكسور"},
        {"-2", "No negative numbers", "لا تقبل الأرقام السالبة"},
        {"1e15", "Digits only", "أرقام فقط"},
        {"1.2.3", "One decimal point only", "فاصلة عشرية واحدة فقط"},
    };
    for (const char* locale : {"en", "ar"}) {
        app().setLocale(QString::fromLatin1(locale));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.keys) + " " + locale);
            typeDiscount(QString::fromLatin1(c.keys));
            QTest::keyClick(discount(), Qt::Key_Return);
            // The refused text stays in the field after Enter, so the cashier can mend it instead
            // of typing it all again.
            EXPECT_EQ(discount()->text(), QString::fromLatin1(c.keys));
            EXPECT_TRUE(summary().exceedsLabel()->isVisible());
            EXPECT_EQ(summary().exceedsLabel()->text(),
                      QStringLiteral("⚠ ") + QString::fromUtf8(qstrcmp(locale, "ar") == 0 ? c.arabic : c.english));
            // No discount was set on this tab before, so the one it keeps is 0.00 and the total
            // remains the full 115.00.
            EXPECT_EQ(tabs().activeTab()->discount(), QStringLiteral("0.00"));
            EXPECT_EQ(summary().totalDueText(), QStringLiteral("115.00"));
        }
    }
    // The same 11.5 in Arabic-Indic digits with the Arabic decimal separator. It is accepted,
    // stored in Latin digits as 11.50, and clears the message of the last refused text.
    typeDiscount(QStringLiteral("١١٫٥"));
    QTest::keyClick(discount(), Qt::Key_Return);
    EXPECT_EQ(tabs().activeTab()->discount(), QStringLiteral("11.50"));
    EXPECT_FALSE(summary().exceedsLabel()->isVisible());
}

// Checks the matching rule on its own first, then the picker that a cashier uses, including that
// the chosen customer belongs to a tab and not to the summary.
TEST_F(CartSummaryTest, TheCustomerIsFoundByPhoneChosenByKeysAndCleared)
{
    // The result holds positions in the customer list, not the accounts. Part of a phone number or
    // account number is enough, letter case in a name does not matter, and a blank text matches
    // everyone.
    EXPECT_EQ(CartSummary::matchCustomers(summary().customers(), QStringLiteral("05")), QList<int>{0});
    EXPECT_EQ(CartSummary::matchCustomers(summary().customers(), QStringLiteral("   ")), (QList<int>{0, 1}));
    EXPECT_EQ(CartSummary::matchCustomers(summary().customers(), QStringLiteral("OMAR")), QList<int>{1});
    EXPECT_EQ(CartSummary::matchCustomers(summary().customers(), QStringLiteral("12502")), QList<int>{1});

    DynamicSearchableDropdown* picker = summary().customerPicker();
    picker->field()->setFocus();
    QTest::keyClicks(picker->field(), QStringLiteral("05"));
    // The dropdown searches after a pause in typing, so the test waits longer than that delay
    // before reading the list.
    QTest::qWait(DynamicSearchableDropdown::kSearchDelayMs + 150);
    ASSERT_EQ(picker->shownTexts(), QStringList{QStringLiteral("Huda Salem")});
    // Down moves to the first entry and Enter takes it, without the mouse.
    QTest::keyClick(picker->field(), Qt::Key_Down);
    QTest::keyClick(picker->field(), Qt::Key_Return);
    QTest::qWait(50);
    ASSERT_TRUE(tabs().activeTab()->customer());
    EXPECT_EQ(tabs().activeTab()->customer()->id, customerHuda.id);
    EXPECT_EQ(picker->field()->text(), QStringLiteral("Huda Salem"));

    // Another tab shows its own customer: none.
    tabs().createTab();
    EXPECT_TRUE(picker->field()->text().isEmpty());
    // Returning to the first tab brings its customer back into the field, so switching away did
    // not clear the choice.
    tabs().switchToTab(0);
    EXPECT_EQ(picker->field()->text(), QStringLiteral("Huda Salem"));

    QTest::mouseClick(picker->clearButton(), Qt::LeftButton);
    EXPECT_FALSE(tabs().activeTab()->customer());
}

// The account form opened from the summary must save the account, make it the customer of the
// active tab, and add it to the list the picker searches.
TEST_F(CartSummaryTest, AddingACustomerMakesTheNewAccountTheTabsCustomer)
{
    // Adding a customer's account takes the customers' right besides selling.
    app().setUser(User{.id = QStringLiteral("u-edit"), .name = QStringLiteral("Rana"),
                       .roles = {QStringLiteral("sell"), QStringLiteral("sellEdit"), QStringLiteral("customers")}});
    QTest::mouseClick(summary().addCustomerButton(), Qt::LeftButton);
    auto* form = topCard<AccountForm>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->title(), QStringLiteral("Add Customer"));
    // The blanks around the name are typed on purpose; the account must be stored without them.
    QTest::keyClicks(form->nameField(), QStringLiteral("  Sara Adam  "));
    QTest::keyClicks(form->phoneField(), QStringLiteral("0911222333"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QTest::qWait(50);

    const std::optional<Account>& customer = tabs().activeTab()->customer();
    ASSERT_TRUE(customer);
    EXPECT_EQ(customer->name, QStringLiteral("Sara Adam"));
    // The shop starts with two customers, the second numbered 12502, so the new account takes the
    // next number under parent 125.
    EXPECT_EQ(customer->accountNo, QStringLiteral("12503"));
    EXPECT_EQ(customer->parentNo, QStringLiteral("125"));
    EXPECT_EQ(summary().customerPicker()->field()->text(), QStringLiteral("Sara Adam"));
    EXPECT_EQ(summary().customers().size(), 3u);

    // Cancelled: nothing changes.
    QTest::mouseClick(summary().addCustomerButton(), Qt::LeftButton);
    // With the first form saved and gone, the top card is the newly opened one. Cancelling it must
    // leave both the tab's customer and the list of three as they were.
    QTest::mouseClick(topCard<AccountForm>()->cancelButton(), Qt::LeftButton);
    QTest::qWait(50);
    EXPECT_EQ(tabs().activeTab()->customer()->name, QStringLiteral("Sara Adam"));
    EXPECT_EQ(summary().customers().size(), 3u);
}

// The count of lines reads number first on the display in both languages: left of its
// word in English, right of it (where an Arabic line starts) in Arabic.
TEST_F(CartSummaryTest, TheLineCountShowsItsNumberWhereTheLineStarts)
{
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        app().setLocale(QString::fromLatin1(code));
        // Emptying the cart first makes the next update a real change on the Arabic pass too, when
        // the same two lines are already there from the English one.
        tabs().updateActiveTabItems({});
        tabs().updateActiveTabItems({line(QStringLiteral("coffee-cup"), 5), line(QStringLiteral("tea-box"), 1)});
        QTest::qWait(100);
        // The label is found by the text the summary reports for it, and the assertion below
        // prints that text if no label shows it.
        QLabel* count = nullptr;
        for (QLabel* label : summary().findChildren<QLabel*>())
            if (label->text() == summary().itemsText()) count = label;
        ASSERT_NE(count, nullptr) << summary().itemsText().toStdString();
        SCOPED_TRACE(count->text().toStdString());
        // The number sought is 2, for two lines, although the cart holds six units.
        expectRunAtLineStart(count, QStringLiteral("2"), count->font(),
                             QLatin1String(code) == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
    }
    app().setLocale(QStringLiteral("en"));
}

// An automatic fee can be removed by a user who may edit sales, while a plain cashier gets no
// cross on it. A fee picked by hand has its cross for the cashier as well.
TEST_F(CartSummaryTest, TheCrossOfAFeeOnEveryInvoiceIsTheSaleEditorsAlone)
{
    addFee({.name = QStringLiteral("خدمة دائمة"), .calcMode = QStringLiteral("fixed"), .fixedAmount = 2, .autoApply = true,
            .accountId = standardAccountId(QStringLiteral("421")), .accountNo = QStringLiteral("421"), .sortOrder = 2});
    // Signs in a user with the given roles, opens a new tab so that the automatic fee is applied
    // afresh, and tells whether that fee shows its cross. The user id is made from the roles, such
    // as u-sell-sellEdit, so each call has a different user.
    const auto crossShown = [&](const QStringList& roles) {
        app().setUser(User{.id = QStringLiteral("u-") + roles.join(QLatin1Char('-')), .name = QStringLiteral("Rana"), .roles = roles});
        tabs().createTab();
        tabs().updateActiveTabItems({line(QStringLiteral("coffee-cup"), 1)});
        summary().refresh();
        // A chip laid out anew is shown once the event loop runs, as on the till.
        QApplication::processEvents();
        // Asks whether the button would show inside the summary, so the answer does not depend on
        // the summary's window itself being visible.
        return summary().removeFeeButton(0)->isVisibleTo(&summary());
    };
    EXPECT_FALSE(crossShown({QStringLiteral("sell")}));
    EXPECT_TRUE(crossShown({QStringLiteral("sell"), QStringLiteral("sellEdit")}));
    // A fee the cashier chose goes by the cashier's hand.
    app().setUser(User{.id = QStringLiteral("u-cash"), .name = QStringLiteral("Amal"), .roles = {QStringLiteral("sell")}});
    // The tab in use still carries the automatic fee at index 0, so the fee picked now lands at
    // index 1. The two checks below show both rules side by side on one cart for one user.
    pickFee(0);
    summary().refresh();
    QApplication::processEvents();
    EXPECT_TRUE(summary().removeFeeButton(1)->isVisibleTo(&summary()));
    EXPECT_FALSE(summary().removeFeeButton(0)->isVisibleTo(&summary()));
}

// An automatic fixed discount on a new, empty cart shows nothing due, not -5.00; once a
// line comes, the discount comes off it.
TEST_F(CartSummaryTest, AnAutomaticDiscountOnAnEmptyCartShowsNoTotalBelowZero)
{
    addFee({.name = QStringLiteral("تخفيض تلقائي"), .calcMode = QStringLiteral("fixed"), .fixedAmount = 5,
            .isDiscount = true, .autoApply = true, .sortOrder = 5});
    // The tab from SetUp was made before this fee existed, so a new one is needed for the
    // automatic fee to be applied.
    ASSERT_TRUE(tabs().createTab());
    QTest::qWait(50);
    // The chip still shows the full -5.00; it is the total alone that stops at zero. With five
    // cups the same discount counts in full: 115.00 - 5.00 = 110.00.
    EXPECT_EQ(summary().feeAmounts(), QStringList{QStringLiteral("-5.00")});
    EXPECT_EQ(summary().totalDueText(), QStringLiteral("0.00"));
    tabs().updateActiveTabItems({line(QStringLiteral("coffee-cup"), 5)});  // 100 + 15
    EXPECT_EQ(summary().totalDueText(), QStringLiteral("110.00"));
}


// Short and long fee names, discounts and added fees, with the window at 1366 × 768 in
// either language: each tile's name stands clear of its red "خصم" badge, the badge after
// the name in the picker's right-to-left line, and a name too long for its tile is cut
// with an ellipsis rather than run under the badge or out of the tile.
// A fee whose name the cart's chip cuts short: the chip shows it whole or with an
// ellipsis within its box, and its hover reads it whole on a light ground on the display,
// not as a black box, in both languages.
TEST_F(CartSummaryTest, AFeeChipCutShortReadsWholeOnHover)
{
    const QString longFee = QStringLiteral("رسوم التوصيل والتركيب للأجهزة الكبيرة داخل المدينة");
    const FeeDefinition fee = addFee({.name = longFee, .calcMode = QStringLiteral("fixed"), .fixedAmount = 29.32, .sortOrder = 5});
    tabs().updateActiveTabItems({line(QStringLiteral("coffee-cup"), 1)});
    tabs().applyFeeToActiveTab(fee);
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        app().setLocale(QString::fromLatin1(code));
        // The summary is a window of its own in these tests, so its direction is set here along
        // with the language.
        summary().setLayoutDirection(QLatin1String(code) == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
        QTest::qWait(100);
        QLabel* name = nullptr;
        // The label is found by its tooltip, because its text may have been cut and then no longer
        // equals the fee's name.
        for (QLabel* label : summary().findChildren<QLabel*>())
            if (label->toolTip() == longFee && label->isVisible()) name = label;
        ASSERT_NE(name, nullptr);
        EXPECT_TRUE(name->text() == longFee || name->text().endsWith(QChar(0x2026))) << name->text().toStdString();
        // Measures the text actually set against the room inside the label, so a name that is
        // drawn whole but clipped at the edge fails.
        EXPECT_LE(name->fontMetrics().horizontalAdvance(name->text()), name->contentsRect().width());
        EXPECT_FALSE(shownOnScreen(name).isNull());

        // The tooltip is asked for directly at the label's centre, which avoids depending on the
        // pointer's position and the hover delay.
        QToolTip::showText(name->mapToGlobal(name->rect().center()), name->toolTip(), name);
        QWidget* tip = nullptr;
        // Qt gives no public access to the tooltip's widget, so it is looked up among the
        // top-level windows by its internal class name.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->inherits("QTipLabel") && w->isVisible()) tip = w;
            return tip != nullptr;
        }, 2000));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tip));
        QTest::qWait(200);
        // Every word of the name painted (an Arabic line's words come right to left).
        static const QRegularExpression between(QStringLiteral("[^\\p{L}\\p{N}]+"));
        // Both texts are split at anything that is not a letter or digit and compared word by
        // word, so line wrapping and the painting order of Arabic do not matter.
        const QStringList painted = paintedLines(tip).join(QLatin1Char(' ')).split(between, Qt::SkipEmptyParts);
        for (const QString& word : longFee.split(between, Qt::SkipEmptyParts))
            EXPECT_TRUE(painted.contains(word)) << word.toStdString() << " in " << painted.join(QLatin1Char('|')).toStdString();
        const QImage shown = shownOnScreen(tip);
        ASSERT_FALSE(shown.isNull());
        // Counts nearly black pixels. Text covers a small part of a light tooltip, while a black
        // box would be dark almost everywhere, so the limit is a third of the area.
        long dark = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) dark += qGray(shown.pixel(x, y)) < 60;
        EXPECT_LT(dark, static_cast<long>(shown.width()) * shown.height() / 3) << "a dark box, not a readable tooltip";
        EXPECT_TRUE(saveScreenshot(summary(), QStringLiteral("cart-fee-hover"), QString::fromLatin1(code)));
        // The tooltip is hidden and given time to go, so that the next language finds its own
        // tooltip and not this one.
        QToolTip::hideText();
        QTest::qWait(100);
    }
    app().setLocale(QStringLiteral("en"));
}

// Opens the picker in each language over short and long names, with and without a badge, and
// measures every tile both by its label boxes and by the pixels on the display.
TEST_F(CartSummaryTest, TheDiscountBadgeNeverCoversTheFeesName)
{
    const QString longDiscount = QStringLiteral("خصم العملاء الدائمين على طلبات نهاية الأسبوع الكبيرة جداً");
    const QString longFee = QStringLiteral("رسوم التوصيل إلى الأحياء البعيدة خارج حدود المدينة القديمة");
    addFee({.name = QStringLiteral("تخفيض"), .calcMode = QStringLiteral("fixed"), .fixedAmount = 2.5, .isDiscount = true,
            .sortOrder = 2});
    addFee({.name = longDiscount, .calcMode = QStringLiteral("percentOfGross"), .percent = 12.5, .isDiscount = true,
            .sortOrder = 3});
    addFee({.name = longFee, .calcMode = QStringLiteral("fixed"), .fixedAmount = 15, .sortOrder = 4});
    window().resize(1366, 768);
    // The badge reads the same in both languages, so one text finds it on either pass.
    const QString badgeText = QStringLiteral("خصم");
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        app().setLocale(QString::fromLatin1(code));
        QTest::mouseClick(summary().addFeeButton(), Qt::LeftButton);
        auto* picker = topCard<FeePickerDialog>();
        ASSERT_NE(picker, nullptr);
        // The pointer is moved to the window's corner so that no tile is drawn in its hover state
        // when the pixels are read.
        QTest::mouseMove(&window(), QPoint(2, 2));
        QTest::qWait(300);
        expectLaidOutApart(picker);
        int discounts = 0;
        for (int i = 0; picker->tile(i); ++i) {
            QPushButton* tile = picker->tile(i);
            // Tiles and definitions share one order, so the same index gives the fee that a tile
            // stands for.
            const FeeDefinition& fee = picker->definitions()[std::size_t(i)];
            SCOPED_TRACE(fee.name.toStdString());
            QLabel* name = nullptr;
            QLabel* badge = nullptr;
            // The name is compared with the full name from the definition, which works for a cut
            // name too, since an elided label keeps its whole text and reports the cut one
            // separately.
            for (QLabel* l : tile->findChildren<QLabel*>()) {
                if (l->text() == fee.name) name = l;
                else if (l->text() == badgeText) badge = l;
            }
            ASSERT_NE(name, nullptr);
            // Name and badge may sit in different parents inside the tile, so both boxes are
            // mapped to the tile's coordinates before they are compared.
            const QRect nameBox(name->mapTo(tile, QPoint()), name->size());
            EXPECT_TRUE(tile->rect().contains(nameBox)) << nameBox.x() << "," << nameBox.width();
            // What the name shows fits in its box: whole, or cut with an ellipsis.
            QString shown = name->text();
            if (auto* elided = qobject_cast<ElidedLabel*>(name)) shown = elided->shownText();
            EXPECT_TRUE(shown == fee.name || shown.endsWith(QChar(0x2026))) << shown.toStdString();
            // The pointer goes through the name to the tile, whose hover reads it whole.
            if (shown != fee.name) {
                EXPECT_EQ(tile->toolTip(), fee.name);
            }
            EXPECT_LE(name->fontMetrics().horizontalAdvance(shown), name->contentsRect().width());
            // A badge must be there exactly when the fee is a discount: a missing one and a
            // surplus one both fail.
            ASSERT_EQ(badge != nullptr, fee.isDiscount);
            if (!badge) continue;
            ++discounts;
            const QRect badgeBox(badge->mapTo(tile, QPoint()), badge->size());
            EXPECT_TRUE(tile->rect().contains(badgeBox));
            // QRect::right() is the last pixel inside the box. A badge ending at pixel 39
            // therefore needs the name to start at 44 or later, which leaves at least four clear
            // pixels between them.
            EXPECT_GT(nameBox.left() - badgeBox.right(), 4);  // after the name, reading right to left, apart
            // On the display: no dark ink of the name inside the badge's red.
            const QImage shownBadge = shownOnScreen(badge);
            ASSERT_FALSE(shownBadge.isNull());
            // The limit of 60 separates ink from badge: qGray of a pure red is 87, so red itself
            // is not counted, while the dark letters of a name would be.
            int dark = 0;
            for (int y = 0; y < shownBadge.height(); ++y)
                for (int x = 0; x < shownBadge.width(); ++x) dark += qGray(shownBadge.pixel(x, y)) < 60;
            EXPECT_EQ(dark, 0);
        }
        // Both discount fees added above must have reached the badge checks; without this count,
        // tiles that were never built would pass in silence.
        EXPECT_EQ(discounts, 2);
        QTest::mouseClick(picker->closeButton(), Qt::LeftButton);
        QTest::qWait(300);
    }
    app().setLocale(QStringLiteral("en"));
}
}  // namespace
}  // namespace korval::test

// Returning saved sales through the dialog: partial returns, then all that is left, each
// checked in the database; the figures of a line; exhausted lines; the refusals of the
// data layer and of the dialog, which write nothing; a failed load.
#include "sale_corrections_fixture.h"

#include "korval_pos/widgets/sales/sale_return_dialog.h"
#include "korval_shared/l10n/active_language.h"
#include "korval_shared/models/stock_movement.h"
#include "korval_pos/services/helpers/catalogue/stock_movement_helper.h"
#include "korval_shared/utils/extensions.h"
#include "test_fixtures/standard_chart.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace korval::test {
namespace {

// Drives SaleReturnDialog with simulated keys and clicks and checks what it shows against what the
// database then holds. A test stores a sale through the fixture, some add a credit or debit note
// to it, and open() then puts the dialog on the modal host with a callback that records the answer
// in m_changed. The dialog takes its figures from the sale as stored at the moment it opens, so a
// test opens a new one after a return before it looks at what is left. Stock, movements and
// earlier returns carry over from one step to the next within a test, which is why they are
// compared with values read just before the step.
class SaleReturnDialogTest : public SaleCorrectionsFixture {
protected:
    SaleReturnDialog* open(const Sell& sale)
    {
        // Clears the answer of an earlier dialog; without this a later save that never answered
        // would still pass as true.
        m_changed.reset();
        return SaleReturnDialog::ask(window().modals(), app(), *service().salesHelper, sale, [this](bool changed) { m_changed = changed; });
    }
    // Empty until the dialog has answered, which keeps "not answered" apart from an answer of
    // false.
    std::optional<bool> m_changed;
};

// Three returns run against the same sale, so each step also proves that the dialog has deducted
// the ones before it: tea goes 5, 3, 2, 0 and coffee 2, 2, 0, 0. The refunds 23.00, 57.50 and
// 23.00 add up to the 103.50 sold.
TEST_F(SaleReturnDialogTest, PartialReturnsThenAllThatIsLeftAreStoredStockedAndPosted)
{
    // Tea 5 × 11.50 and coffee 2 × 23.00 (tax included): 103.50.
    const Sell sale = sell({line(QStringLiteral("tea-piece"), 5), line(QStringLiteral("coffee-cup"), 2)});
    ASSERT_NEAR(sale.total, 103.5, 1e-9);
    // teaBack and coffeeBack are the rise in stock expected from the step, refund the amount with
    // tax. In the second step that is 1 × 11.50 + 2 × 23.00 = 57.50.
    struct Step {
        const char* name;
        const char* teaQty;  // nullptr: full return
        const char* coffeeQty;
        double teaBack, coffeeBack, refund;
    };
    // An empty quantity types nothing, so the first step leaves the coffee line out of the return
    // altogether.
    const Step steps[] = {
        {"partial", "2", "", 2, 0, 23.0},
        {"second partial", "1", "2", 1, 2, 57.5},
        {"full of what is left", nullptr, nullptr, 2, 0, 23.0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Read anew in every step, because the steps before have already moved the stock and added
        // movements.
        const double tea = stockOf(QStringLiteral("tea")), coffee = stockOf(QStringLiteral("coffee"));
        const long long before = movements();
        SaleReturnDialog* dialog = open(sale);
        // A null teaQty selects the full return, where the quantities come from the switch and no
        // field is typed in.
        if (step.teaQty) {
            QTest::keyClicks(dialog->quantityField(0), QString::fromLatin1(step.teaQty));
            QTest::keyClicks(dialog->quantityField(1), QString::fromLatin1(step.coffeeQty));
        } else {
            // Coffee is all back: its line cannot be chosen, and the full return offers tea alone.
            EXPECT_FALSE(dialog->quantityField(1)->isEnabled());
            EXPECT_TRUE(dialog->tileBadge(1)->isVisibleTo(dialog));
            // Toggled with the space bar, so the switch has to work from the keyboard too.
            QTest::keyClick(dialog->fullReturnSwitch(), Qt::Key_Space);
            ASSERT_TRUE(dialog->fullReturnSwitch()->isChecked());
        }
        // The figures are checked before the save, so the amount shown and the amount stored are
        // each held to the same expected refund.
        EXPECT_NEAR(dialog->figures().total, step.refund, 1e-9);
        ASSERT_TRUE(dialog->saveButton()->isEnabled());
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        // There is no wait here: the save and its callback have to finish within the click.
        // Comparing with an optional makes a missing answer fail as well as a false one.
        ASSERT_EQ(m_changed, std::optional<bool>(true));
        EXPECT_TRUE(floating(FloatingMessage::Kind::Success)
                        .last()
                        .endsWith(QStringLiteral("Return processed successfully. Paid out: ") +
                                  DoubleActions::formatCurrency(step.refund)));

        // The list grows by one document a step, and the test counts on the newest being last.
        const std::vector<Sell> returns = documentsOf(sale, "Return");
        const Sell& back = returns.back();
        EXPECT_NEAR(back.total, -step.refund, 1e-9);
        // The sale was paid in cash, so the whole refund leaves the till and cash equals the
        // total, both negative.
        EXPECT_NEAR(back.cash, -step.refund, 1e-9);
        for (const SellItem& l : back.items) {
            // Quantities on a return document are negative, while the stock movements checked
            // below are of type IN.
            EXPECT_LT(l.qty, 0);
            EXPECT_EQ(l.extras, QStringList{QStringLiteral("Customer return")});
        }
        EXPECT_NEAR(stockOf(QStringLiteral("tea")), tea + step.teaBack, 1e-9);
        EXPECT_NEAR(stockOf(QStringLiteral("coffee")), coffee + step.coffeeBack, 1e-9);
        // The movements are tied to the document by the reference "Return " followed by its
        // invoice number, so they can be looked up without knowing their ids.
        const auto moves = service().stockMovementHelper->findStockMovements(
            Filter("reference = ?", {jText(QStringLiteral("Return ") + back.invoiceNo)}), 0);
        // The count by reference must equal the growth of the whole table, so a movement written
        // under some other reference would be noticed.
        EXPECT_EQ(static_cast<long long>(moves.size()), movements() - before);
        EXPECT_EQ(moves.size(), back.items.size());
        for (const StockMovement& m : moves) EXPECT_EQ(m.type, QStringLiteral("IN"));
        // Takes the 15 % tax out of an amount that includes it: 23.00 / 1.15 × 0.15 = 3.00, and
        // 57.50 gives 7.50.
        const double tax = std::round(step.refund / 1.15 * 0.15 * 100) / 100;
        using Line = std::tuple<QString, double, double>;
        // The entry has to balance: for 23.00 the first two lines carry 20.00 and 3.00 on one side
        // and the third 23.00 on the other. The vectors are compared whole, so an extra line or
        // another order fails too.
        EXPECT_EQ(entryOf(*back.id), (std::vector<Line>{{QStringLiteral("422"), step.refund - tax, 0},
                                                        {QStringLiteral("216"), tax, 0},
                                                        {QStringLiteral("12101"), 0, step.refund}}));
    }

    // Nothing is left: the banner shows and no return can be started.
    SaleReturnDialog* spent = open(sale);
    // Quantities of 2, 1 and 2 tea and 2 coffee have used up both lines, so this dialog opens with
    // nothing to choose.
    EXPECT_TRUE(spent->fullyReturnedBanner()->isVisibleTo(spent));
    EXPECT_FALSE(spent->fullReturnSwitch()->isEnabled());
    EXPECT_FALSE(spent->saveButton()->isEnabled());
    for (int i = 0; i < 2; ++i) EXPECT_FALSE(spent->quantityField(i)->isEnabled());
}

// Follows one quantity field through valid, too large, non-numeric, fractional and empty text,
// with the summary and the save button having to follow after each change. One unit is worth
// 11.50, of which 1.50 is tax.
TEST_F(SaleReturnDialogTest, ALineShowsItsReturnPerUnitTimesTheQuantity)
{
    // Sold 3 at 10.00 with 1.50 tax a unit; 2 come back.
    const Sell sale = sell({line(QStringLiteral("tea-piece"), 3)});
    SaleReturnDialog* dialog = open(sale);
    // With nothing returned or credited yet, the line is worth all of 3 × 11.50 = 34.50.
    EXPECT_EQ(dialog->tileTotalPrice(0)->text(), QStringLiteral("Total Price: 34.50 SDG"));
    // A dialog just opened has no quantity chosen, so there is nothing to save.
    EXPECT_FALSE(dialog->saveButton()->isEnabled());
    QTest::keyClicks(dialog->quantityField(0), QStringLiteral("2"));
    // 2 × 11.50 = 23.00, with 2 × 1.50 = 3.00 of it tax; the same total must reach the line, the
    // summary and the button.
    EXPECT_EQ(dialog->tileAmount(0)->text(), QStringLiteral("Return: 23.00 SDG"));
    EXPECT_EQ(dialog->summaryTax()->text(), QStringLiteral("Return Tax: 3.00 SDG"));
    EXPECT_EQ(dialog->summaryTotal()->text(), QStringLiteral("Total Return Amount: 23.00 SDG"));
    EXPECT_EQ(dialog->saveButton()->text(), QStringLiteral("Process Return (23.00 SDG)"));

    // More than was sold and letters are said under the field and choose nothing; the
    // text stays as typed until it is mended.
    QTest::keyClicks(dialog->quantityField(0), QStringLiteral("5"));
    // The 5 is appended to the 2 already there. The field keeps 25 and does not clamp it to the 3
    // that can come back.
    EXPECT_EQ(dialog->quantityField(0)->text(), QStringLiteral("25"));
    EXPECT_EQ(dialog->quantityFault(0), QStringLiteral("At most 3"));
    EXPECT_DOUBLE_EQ(dialog->figures().total, 0);
    EXPECT_FALSE(dialog->saveButton()->isEnabled());
    // Takes away the 5, so the letter is judged behind a valid 2 and the fault shown is about the
    // letter, not the amount.
    QTest::keyClick(dialog->quantityField(0), Qt::Key_Backspace);
    QTest::keyClicks(dialog->quantityField(0), QStringLiteral("a"));
    EXPECT_EQ(dialog->quantityFault(0), QStringLiteral("Digits only"));
    QTest::keyClick(dialog->quantityField(0), Qt::Key_Backspace);
    QTest::keyClicks(dialog->quantityField(0), QStringLiteral(".5"));
    // A fraction of a unit is a valid quantity: 2.5 × 11.50 = 28.75, and the fault text is empty
    // again.
    EXPECT_EQ(dialog->quantityField(0)->text(), QStringLiteral("2.5"));
    EXPECT_EQ(dialog->quantityFault(0), QString());
    EXPECT_NEAR(dialog->figures().total, 2.5 * 11.5, 1e-9);
    // A cleared field chooses nothing.
    dialog->quantityField(0)->selectAll();
    // One key press empties the field because the text was selected first. Empty text counts as
    // zero, not as a fault carried over.
    QTest::keyClick(dialog->quantityField(0), Qt::Key_Backspace);
    EXPECT_DOUBLE_EQ(dialog->figures().total, 0);
    EXPECT_FALSE(dialog->saveButton()->isEnabled());
}

// The dialog lets the user press save and the refusal comes back from the save itself, so the
// checks cover both the message and the database, which must be as it was.
TEST_F(SaleReturnDialogTest, RefusalsShowTheirTextsAndWriteNothing)
{
    // The second argument makes the sale 31 days old, one day past the limit of 30.
    const Sell old = sell({line(QStringLiteral("tea-piece"), 3)}, 31);
    struct Case {
        const char* name;
        Sell sale;
        QString message;
    };
    const Case cases[] = {
        {"31 days old", old, QStringLiteral("Failed to process return: Return period expired (30 days limit)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Documents, movements and stock are read before the dialog opens, so anything written by
        // opening it would count as well.
        const long long docs = documents(), moves = movements();
        const double tea = stockOf(QStringLiteral("tea"));
        SaleReturnDialog* dialog = open(c.sale);
        QTest::keyClicks(dialog->quantityField(0), QStringLiteral("1"));
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        EXPECT_TRUE(floating(FloatingMessage::Kind::Error).last().endsWith(c.message));
        // This asks whether the optional holds a value, so even an answer of false would fail: a
        // refused save must not answer at all.
        EXPECT_FALSE(m_changed);
        // The dialog stays on top after the refusal, so the user can change the return or leave.
        EXPECT_EQ(window().modals().topCard(), dialog);
        EXPECT_EQ(documents(), docs);
        EXPECT_EQ(movements(), moves);
        EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("tea")), tea);
        dialog->done();
    }
}

// The value of a loaf is its sold price less the credit: 1.15 − 0.35 = 0.80. One loaf and then two
// give 0.80 + 1.60 = 2.40, which is what the customer paid in the end.
TEST_F(SaleReturnDialogTest, AfterACreditNoteEachLoafComesBackAtWhatWasPaidForIt)
{
    // 3 loaves at 1.15 without tax, a credit note of 0.35 a loaf as its dialog makes it.
    SellItem loaves = line(QStringLiteral("tea-piece"), 3);
    loaves.price = 1.15;
    loaves.tax = 0;
    const Sell sale = sell({loaves});
    SellItem credit = sale.items[0];
    // The copied line still carries the id of the sold one. It is cleared so that the note gets a
    // line of its own, and sourceLineId ties that line to the one it corrects.
    credit.id.reset();
    credit.sourceLineId = sale.items[0].id;
    // The quantity stays 3 from the copy, so the note covers all three loaves: 3 × 0.35 = 1.05 off
    // the 3.45 sold.
    credit.price = 0.35;
    ASSERT_TRUE(sales().createCreditNote(*app().user(), *sale.id, {credit}, QString()));

    SaleReturnDialog* dialog = open(sale);
    QTest::keyClicks(dialog->quantityField(0), QStringLiteral("1"));
    EXPECT_EQ(dialog->tileAmount(0)->text(), QStringLiteral("Return: 0.80 SDG"));
    EXPECT_EQ(dialog->summaryTotal()->text(), QStringLiteral("Total Return Amount: 0.80 SDG"));
    // No account is involved in this sale, so the whole amount is a refund to the customer.
    EXPECT_EQ(dialog->refundLine()->text(), QStringLiteral("Customer Refund: 0.80 SDG"));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    ASSERT_EQ(m_changed, std::optional<bool>(true));

    // The other two, whole: 1.60, and the sale has come back in full.
    dialog = open(sale);
    // The full return has to pick the two loaves left, not the three sold; three would give 2.40
    // here.
    QTest::keyClick(dialog->fullReturnSwitch(), Qt::Key_Space);
    EXPECT_NEAR(dialog->figures().total, 1.60, 1e-9);
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    ASSERT_EQ(m_changed, std::optional<bool>(true));
    const std::vector<Sell> returns = documentsOf(sale, "Return");
    ASSERT_EQ(returns.size(), 2u);
    // The two documents are added up, so the check holds in whichever order they are listed.
    EXPECT_NEAR(returns[0].total + returns[1].total, -2.40, 1e-9);
    // The open() call is evaluated before the argument of isVisibleTo(), so topCard() is already
    // the dialog just opened.
    EXPECT_TRUE(open(sale)->fullyReturnedBanner()->isVisibleTo(window().modals().topCard()));
}

// A line's "Total Price" is what is left of it to give back after credit notes and
// earlier returns, the figure a return of all of it then stores, not what it was sold at.
TEST_F(SaleReturnDialogTest, ALinesTotalPriceIsWhatIsLeftToGiveBack)
{
    // Amounts are without tax, as the test sets the tax of the line to zero.
    struct Case {
        const char* name;
        double qty, price, credit;  // a credit note of `credit` a unit, before tax
        const char* firstBack;      // a first return through the dialog; nullptr: none
        const char* shownAfter;     // the line's total price then
        double storedLast;          // what the return of all that is left stores
    };
    // The first case leaves 4.00 − 3.99 = 0.01, the smallest amount that can still be given back.
    // The second starts at 3 × 0.80 = 2.40 and falls to 1.60 after one loaf.
    const Case cases[] = {
        {"a 4.00 loaf credited 3.99", 1, 4.00, 3.99, nullptr, "Total Price: 0.01 SDG", 0.01},
        {"three loaves credited, one back", 3, 1.15, 0.35, "1", "Total Price: 1.60 SDG", 1.60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SellItem loaves = line(QStringLiteral("tea-piece"), c.qty);
        loaves.price = c.price;
        loaves.tax = 0;
        const Sell sale = sell({loaves});
        SellItem credit = sale.items[0];
        credit.id.reset();
        credit.sourceLineId = sale.items[0].id;
        credit.price = c.credit;
        ASSERT_TRUE(sales().createCreditNote(*app().user(), *sale.id, {credit}, QString()));
        // Rounded to two places because the difference of two decimal prices is not exact in a
        // double; 4.00 − 3.99 comes out only close to 0.01.
        const QString due = QStringLiteral("Total Price: ") + DoubleActions::formatCurrency(
                                                                 std::round(c.qty * (c.price - c.credit) * 100) / 100) +
                            QStringLiteral(" SDG");

        SaleReturnDialog* dialog = open(sale);
        EXPECT_EQ(dialog->tileTotalPrice(0)->text(), due);
        // Without a first return the same dialog stays open, and the total checked next is the one
        // it already showed.
        if (c.firstBack) {
            QTest::keyClicks(dialog->quantityField(0), QString::fromLatin1(c.firstBack));
            QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
            ASSERT_EQ(m_changed, std::optional<bool>(true));
            dialog = open(sale);
        }
        EXPECT_EQ(dialog->tileTotalPrice(0)->text(), QString::fromLatin1(c.shownAfter));
        // Sums the stored returns, all negative, so the last one can be measured as a difference
        // whether or not another came before it.
        const auto returnedSoFar = [&] {
            double sum = 0;
            for (const Sell& r : documentsOf(sale, "Return")) sum += r.total;
            return sum;
        };
        const double before = returnedSoFar();
        QTest::keyClick(dialog->fullReturnSwitch(), Qt::Key_Space);
        EXPECT_NEAR(dialog->figures().total, c.storedLast, 1e-9);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        ASSERT_EQ(m_changed, std::optional<bool>(true));
        // The stored amount must equal the figure the line showed, with the sign turned: for the
        // loaves −2.40 − (−0.80) = −1.60.
        EXPECT_NEAR(returnedSoFar() - before, -c.storedLast, 1e-9);
        // Nothing is left: the line gives nothing more back.
        EXPECT_EQ(open(sale)->tileTotalPrice(0)->text(), QStringLiteral("Total Price: 0.00 SDG"));
    }
}

// A refund is split by how the sale was paid: the total covers both parts, the document's cash
// just the till's part.
TEST_F(SaleReturnDialogTest, AfterADebitNoteOnlyWhatWasPaidInCashIsSaidToBePaidOut)
{
    // 3 loaves at 1.15 paid in cash, a debit note of 0.10 a loaf owed on account: a loaf
    // comes back at 1.25, 0.10 of it off the account and 1.15 out of the till.
    SellItem loaves = line(QStringLiteral("tea-piece"), 3);
    loaves.price = 1.15;
    loaves.tax = 0;
    const Sell sale = sell({loaves});
    SellItem raise = sale.items[0];
    // As with a credit note, the copied line needs a new id and points to the sold line through
    // sourceLineId.
    raise.id.reset();
    raise.sourceLineId = sale.items[0].id;
    raise.price = 0.10;
    // The last argument names the customer whose account carries the note of 3 × 0.10 = 0.30.
    ASSERT_TRUE(sales().createDebitNote(*app().user(), *sale.id, {raise}, QString(), customerHuda.id));

    SaleReturnDialog* dialog = open(sale);
    QTest::keyClicks(dialog->quantityField(0), QStringLiteral("1"));
    EXPECT_EQ(dialog->summaryTotal()->text(), QStringLiteral("Total Return Amount: 1.25 SDG"));
    // Both parts appear on separate lines: 1.15 + 0.10 = 1.25, the total return amount.
    EXPECT_EQ(dialog->refundLine()->text(),
              QStringLiteral("Customer Refund: 1.15 SDG\nTaken off the customer's account: 0.10 SDG"));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    ASSERT_EQ(m_changed, std::optional<bool>(true));
    const std::vector<Sell> returns = documentsOf(sale, "Return");
    ASSERT_EQ(returns.size(), 1u);
    EXPECT_NEAR(returns[0].total, -1.25, 1e-9);
    // The 0.10 taken off the account is left out of the document's cash, which is why cash and
    // total differ.
    EXPECT_NEAR(returns[0].cash, -1.15, 1e-9);
}

// Covers rounding and fees: a partial return takes its share of the discount but leaves the
// delivery fee alone, and the last return takes exactly what remains, so 5.12 + 29.48 gives the
// 34.60 sold.
TEST_F(SaleReturnDialogTest, OnAccountTheRowsAddUpWithTheFeesAndNothingIsSaidToBePaidOut)
{
    // Croissant 5.75, sandwich 14.25, juice 9.20 (15 % VAT), delivery 7.50 + 1.13 and a
    // discount fee 2.81 + 0.42, on Huda's account: 34.60.
    Sell given{.type = QStringLiteral("Delayed")};
    given.customer = customerHuda.id;
    given.customerName = customerHuda.name;
    // The second number is the price before tax; 12.39 with 15 % is 14.2485, stored as 14.25, so
    // the shares do not come out even.
    for (const auto& [name, net] : {std::pair{"Croissant", 5.00}, std::pair{"Sandwich", 12.39}, std::pair{"Juice", 8.00}}) {
        SellItem l = priced(QStringLiteral("tea-piece"), 1, net);
        // emplace() returns a reference to the new value, so both names get the same text.
        l.name = l.nameEn.emplace(QString::fromLatin1(name));
        given.items.push_back(l);
    }
    // A discount fee is given as a positive amount, and isDiscount is what makes it lower the
    // total.
    const auto fee = [](const char* en, const char* ar, double amount, double tax, bool discount) {
        return SellFee{.name = QString::fromUtf8(ar), .nameEn = QString::fromLatin1(en), .amount = amount, .tax = tax,
                       .accountId = standardAccountId(discount ? QStringLiteral("423") : QStringLiteral("421")), .taxable = true,
                       .isDiscount = discount};
    };
    given.fees = {fee("Delivery", "توصيل", 7.50, 1.13, false), fee("Promo", "عرض", 2.81, 0.42, true)};
    // 29.20 for the items + 8.63 for the delivery − 3.23 for the discount = 34.60.
    given.total = 34.60;
    const User editor{.id = QStringLiteral("seller"), .name = QStringLiteral("Amal"),
                      .roles = {QStringLiteral("sell"), QStringLiteral("sellEdit")}};
    const Outcome<Sell> stored = sales().createSale(editor, given);
    ASSERT_TRUE(stored);
    const Sell sale = *stored;

    // The rows of the summary have to add up to its total to the cent. Discount fees arrive in
    // f.fees with a minus sign, so they are simply added.
    const auto expectRowsAddUp = [](const SaleReturnDialog::Figures& f) {
        double sum = f.subtotal - f.discount + f.tax;
        for (const auto& row : f.fees) sum += row.second;
        EXPECT_NEAR(sum, f.total, 1e-9);
    };
    SaleReturnDialog* dialog = open(sale);
    QTest::keyClicks(dialog->quantityField(0), QStringLiteral("1"));
    SaleReturnDialog::Figures f = dialog->figures();
    // The croissant is 5.00 of 25.39 before tax and takes that share of the discount: 0.55 of
    // 2.81, and 0.08 of its 0.42 tax. 5.75 − 0.63 = 5.12.
    EXPECT_NEAR(f.total, 5.12, 1e-9);
    // One row: the delivery fee is not given back while part of the sale stays with the customer.
    ASSERT_EQ(f.fees.size(), 1u);
    EXPECT_NEAR(f.fees[0].second, -0.55, 1e-9);
    expectRowsAddUp(f);
    EXPECT_EQ(dialog->summaryFees()->text(), QStringLiteral("Promo: -0.55 SDG"));
    // The sale was never paid in cash, so the text has no refund line at all.
    EXPECT_EQ(dialog->refundLine()->text(), QStringLiteral("Taken off the customer's account: 5.12 SDG"));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    ASSERT_EQ(m_changed, std::optional<bool>(true));

    // The rest: 23.45 less the rest of the discount, with the delivery back.
    dialog = open(sale);
    QTest::keyClick(dialog->fullReturnSwitch(), Qt::Key_Space);
    f = dialog->figures();
    EXPECT_NEAR(f.total, 29.48, 1e-9);
    // The sandwich and the juice before tax, 12.39 + 8.00.
    EXPECT_NEAR(f.subtotal, 20.39, 1e-9);
    ASSERT_EQ(f.fees.size(), 2u);
    EXPECT_NEAR(f.fees[0].second, 7.50, 1e-9);
    // The rest of the discount is found by subtraction, 2.81 − 0.55 = 2.26, so nothing is lost to
    // rounding between the two returns.
    EXPECT_NEAR(f.fees[1].second, -2.26, 1e-9);
    expectRowsAddUp(f);
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    ASSERT_EQ(m_changed, std::optional<bool>(true));
    // Huda owes nothing for a sale that came back whole.
    EXPECT_NEAR(sales().accountById(*customerHuda.id)->balance, 0, 1e-9);
}

// The rows are built even when the load fails, so the fields can be asked for, but nothing on the
// dialog may be used.
TEST_F(SaleReturnDialogTest, AFailedLoadOffersNothing)
{
    const Sell sale = sell({line(QStringLiteral("tea-piece"), 3)});
    // Renaming the table makes the load inside open() fail. It is renamed back straight after, so
    // the load has to happen before open() returns, and later database work finds its table.
    db().executeScript(QStringLiteral("ALTER TABLE sales RENAME TO sales_away;"));
    SaleReturnDialog* dialog = open(sale);
    db().executeScript(QStringLiteral("ALTER TABLE sales_away RENAME TO sales;"));
    EXPECT_TRUE(dialog->loadError()->isVisibleTo(dialog));
    EXPECT_TRUE(dialog->loadError()->text().endsWith(QStringLiteral("Error loading data")));
    EXPECT_FALSE(dialog->quantityField(0)->isEnabled());
    EXPECT_FALSE(dialog->fullReturnSwitch()->isEnabled());
    EXPECT_FALSE(dialog->saveButton()->isEnabled());
}

// Checks the success message for a refund wholly off the account and for one split between till
// and account, the second one in Arabic.
TEST_F(SaleReturnDialogTest, TheMessageSaysWhatTheTillPaidOutAndWhatCameOffTheAccountInTheLanguageShown)
{
    // Tea 2 × 11.50 sold on Huda's account, and in cash to Huda with a debit note of 0.92
    // on the tea (owed on her account): one tea back from each.
    const auto saleTo = [&](const char* type) {
        // The Amal named here is the seller on the sale; the total and tax come from the sales
        // helper, 2 × 11.50 = 23.00 with 3.00 of it tax.
        Sell given{.user = QStringLiteral("seller"), .userName = QStringLiteral("Amal"), .type = QString::fromLatin1(type),
                   .items = {line(QStringLiteral("tea-piece"), 2)}};
        given.total = SalesHelper::calculateTotalWithTax(given.items);
        given.tax = SalesHelper::calculateTotalTax(given.items);
        // A sale on account keeps cash at its default, and that is what later sends its refund to
        // the account.
        if (given.type == QLatin1String("Cash")) given.cash = given.total;
        given.customer = customerHuda.id;
        given.customerName = customerHuda.name;
        const Outcome<Sell> made = sales().createSale(*app().user(), given);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda has to
        // return a Sell.
        EXPECT_TRUE(made);
        return made ? *made : Sell{};
    };
    const Sell onAccount = saleTo("Delayed");
    const Sell cash = saleTo("Cash");
    SellItem raise = cash.items[0];
    raise.id.reset();
    raise.sourceLineId = cash.items[0].id;
    raise.price = 0.40;
    raise.tax = 0.06;
    // No customer is passed here, since the sale carries one already. The raise is 0.40 + 0.06 =
    // 0.46 a unit, 0.92 for both.
    ASSERT_TRUE(sales().createDebitNote(*app().user(), *cash.id, {raise}, QString()));
    struct Case {
        UiLanguage language;
        const Sell* sale;
        const char* message;
    };
    const Case cases[] = {
        {UiLanguage::English, &onAccount, "Return processed successfully. Taken off the account: 11.50"},
        // 11.50 and half the raise (0.46): that half off the account, the rest out of the till.
        {UiLanguage::Arabic, &cash, "تمت معالجة الإرجاع بنجاح. المصروف من الصندوق: 11.50 المخصوم من الحساب: 0.46"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Set before the dialog opens, so the dialog and its message are made in the language of
        // the case.
        ActiveLanguage::set(c.language);
        SaleReturnDialog* dialog = open(*c.sale);
        QTest::keyClicks(dialog->quantityField(0), QStringLiteral("1"));
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        ASSERT_EQ(m_changed, std::optional<bool>(true));
        // The floating message puts its success mark before the text.
        const QString shown = floating(FloatingMessage::Kind::Success).last();
        // The two spaces tie the start of the message to the mark before it, so extra text in
        // front of the expected words would fail.
        EXPECT_TRUE(shown.endsWith(QStringLiteral("  ") + QString::fromUtf8(c.message))) << shown.toStdString();
    }
    // The other tests compare English texts, so the language is put back.
    ActiveLanguage::set(UiLanguage::English);
    // The return of the sale on account stored no till cash.
    EXPECT_EQ(documentsOf(onAccount, "Return").at(0).cash, 0);
}

}  // namespace
}  // namespace korval::test

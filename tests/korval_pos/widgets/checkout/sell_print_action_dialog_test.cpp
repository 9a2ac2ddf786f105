// Completing a sale that takes no cash: what each option answers (print, save), by the
// confirm button and by Enter; the printer line; nothing on every other way out.
#include "checkout_dialog_fixture.h"
#include "korval_pos/services/database_service.h"
#include "korval_pos/widgets/checkout/payment_dialog_parts.h"
#include "korval_pos/widgets/checkout/sell_print_action_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPushButton>
#include <QToolButton>

namespace korval::test {
namespace {

using Option = SellPrintActionDialog::ActionOption;

// Drives SellPrintActionDialog, which is asked for no amount: the user picks one of three options
// and confirms, and the pick decides the print and save flags of the answer. open() clears
// answered and answer and shows a new dialog whose callback fills them, so a check belongs after
// the closing action and before the next open(). A shop must be open first, as the dialog is given
// app(). The cases cover the options, both Enter keys, the printer line, the ways out and the
// layout in two languages.
class SellPrintActionDialogTest : public CheckoutDialogFixture {
protected:
    // Neither a total nor a payment kind is passed, which is why the answers carry a total of 0.
    // The callback keeps using this fixture until the dialog ends.
    SellPrintActionDialog* open()
    {
        answered = false;
        answer.reset();
        return SellPrintActionDialog::ask(modals(), app(), [this](std::optional<TransactionResult> r) {
            answered = true;
            answer = r;
        });
    }

    // Tells an empty answer after leaving the dialog from no answer yet.
    bool answered = false;
    std::optional<TransactionResult> answer;
};

TEST_F(SellPrintActionDialogTest, EnterAtOnceSavesAndPrints)
{
    openShop();
    SellPrintActionDialog* dialog = open();
    // Save and print is chosen from the start, so Enter alone completes the sale.
    EXPECT_EQ(dialog->selected(), Option::saveAndPrint);
    EXPECT_EQ(dialog->confirmButton()->text(), QStringLiteral("🖨  Save && Print"));  // shown as "Save & Print"
    QTest::keyClick(dialog, Qt::Key_Return);
    ASSERT_TRUE(answered);
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->print);
    EXPECT_TRUE(answer->save);
    EXPECT_EQ(answer->total, 0);
    // The cash is present and zero; an empty optional would not equal 0.0.
    EXPECT_EQ(answer->cash, 0.0);
}

TEST_F(SellPrintActionDialogTest, EachOptionAnswersItsWay)
{
    // An option with the text and colour it gives the confirm button, and the two flags it must
    // answer.
    struct Case {
        Option option;
        const char* label;
        QColor colour;
        bool print;
        bool save;
    };
    const std::vector<Case> cases = {
        {Option::saveOnly, "🖫  Save", kPayBlue, false, true},
        {Option::printOnly, "🖨  Print", kPayOrange, true, false},  // the receipt alone, nothing stored
        {Option::saveAndPrint, "🖨  Save && Print", kPayGreen, true, true},  // a button shows "&&" as "&"
    };
    openShop();
    // Both ways of confirming go through all three options, six dialogs in all, since Enter has to
    // follow the chosen option just as the button does.
    for (const bool byEnter : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.label) + (byEnter ? " by Enter" : " by the button"));
            SellPrintActionDialog* dialog = open();
            // Start from another option so that the click is what chooses.
            dialog->selectOption(c.option == Option::saveOnly ? Option::printOnly : Option::saveOnly);
            QTest::mouseClick(dialog->optionCard(c.option), Qt::LeftButton);
            // The dialog began on another option, so this holds only if the click on the card was
            // taken.
            EXPECT_EQ(dialog->selected(), c.option);
            EXPECT_FALSE(answered);  // a click only chooses
            EXPECT_EQ(dialog->confirmButton()->text(), QString::fromUtf8(c.label));
            EXPECT_EQ(dialog->confirmColor(), c.colour);
            // Clicking a card must leave the focus on the dialog itself, or Enter would go to the
            // card and not confirm.
            EXPECT_TRUE(dialog->hasFocus());
            if (byEnter) QTest::keyClick(dialog, Qt::Key_Return);
            else QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
            ASSERT_TRUE(answered);
            ASSERT_TRUE(answer);
            EXPECT_EQ(answer->print, c.print);
            EXPECT_EQ(answer->save, c.save);
        }
    }
}

TEST_F(SellPrintActionDialogTest, TheKeypadEnterDoesNotConfirm)
{
    openShop();
    SellPrintActionDialog* dialog = open();
    // Qt has two codes here: Key_Return for the main Enter key and Key_Enter for the one on the
    // number pad. Only the first confirms.
    QTest::keyClick(dialog, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_FALSE(answered);
    // Cancelling shows that the dialog was still open after the ignored key, and it answers with
    // nothing.
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(answered);
    EXPECT_FALSE(answer.has_value());
}

TEST_F(SellPrintActionDialogTest, PrinterLineOnlyInforms)
{
    openShop();
    SellPrintActionDialog* dialog = open();
    // The shop starts without a printer, and the line says so without blocking the confirmation or
    // changing the chosen option.
    EXPECT_EQ(dialog->printerStatus(), QStringLiteral("⊘  No printer configured"));
    QTest::keyClick(dialog, Qt::Key_Return);
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->print);  // the caller's print then fails on its own terms

    PosPrinter printer;
    printer.id = QStringLiteral("p1");
    printer.name = QStringLiteral("Front");
    printer.isPrimary = true;
    // Put into the service's cache before the second dialog is opened, so that dialog finds a
    // primary printer when it builds its line.
    service().printersCache.push_back(printer);
    dialog = open();
    EXPECT_EQ(dialog->printerStatus(), QStringLiteral("🖨  Printer is ready"));
    QTest::keyClick(dialog, Qt::Key_Escape);
}

TEST_F(SellPrintActionDialogTest, EveryOtherWayOutAnswersNothing)
{
    openShop();
    // The cancel button is one more way out than the three usual ones. The "beside" entry captures
    // this because clickBeside belongs to the fixture.
    const std::vector<std::pair<const char*, std::function<void(SellPrintActionDialog*)>>> exits = {
        {"cancel", [](SellPrintActionDialog* d) { QTest::mouseClick(d->cancelButton(), Qt::LeftButton); }},
        {"close", [](SellPrintActionDialog* d) { QTest::mouseClick(d->closeButton(), Qt::LeftButton); }},
        {"escape", [](SellPrintActionDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }},
        {"beside", [this](SellPrintActionDialog* d) { clickBeside(d); }},
    };
    for (const auto& [name, leave] : exits) {
        SCOPED_TRACE(name);
        SellPrintActionDialog* dialog = open();
        // Makes a choice first, so the test also shows that a choice not confirmed is dropped and
        // does not reach the answer.
        dialog->selectOption(Option::saveOnly);
        leave(dialog);
        ASSERT_TRUE(answered);
        EXPECT_FALSE(answer.has_value());
        // The host has to be free again at once, ready for the next dialog of the loop.
        EXPECT_FALSE(modals().isOpen());
    }
}

TEST_F(SellPrintActionDialogTest, ScreenshotsInBothLanguages)
{
    for (const QString& code : {QStringLiteral("en"), QStringLiteral("ar")}) {
        SCOPED_TRACE(code.toStdString());
        openShop(code);
        SellPrintActionDialog* dialog = open();
        // Waits until the buttons' entrance is over, so that they are measured and pictured at
        // their final place.
        QTest::qWait(SellPrintActionDialog::kButtonsMs + 100);
        expectWithin(dialog, {dialog->optionCard(Option::saveAndPrint), dialog->cancelButton(), dialog->confirmButton()});
        // A card lower than its size hint would squeeze or cut its text; the Arabic labels have to
        // fit as well as the English ones.
        for (const Option o : {Option::saveOnly, Option::printOnly, Option::saveAndPrint})
            EXPECT_GE(dialog->optionCard(o)->height(), dialog->optionCard(o)->sizeHint().height());
        EXPECT_TRUE(shoot(*dialog, QStringLiteral("complete-transaction"), code));
        QTest::keyClick(dialog, Qt::Key_Escape);
    }
}

}  // namespace
}  // namespace korval::test

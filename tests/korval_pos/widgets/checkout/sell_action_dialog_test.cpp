// Taking cash or a split payment: the amount typed into the number field, on the keypad
// or by a quick amount; what each kind accepts; the answer of Save, Print and Enter; nothing on
// every other way out.
#include "checkout_dialog_fixture.h"
#include "../../screens/painted_text.h"
#include "typed_text.h"
#include "korval_pos/widgets/checkout/key_pad.h"
#include "korval_pos/widgets/checkout/payment_dialog_parts.h"
#include "korval_pos/widgets/checkout/sell_action_dialog.h"
#include "korval_pos/widgets/theme.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>

namespace korval::test {
namespace {

// Drives SellActionDialog through a fresh dialog for each payment: open() asks for a stored kind
// and a total, then type() or press() changes the amount, and a button or key ends the dialog.
// What comes back lands in answered and answer, which open() clears first, so checks on them must
// come after the closing action and before the next open(). A shop has to be opened before open(),
// because the dialog is given app(). The cases cover what a cash amount and a split amount accept,
// the keypad, the quick amounts, the ways out and the look in English and Arabic.
class SellActionDialogTest : public CheckoutDialogFixture {
protected:
    // The type must be a stored kind that PaymentKind knows, since the result of fromStored is
    // dereferenced unchecked. The callback writes to this fixture when the dialog ends, later than
    // the return of open().
    SellActionDialog* open(const QString& type, double total)
    {
        // Cleared for each dialog: in a test that loops over cases, an answer left from the last
        // one would otherwise pass for the answer of this one.
        answered = false;
        answer.reset();
        const auto answerIt = [this](std::optional<TransactionResult> r) {
            answered = true;
            answer = r;
        };
        return SellActionDialog::ask(modals(), app(), *PaymentKind::fromStored(type), total, answerIt);
    }
    // Typed on the keyboard over the whole text, as a cashier retypes the amount.
    static void type(SellActionDialog* dialog, const QString& amount)
    {
        // With the whole text selected the first typed character replaces the amount the dialog
        // opened with. An empty amount types nothing, so Backspace has to delete the selection;
        // without it the old total would stay in the field.
        dialog->amountField()->selectAll();
        if (amount.isEmpty()) QTest::keyClick(dialog->amountField(), Qt::Key_Backspace);
        else typeText(dialog->amountField(), amount);
    }
    // Each character of keys names one pad button, clicked in order: "C0" clears the field and
    // then enters 0. Unlike type() it selects nothing, so without a leading C the keys act on the
    // text already there.
    static void press(SellActionDialog* dialog, const QString& keys)
    {
        for (const QChar k : keys) QTest::mouseClick(dialog->keyPad()->key(k), Qt::LeftButton);
    }

    // Kept apart from answer because an empty answer has two meanings: with answered false the
    // dialog has not replied yet, with answered true it was left without a payment.
    bool answered = false;
    std::optional<TransactionResult> answer;
};

TEST_F(SellActionDialogTest, OpensAtTheTotal)
{
    // Needed before open(), which hands app() to the dialog.
    openShop();
    SellActionDialog* dialog = open(QStringLiteral("Cash"), 1234.5);
    EXPECT_EQ(dialog->titleText(), QStringLiteral("Cash"));
    EXPECT_EQ(dialog->headerColor(), kPayGreen);
    EXPECT_EQ(dialog->totalText(), QStringLiteral("1,234.50 SDG"));  // the currency sign of the English screen
    // As the number field takes it, selected: the cashier's first key replaces it.
    EXPECT_EQ(dialog->amountField()->text(), QStringLiteral("1234.50"));
    // Total and field hold the same sum in two forms: the total is grouped as 1,234.50, the field
    // holds a plain 1234.50 without the comma, which the field itself refuses when typed.
    EXPECT_EQ(dialog->amountField()->selectedText(), QStringLiteral("1234.50"));
    EXPECT_TRUE(dialog->amountField()->hasFocus());
    EXPECT_EQ(dialog->differenceLabel(), QStringLiteral("Remaining"));
    EXPECT_EQ(dialog->differenceText(), QStringLiteral("0.00 SDG"));
    EXPECT_EQ(dialog->differenceColor(), kPayGreen);
    EXPECT_FALSE(dialog->hasQuickColumn());  // none stored
    // Enter on the untouched amount is a valid cash payment: 1234.50 given for 1234.50 leaves
    // 0.00, and the answer saves without printing.
    QTest::keyClick(dialog->amountField(), Qt::Key_Return);
    ASSERT_TRUE(answered);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->total, 1234.5);
    EXPECT_EQ(answer->cash, 1234.5);
    EXPECT_FALSE(answer->print);
    EXPECT_TRUE(answer->save);
}

// Each amount typed on the keyboard, then confirmed by Save, Print or Enter. The text
// stays as typed ("500" is 500); one the field refuses is said and nothing is answered.
TEST_F(SellActionDialogTest, WhatEachKindAccepts)
{
    // How a case confirms. Only Print is expected to set print in the answer; Save and Enter must
    // give the same result as each other.
    enum How { Save, Print, Enter };
    // One row of the table below, on a total of 80. The difference runs in opposite directions:
    // cash shows typed minus total, so 100 gives 20.00 and 50 gives -30.00, while a split shows
    // total minus typed, so 30 gives 50.00. Cash is accepted from the total upwards; a split only
    // below it, which is why 80 passes as Cash and fails as Dual. Text that cannot be read as an
    // amount has no difference at all.
    struct Case {
        const char* type;
        const char* typed;
        const char* shown;
        const char* difference;  // "" while the row is hidden
        bool errorColour;
        How how;
        std::optional<double> cash;  // none: refused with the message
        const char* message;
    };
    const std::vector<Case> cases = {
        {"Cash", "100", "100", "20.00 SDG", false, Save, 100.0, ""},  // the change
        {"Cash", "80", "80", "0.00 SDG", false, Print, 80.0, ""},
        {"Cash", "1234.56", "1234.56", "1,154.56 SDG", false, Enter, 1234.56, ""},
        {"Cash", "500", "500", "420.00 SDG", false, Enter, 500.0, ""},
        {"Cash", "١٠٠", "١٠٠", "20.00 SDG", false, Save, 100.0, ""},
        {"Cash", "50", "50", "-30.00 SDG", false, Save, {}, "Amount is less than the total"},
        {"Cash", "79.99", "79.99", "-0.01 SDG", false, Enter, {}, "Amount is less than the total"},
        {"Cash", "", "", "", false, Save, {}, "Field is required"},
        {"Cash", "1,5", "1,5", "", false, Save, {}, "Use . for decimals"},
        {"Cash", "1e15", "1e15", "", false, Enter, {}, "Digits only"},
        {"Cash", "1234567890123456", "1234567890123456", "", false, Save, {}, "At most 999,999,999.99"},
        {"Cash", "100.005", "100.005", "", false, Save, {}, "At most 2 decimals"},
        {"Dual", "30", "30", "50.00 SDG", false, Save, 30.0, ""},
        {"Dual", "79.99", "79.99", "0.01 SDG", false, Print, 79.99, ""},
        {"Dual", "80", "80", "0.00 SDG", true, Save, {}, "Incorrect Amount"},
        {"Dual", "100", "100", "-20.00 SDG", true, Enter, {}, "Incorrect Amount"},
        {"Dual", "", "", "", false, Save, {}, "Field is required"},
        {"Dual", "-2", "-2", "", false, Save, {}, "No negative numbers"},
    };
    openShop();
    for (const Case& c : cases) {
        // Names the kind and the typed text in a failure, as the checks below are shared by all
        // rows.
        SCOPED_TRACE(std::string(c.type) + " " + c.typed);
        SellActionDialog* dialog = open(QString::fromLatin1(c.type), 80);
        // Read as UTF-8 because one row types Arabic digits; as Latin-1 each of their bytes would
        // become a character of its own. Those digits stay in the field as typed and still count
        // as 100.
        type(dialog, QString::fromUtf8(c.typed));
        EXPECT_EQ(dialog->amountField()->text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(dialog->differenceText(), QString::fromLatin1(c.difference));
        // The colour is checked only where a difference is shown. Cash stays green even at -30.00,
        // so errorColour matters for split rows alone: there 0.00 and below take the error colour,
        // and 0.01 still has the primary one.
        if (*c.difference) {
            const QColor expected = QLatin1String(c.type) == QLatin1String("Cash") ? kPayGreen
                                    : c.errorColour                                 ? theme::kError
                                                                                    : theme::kPrimary;
            EXPECT_EQ(dialog->differenceColor(), expected);
        }
        if (c.how == Save) QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        if (c.how == Print) QTest::mouseClick(dialog->printButton(), Qt::LeftButton);
        if (c.how == Enter) QTest::keyClick(dialog->amountField(), Qt::Key_Return);
        // A refused amount must leave the dialog open with its message and no answer. The close
        // button then ends it with an empty answer, which also proves it was still open, and
        // clears the way for the next row.
        if (!c.cash) {
            EXPECT_FALSE(answered);
            EXPECT_EQ(dialog->errorText(), QString::fromLatin1(c.message));
            QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
            ASSERT_TRUE(answered);
            EXPECT_FALSE(answer.has_value());
            continue;
        }
        ASSERT_TRUE(answered);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->total, 80);
        // A missing cash value becomes -1, which no row expects, so it fails the comparison
        // instead of being read from an empty optional.
        EXPECT_DOUBLE_EQ(answer->cash.value_or(-1), *c.cash);
        EXPECT_EQ(answer->print, c.how == Print);
        EXPECT_TRUE(answer->save);
    }
}

TEST_F(SellActionDialogTest, SplitRefusesTheTotalAtOnceAndTakesZero)
{
    openShop();
    SellActionDialog* dialog = open(QStringLiteral("Dual"), 80);
    EXPECT_EQ(dialog->titleText(), QStringLiteral("Dual"));
    EXPECT_EQ(dialog->differenceLabel(), QStringLiteral("Deposit"));
    // The dialog opens with the full 80 in the field, which leaves 0 for the deposit, so saving at
    // once is refused until the amount is lowered.
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    EXPECT_FALSE(answered);
    EXPECT_EQ(dialog->errorText(), QStringLiteral("Incorrect Amount"));
    // The whole sum paid electronically: a cash part of 0.
    press(dialog, QStringLiteral("C0"));
    // The deposit is now 80 - 0 = 80.00, and the zero is a real amount, not an empty field.
    EXPECT_EQ(dialog->amountField()->text(), QStringLiteral("0"));
    EXPECT_EQ(dialog->differenceText(), QStringLiteral("80.00 SDG"));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(answer);
    // An empty optional does not equal 0.0, so this also checks that a cash part of zero is given
    // as a value and not left out.
    EXPECT_EQ(answer->cash, 0.0);
}

TEST_F(SellActionDialogTest, KeypadKeys)
{
    // A key sequence pressed after "12.3", and what is then left. With "45" the 4 makes 12.34 and
    // the 5 would make 12.345, so it is refused and the difference stays 12.34 - 10 = 2.34. A
    // second point is refused too. After C a point stands alone with no difference, and a
    // following 5 turns it into 0.5, which gives 0.5 - 10 = -9.50.
    struct Case {
        const char* keys;
        const char* shown;
        const char* difference;
    };
    // From "12.3" on a cash total of 10: keys go on the end as written; one the field
    // does not take is refused and the amount stays.
    const std::vector<Case> cases = {
        {"4", "12.34", "2.34 SDG"},
        {"45", "12.34", "2.34 SDG"},  // a third decimal: refused
        {".", "12.3", "2.30 SDG"},
        {"C", "", ""},
        {"C.", ".", ""},
        {"C5", "5", "-5.00 SDG"},
        {"C.5", "0.5", "-9.50 SDG"},
        {"C500", "500", "490.00 SDG"},
    };
    openShop();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        SellActionDialog* dialog = open(QStringLiteral("Cash"), 10);
        // One decimal place is left free on purpose, so that the same start shows a digit being
        // taken and the next one being refused.
        type(dialog, QStringLiteral("12.3"));
        press(dialog, QString::fromLatin1(c.keys));
        EXPECT_EQ(dialog->amountField()->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(dialog->differenceText(), QString::fromLatin1(c.difference));
        // The clicks on the pad must not take the focus, or the cashier could not go on typing or
        // press Enter after using it.
        EXPECT_TRUE(dialog->amountField()->hasFocus());
        // Ends this case's dialog before the next one opens.
        QTest::keyClick(dialog, Qt::Key_Escape);
    }
    // A lone "." reads as no number: Save keeps the dialog open and says why.
    SellActionDialog* dialog = open(QStringLiteral("Cash"), 10);
    // The field takes the point, as the start of a decimal, so it is only on saving that the text
    // is found to be no amount.
    press(dialog, QStringLiteral("C."));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    EXPECT_FALSE(answered);
    EXPECT_EQ(dialog->errorText(), QStringLiteral("Incorrect Amount"));
}

TEST_F(SellActionDialogTest, QuickAmountsFillTheField)
{
    openShop();
    // Stored as 500 and then 100, yet the first button below reads 100: the column is ordered by
    // amount, not by the order of storing. The buttons are picked by index, so the test relies on
    // this.
    ASSERT_TRUE(app().addQuick(QStringLiteral("500")));
    ASSERT_TRUE(app().addQuick(QStringLiteral("100")));
    SellActionDialog* dialog = open(QStringLiteral("Cash"), 420);
    ASSERT_TRUE(dialog->hasQuickColumn());
    ASSERT_EQ(dialog->quickButtons().size(), 2u);
    EXPECT_EQ(dialog->quickButtons()[0]->text(), QStringLiteral("💰  100 SDG"));
    QTest::mouseClick(dialog->quickButtons()[1], Qt::LeftButton);
    // A quick amount is written with two decimals, while a typed 500 stays "500". The change is
    // 500 - 420 = 80.00.
    EXPECT_EQ(dialog->amountField()->text(), QStringLiteral("500.00"));
    EXPECT_EQ(dialog->differenceText(), QStringLiteral("80.00 SDG"));
    // One stored while the dialog is open appears at once.
    ASSERT_TRUE(app().addQuick(QStringLiteral("1000")));
    // Checked with no wait in between, so the column has to be updated within the addQuick call.
    // The buttons are asked for again instead of reusing earlier pointers.
    ASSERT_EQ(dialog->quickButtons().size(), 3u);
    QTest::mouseClick(dialog->quickButtons()[2], Qt::LeftButton);
    QTest::mouseClick(dialog->printButton(), Qt::LeftButton);
    ASSERT_TRUE(answer);
    // The last quick amount pressed replaces the 500.00 chosen before; it is not added to it.
    EXPECT_EQ(answer->cash, 1000.0);
    EXPECT_TRUE(answer->print);
}

TEST_F(SellActionDialogTest, EveryOtherWayOutAnswersNothing)
{
    openShop();
    // Ways to leave, each tried on a cash dialog that still holds its full total. Save would
    // accept that amount, so the empty answer comes from the way out and not from a bad entry.
    const std::vector<std::pair<const char*, std::function<void(SellActionDialog*)>>> exits = {
        {"close", [](SellActionDialog* d) { QTest::mouseClick(d->closeButton(), Qt::LeftButton); }},
        {"escape", [](SellActionDialog* d) { QTest::keyClick(d->amountField(), Qt::Key_Escape); }},
        {"beside", [this](SellActionDialog* d) { clickBeside(d); }},
    };
    for (const auto& [name, leave] : exits) {
        SCOPED_TRACE(name);
        SellActionDialog* dialog = open(QStringLiteral("Cash"), 80);
        leave(dialog);
        // The callback must run on these ways out as well, with an empty optional; a caller
        // waiting for a reply would otherwise never learn that the dialog is gone.
        ASSERT_TRUE(answered);
        EXPECT_FALSE(answer.has_value());
        // The host must be free as soon as the dialog has answered, without another turn of the
        // event loop.
        EXPECT_FALSE(modals().isOpen());
    }
}

TEST_F(SellActionDialogTest, ScreenshotsInBothLanguages)
{
    for (const QString& code : {QStringLiteral("en"), QStringLiteral("ar")}) {
        SCOPED_TRACE(code.toStdString());
        openShop(code);
        // Stored only when the shop has none, so the second language does not add amounts that are
        // already there.
        if (app().quicks().isEmpty()) {
            for (const char* q : {"100", "500", "1000"}) ASSERT_TRUE(app().addQuick(QString::fromLatin1(q)));
        }
        SellActionDialog* dialog = open(QStringLiteral("Cash"), 1234.5);
        // Lets the opening run out first; positions and picture taken earlier could be those of a
        // half-opened dialog.
        QTest::qWait(SellActionDialog::kOpenMs + 100);
        type(dialog, QStringLiteral("1500"));
        // The last quick button stands for the column: with three amounts stored it is the one
        // most likely to be pushed outside.
        expectWithin(dialog, {dialog->keyPad(), dialog->saveButton(), dialog->printButton(), dialog->quickButtons().back()});
        EXPECT_TRUE(shoot(*dialog, QStringLiteral("payment-cash"), code));
        QTest::keyClick(dialog, Qt::Key_Escape);

        dialog = open(QStringLiteral("Dual"), 1234.5);
        QTest::qWait(SellActionDialog::kOpenMs + 100);
        type(dialog, QStringLiteral("1500"));
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);  // above the total: refused
        // Only checked for some text, because the message differs between the two languages. The
        // refusal is wanted here so that the picture shows the dialog with its error line.
        EXPECT_FALSE(dialog->errorText().isEmpty());
        expectWithin(dialog, {dialog->keyPad(), dialog->saveButton(), dialog->printButton()});
        EXPECT_TRUE(shoot(*dialog, QStringLiteral("payment-dual"), code));
        QTest::keyClick(dialog, Qt::Key_Escape);
    }
}

// The cash dialog is headed "Cash" alone in either language, not "Deposit"; the split one
// keeps its deposit line.
TEST_F(SellActionDialogTest, ACashPaymentIsNotHeadedDeposit)
{
    for (const QString& code : {QStringLiteral("en"), QStringLiteral("ar")}) {
        SCOPED_TRACE(code.toStdString());
        openShop(code);
        // Painted runs come in screen order, so the Arabic words may read from the right.
        const QStringList deposit = code == QLatin1String("en")
                                        ? QStringList{QStringLiteral("Deposit")}
                                        : QStringList{QStringLiteral("دفع إلكتروني"), QStringLiteral("إلكتروني دفع")};
        // True if any of the accepted spellings occurs. The Arabic phrase is listed in both word
        // orders, so either order of the painted runs is found.
        const auto headedDeposit = [&deposit](const QString& text) {
            return std::any_of(deposit.begin(), deposit.end(), [&text](const QString& d) { return text.contains(d); });
        };
        SellActionDialog* dialog = open(QStringLiteral("Cash"), 80);
        QTest::qWait(SellActionDialog::kOpenMs + 100);
        const QString cash = paintedLines(dialog).join(u'\n');
        // Looks at what is painted, not at a getter, so the word is caught wherever in the dialog
        // it appears.
        EXPECT_FALSE(headedDeposit(cash)) << cash.toStdString();
        QTest::keyClick(dialog, Qt::Key_Escape);
        dialog = open(QStringLiteral("Dual"), 80);
        QTest::qWait(SellActionDialog::kOpenMs + 100);
        const QString dual = paintedLines(dialog).join(u'\n');
        // The counterpart of the cash check: it proves that the search does find the words when
        // they are painted, without which the check above could pass for the wrong reason.
        EXPECT_TRUE(headedDeposit(dual)) << dual.toStdString();
        QTest::keyClick(dialog, Qt::Key_Escape);
    }
}

// The total's currency sign is the one of the screen's language, as on every other
// amount of the dialog: "SDG" on an English screen, "ج.س" on an Arabic one.
TEST_F(SellActionDialogTest, TheTotalCarriesTheCurrencySignOfTheScreensLanguage)
{
    for (const QString& code : {QStringLiteral("en"), QStringLiteral("ar")}) {
        SCOPED_TRACE(code.toStdString());
        openShop(code);
        // Picks the sign to look for and, turned round, the one that must be absent.
        const bool english = code == QLatin1String("en");
        SellActionDialog* dialog = open(QStringLiteral("Cash"), 1234.5);
        QTest::qWait(SellActionDialog::kOpenMs + 100);
        const QString total = dialog->totalText();
        EXPECT_TRUE(total.contains(english ? QStringLiteral("SDG") : QStringLiteral("ج.س"))) << total.toStdString();
        const QString painted = paintedLines(dialog).join(u'\n');
        // The total alone is not enough: the other language's sign must not be painted anywhere in
        // the dialog, the difference included.
        EXPECT_FALSE(painted.contains(english ? QStringLiteral("ج.س") : QStringLiteral("SDG"))) << painted.toStdString();
        QTest::keyClick(dialog, Qt::Key_Escape);
    }
}

}  // namespace
}  // namespace korval::test

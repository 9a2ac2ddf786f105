// Taking cash or a split payment: the amount typed as on a till, on the keypad or by a
// quick amount; what each kind accepts; the answer of Save, Print and Enter; nothing on
// every other way out.
#include "checkout_dialog_fixture.h"
#include "korval_pos/widgets/checkout/key_pad.h"
#include "korval_pos/widgets/checkout/payment_dialog_parts.h"
#include "korval_pos/widgets/checkout/sell_action_dialog.h"
#include "korval_pos/widgets/theme.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace korval::test {
namespace {

class SellActionDialogTest : public CheckoutDialogFixture {
protected:
    SellActionDialog* open(const QString& type, double total)
    {
        answered = false;
        answer.reset();
        return SellActionDialog::ask(modals(), app(), type, total, [this](std::optional<TransactionResult> r) {
            answered = true;
            answer = r;
        });
    }
    // Typed on the keyboard over the whole text, as a cashier retypes the amount.
    static void type(SellActionDialog* dialog, const QString& digits)
    {
        dialog->amountField()->selectAll();
        if (digits.isEmpty()) QTest::keyClick(dialog->amountField(), Qt::Key_Backspace);
        else QTest::keyClicks(dialog->amountField(), digits);
    }
    static void press(SellActionDialog* dialog, const QString& keys)
    {
        for (const QChar k : keys) QTest::mouseClick(dialog->keyPad()->key(k), Qt::LeftButton);
    }

    bool answered = false;
    std::optional<TransactionResult> answer;
};

TEST_F(SellActionDialogTest, OpensAtTheTotal)
{
    openShop();
    SellActionDialog* dialog = open(QStringLiteral("Cash"), 1234.5);
    EXPECT_EQ(dialog->titleText(), QStringLiteral("Cash"));
    EXPECT_EQ(dialog->headerColor(), kPayGreen);
    EXPECT_EQ(dialog->totalText(), QStringLiteral("\u200E1,234.50 ج.س"));  // the amount first in English
    EXPECT_EQ(dialog->amountField()->text(), QStringLiteral("1,234.50"));
    EXPECT_TRUE(dialog->amountField()->hasFocus());
    EXPECT_EQ(dialog->differenceLabel(), QStringLiteral("Remaining"));
    EXPECT_EQ(dialog->differenceText(), QStringLiteral("0.00 SDG"));
    EXPECT_EQ(dialog->differenceColor(), kPayGreen);
    EXPECT_FALSE(dialog->hasQuickColumn());  // none stored
    QTest::keyClick(dialog->amountField(), Qt::Key_Return);
    ASSERT_TRUE(answered);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->total, 1234.5);
    EXPECT_EQ(answer->cash, 1234.5);
    EXPECT_FALSE(answer->print);
    EXPECT_TRUE(answer->save);
}

// Each amount typed on the keyboard, then confirmed by Save, Print or Enter.
TEST_F(SellActionDialogTest, WhatEachKindAccepts)
{
    enum How { Save, Print, Enter };
    struct Case {
        const char* type;
        const char* digits;
        const char* shown;
        const char* difference;  // "" while the row is hidden
        bool errorColour;
        How how;
        std::optional<double> cash;  // none: refused with the message
        const char* message;
    };
    const std::vector<Case> cases = {
        {"Cash", "10000", "100.00", "20.00 SDG", false, Save, 100.0, ""},  // the change
        {"Cash", "8000", "80.00", "0.00 SDG", false, Print, 80.0, ""},
        {"Cash", "123456", "1,234.56", "1,154.56 SDG", false, Enter, 1234.56, ""},
        {"Cash", "5000", "50.00", "-30.00 SDG", false, Save, {}, "Amount is less than the total"},
        {"Cash", "7999", "79.99", "-0.01 SDG", false, Enter, {}, "Amount is less than the total"},
        {"Cash", "", "", "", false, Save, {}, "Field is required"},
        {"Dual", "3000", "30.00", "50.00 SDG", false, Save, 30.0, ""},
        {"Dual", "7999", "79.99", "0.01 SDG", false, Print, 79.99, ""},
        {"Dual", "8000", "80.00", "0.00 SDG", true, Save, {}, "Incorrect Amount"},
        {"Dual", "10000", "100.00", "-20.00 SDG", true, Enter, {}, "Incorrect Amount"},
        {"Dual", "", "", "", false, Save, {}, "Field is required"},
    };
    openShop();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.digits);
        SellActionDialog* dialog = open(QString::fromLatin1(c.type), 80);
        type(dialog, QString::fromLatin1(c.digits));
        EXPECT_EQ(dialog->amountField()->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(dialog->differenceText(), QString::fromLatin1(c.difference));
        if (*c.difference) {
            const QColor expected = QLatin1String(c.type) == QLatin1String("Cash") ? kPayGreen
                                    : c.errorColour                                 ? theme::kError
                                                                                    : theme::kPrimary;
            EXPECT_EQ(dialog->differenceColor(), expected);
        }
        if (c.how == Save) QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        if (c.how == Print) QTest::mouseClick(dialog->printButton(), Qt::LeftButton);
        if (c.how == Enter) QTest::keyClick(dialog->amountField(), Qt::Key_Return);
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
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    EXPECT_FALSE(answered);
    EXPECT_EQ(dialog->errorText(), QStringLiteral("Incorrect Amount"));
    // The whole sum paid electronically: a cash part of 0.
    press(dialog, QStringLiteral("C0"));
    EXPECT_EQ(dialog->amountField()->text(), QStringLiteral("0.00"));
    EXPECT_EQ(dialog->differenceText(), QStringLiteral("80.00 SDG"));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->cash, 0.0);
}

TEST_F(SellActionDialogTest, KeypadKeys)
{
    struct Case {
        const char* keys;
        const char* shown;
        const char* difference;
    };
    // From "12.34" on a cash total of 10.
    const std::vector<Case> cases = {
        {"5", "123.45", "113.45 SDG"},
        {".", "12.34", "2.34 SDG"},
        {"C", "", ""},
        {"C.", ".", ""},
        {"C5", "0.05", "-9.95 SDG"},
        {"C.5", "0.05", "-9.95 SDG"},
        {"99999", "1,234,999.99", "1,234,989.99 SDG"},
    };
    openShop();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        SellActionDialog* dialog = open(QStringLiteral("Cash"), 10);
        type(dialog, QStringLiteral("1234"));
        press(dialog, QString::fromLatin1(c.keys));
        EXPECT_EQ(dialog->amountField()->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(dialog->differenceText(), QString::fromLatin1(c.difference));
        EXPECT_TRUE(dialog->amountField()->hasFocus());
        QTest::keyClick(dialog, Qt::Key_Escape);
    }
    // A lone "." reads as no number: Save keeps the dialog open and says why.
    SellActionDialog* dialog = open(QStringLiteral("Cash"), 10);
    press(dialog, QStringLiteral("C."));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    EXPECT_FALSE(answered);
    EXPECT_EQ(dialog->errorText(), QStringLiteral("Incorrect Amount"));
}

TEST_F(SellActionDialogTest, QuickAmountsFillTheField)
{
    openShop();
    app().addQuick(QStringLiteral("500"));
    app().addQuick(QStringLiteral("100"));
    SellActionDialog* dialog = open(QStringLiteral("Cash"), 420);
    ASSERT_TRUE(dialog->hasQuickColumn());
    ASSERT_EQ(dialog->quickButtons().size(), 2u);
    EXPECT_EQ(dialog->quickButtons()[0]->text(), QStringLiteral("💰  100 SDG"));
    QTest::mouseClick(dialog->quickButtons()[1], Qt::LeftButton);
    EXPECT_EQ(dialog->amountField()->text(), QStringLiteral("500.00"));
    EXPECT_EQ(dialog->differenceText(), QStringLiteral("80.00 SDG"));
    // One stored while the dialog is open appears at once.
    app().addQuick(QStringLiteral("1000"));
    ASSERT_EQ(dialog->quickButtons().size(), 3u);
    QTest::mouseClick(dialog->quickButtons()[2], Qt::LeftButton);
    QTest::mouseClick(dialog->printButton(), Qt::LeftButton);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->cash, 1000.0);
    EXPECT_TRUE(answer->print);
}

TEST_F(SellActionDialogTest, EveryOtherWayOutAnswersNothing)
{
    openShop();
    const std::vector<std::pair<const char*, std::function<void(SellActionDialog*)>>> exits = {
        {"close", [](SellActionDialog* d) { QTest::mouseClick(d->closeButton(), Qt::LeftButton); }},
        {"escape", [](SellActionDialog* d) { QTest::keyClick(d->amountField(), Qt::Key_Escape); }},
        {"beside", [this](SellActionDialog* d) { clickBeside(d); }},
    };
    for (const auto& [name, leave] : exits) {
        SCOPED_TRACE(name);
        SellActionDialog* dialog = open(QStringLiteral("Cash"), 80);
        leave(dialog);
        ASSERT_TRUE(answered);
        EXPECT_FALSE(answer.has_value());
        EXPECT_FALSE(modals().isOpen());
    }
}

TEST_F(SellActionDialogTest, ScreenshotsInBothLanguages)
{
    for (const QString& code : {QStringLiteral("en"), QStringLiteral("ar")}) {
        SCOPED_TRACE(code.toStdString());
        openShop(code);
        if (app().quicks().isEmpty())
            for (const char* q : {"100", "500", "1000"}) app().addQuick(QString::fromLatin1(q));
        SellActionDialog* dialog = open(QStringLiteral("Cash"), 1234.5);
        QTest::qWait(SellActionDialog::kOpenMs + 100);
        type(dialog, QStringLiteral("150000"));
        expectWithin(dialog, {dialog->keyPad(), dialog->saveButton(), dialog->printButton(), dialog->quickButtons().back()});
        EXPECT_TRUE(shoot(*dialog, QStringLiteral("payment-cash"), code));
        QTest::keyClick(dialog, Qt::Key_Escape);

        dialog = open(QStringLiteral("Dual"), 1234.5);
        QTest::qWait(SellActionDialog::kOpenMs + 100);
        type(dialog, QStringLiteral("150000"));
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);  // above the total: refused
        EXPECT_FALSE(dialog->errorText().isEmpty());
        expectWithin(dialog, {dialog->keyPad(), dialog->saveButton(), dialog->printButton()});
        EXPECT_TRUE(shoot(*dialog, QStringLiteral("payment-dual"), code));
        QTest::keyClick(dialog, Qt::Key_Escape);
    }
}

}  // namespace
}  // namespace korval::test

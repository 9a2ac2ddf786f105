// The number editor and its keypad: what the keys and the keyboard make of the text in
// each mode, what Confirm accepts (the caller's floor included), and that every other
// way out calls nothing.
#include "checkout_dialog_fixture.h"
#include "korval_pos/l10n/strings.h"
#include "korval_pos/widgets/checkout/change_quantity.h"
#include "korval_pos/widgets/checkout/key_pad.h"
#include "korval_pos/widgets/checkout/payment_dialog_parts.h"
#include "korval_shared/l10n/active_language.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace korval::test {
namespace {

class ChangeQuantityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ActiveLanguage::set(UiLanguage::English);
        root.resize(900, 800);
        root.show();
        root.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&root));
    }
    void TearDown() override { ActiveLanguage::set(UiLanguage::NoView); }

    ChangeQuantity* open(double value, bool isPrice, ChangeQuantityOptions options = {},
                         const QString& title = QStringLiteral("Quantity"))
    {
        closed = false;
        changes.clear();
        ChangeQuantity* dialog = ChangeQuantity::ask(
            modals, title, value, isPrice, [this](double v) { changes.push_back(v); }, std::move(options));
        QObject::connect(dialog, &DialogCard::finished, &root, [this] { closed = true; });
        return dialog;
    }
    // Keys as the cashier presses them on the keypad: digits, "." and "C".
    static void press(ChangeQuantity* dialog, const QString& keys)
    {
        for (const QChar k : keys) QTest::mouseClick(dialog->keyPad()->key(k), Qt::LeftButton);
    }

    // Each character as a key that types it: QTest's own key clicks type Latin only.
    static void typeText(QWidget* field, const QString& text)
    {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(field, &press);
        }
    }

    QWidget root;
    ModalHost modals{&root};
    bool closed = false;
    std::vector<double> changes;
};

TEST_F(ChangeQuantityTest, KeypadKeysInEachMode)
{
    struct Case {
        const char* name;
        double value;
        bool isPrice;
        int quantityDecimals;
        const char* keys;  // pressed in order
        const char* text;  // the field after them
    };
    const std::vector<Case> cases = {
        {"a digit after the start text", 1, false, 2, "5", "1.05"},
        {"a third decimal rounds in quantity mode", 1.25, false, 2, "7", "1.26"},
        {"the rounding carries into the whole part", 9.99, false, 2, "9", "10.00"},
        {"a weighed unit takes three decimals", 1, false, 3, "25", "1.025"},
        {"a weighed unit rounds the fourth", 1.025, false, 3, "7", "1.026"},
        {"a dot then a digit on an empty field", 3, false, 2, "C.5", "0.5"},
        {"a second dot changes nothing", 3, false, 2, "C1..5", "1.5"},
        {"no leading zero before a whole number", 3, false, 2, "C05", "5"},
        {"C empties the field", 2.5, false, 2, "C", ""},
        {"a price keeps nine decimals", 0, true, 2, "C12.123456789", "12.123456789"},
        {"a price rounds the tenth", 0, true, 2, "C12.1234567895", "12.123456790"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChangeQuantityOptions options;
        options.quantityDecimals = c.quantityDecimals;
        ChangeQuantity* dialog = open(c.value, c.isPrice, options);
        press(dialog, QString::fromLatin1(c.keys));
        EXPECT_EQ(dialog->field()->text(), QString::fromLatin1(c.text));
        EXPECT_TRUE(dialog->field()->hasFocus());
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    }
    EXPECT_TRUE(changes.empty());
}

TEST_F(ChangeQuantityTest, KeyboardKeepsTheLongestLeadingNumber)
{
    struct Case {
        bool isPrice;
        int quantityDecimals;
        QString typed;
        QString kept;
    };
    const std::vector<Case> cases = {
        {false, 2, QStringLiteral("1.257"), QStringLiteral("1.25")},
        {false, 3, QStringLiteral("0.1255"), QStringLiteral("0.125")},
        {true, 2, QStringLiteral("12.1234567891"), QStringLiteral("12.123456789")},
        // Each key is checked as it comes: the one that breaks the number is dropped.
        {false, 2, QStringLiteral("1.2.3"), QStringLiteral("1.23")},
        {false, 2, QStringLiteral("4x5"), QStringLiteral("45")},
        {false, 2, QStringLiteral("-3"), QStringLiteral("3")},
        {false, 2, QStringLiteral("١٢٫٥"), QStringLiteral("12.5")},  // an Arabic keyboard
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        ChangeQuantityOptions options;
        options.quantityDecimals = c.quantityDecimals;
        ChangeQuantity* dialog = open(2, c.isPrice, options);
        // The start text is selected: the first key replaces it.
        EXPECT_EQ(dialog->field()->selectedText(), QStringLiteral("2.0"));
        typeText(dialog->field(), c.typed);
        EXPECT_EQ(dialog->field()->text(), c.kept);
        QTest::keyClick(dialog, Qt::Key_Escape);
    }
    // A stray key in the middle of the number is refused; the number stays whole.
    ChangeQuantity* dialog = open(12.5, false);
    dialog->field()->setCursorPosition(1);
    typeText(dialog->field(), QStringLiteral("x."));
    EXPECT_EQ(dialog->field()->text(), QStringLiteral("12.5"));
    EXPECT_EQ(dialog->field()->cursorPosition(), 1);
    typeText(dialog->field(), QStringLiteral("3"));
    EXPECT_EQ(dialog->field()->text(), QStringLiteral("132.5"));
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_TRUE(changes.empty());
}

TEST_F(ChangeQuantityTest, ConfirmAcceptsANumberNotBelowZeroOrTheFloor)
{
    struct Case {
        const char* text;
        bool byEnter;
        std::optional<double> minimum;
        std::optional<double> accepted;  // none: refused
        const char* message;
    };
    const std::vector<Case> cases = {
        {"2.5", false, {}, 2.5, ""},
        {"0", true, {}, 0.0, ""},  // the sell screen then keeps the quantity
        {"", false, {}, {}, "Please enter a valid quantity"},
        {".", true, {}, {}, "Please enter a valid quantity"},
        {"99.99", false, 100.0, {}, "Below the minimum selling price: 100.00"},
        {"100", true, 100.0, 100.0, ""},
        {"0", false, 100.0, {}, "Below the minimum selling price: 100.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ChangeQuantityOptions options;
        if (c.minimum) options.minimum = ChangeQuantity::minimumSellPrice(*c.minimum);
        ChangeQuantity* dialog = open(5, c.minimum.has_value(), options);
        dialog->field()->setText(QString::fromLatin1(c.text));
        if (c.byEnter) QTest::keyClick(dialog->field(), Qt::Key_Return);
        else QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        if (c.accepted) {
            EXPECT_TRUE(closed);
            EXPECT_EQ(changes, std::vector<double>{*c.accepted});
            continue;
        }
        EXPECT_FALSE(closed);
        EXPECT_TRUE(changes.empty());
        EXPECT_TRUE(dialog->showingError());
        const QString message = QString::fromLatin1(c.message);
        EXPECT_EQ(dialog->errorText(), message);
        if (!c.minimum) {
            // The invalid number's look goes with the shake.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->showingError(); }, 2000));
            EXPECT_EQ(dialog->errorText(), QString());
        } else {
            // The floor's message names the minimum and stays until the next edit.
            QTest::qWait(ChangeQuantity::kShakeMs + 150);
            EXPECT_EQ(dialog->errorText(), message);
            QTest::keyClick(dialog->field(), Qt::Key_1);
            EXPECT_EQ(dialog->errorText(), QString());
            EXPECT_FALSE(dialog->showingError());
        }
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        EXPECT_TRUE(closed);
        EXPECT_TRUE(changes.empty());
    }
}

TEST_F(ChangeQuantityTest, StartTextCurrentRowAndLook)
{
    ChangeQuantity* dialog = open(0, false);
    EXPECT_EQ(dialog->field()->text(), QStringLiteral("0.0"));
    EXPECT_EQ(dialog->field()->selectedText(), QStringLiteral("0.0"));
    EXPECT_EQ(dialog->currentText(), QString());  // no "Current" row for 0
    EXPECT_EQ(dialog->iconLabel()->text(), QStringLiteral("📦"));
    EXPECT_EQ(dialog->accentColor(), kPayBlue);
    QTest::keyClick(dialog, Qt::Key_Escape);

    // A tax-inclusive price computed as 100 × 1.15 shows as the cashier reads it.
    dialog = open(100 * 1.15, true, {}, QStringLiteral("Price"));
    EXPECT_EQ(dialog->field()->text(), QStringLiteral("115.0"));
    EXPECT_EQ(dialog->currentText(), QStringLiteral("Current: 115.0"));
    EXPECT_EQ(dialog->iconLabel()->text(), QStringLiteral("💰"));
    EXPECT_EQ(dialog->accentColor(), kPayGreen);
    QTest::keyClick(dialog, Qt::Key_Escape);

    dialog = open(2.5, false, {}, QStringLiteral("Sales Tax"));
    EXPECT_EQ(dialog->currentText(), QStringLiteral("Current: 2.5"));
    EXPECT_EQ(dialog->accentColor(), kPayOrange);
    // The clear control empties the field and is gone while it is empty.
    EXPECT_TRUE(dialog->clearButton()->isVisible());
    QTest::mouseClick(dialog->clearButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->field()->text(), QString());
    EXPECT_FALSE(dialog->clearButton()->isVisible());
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(changes.empty());
}

class ChangeQuantityScreenshotTest : public CheckoutDialogFixture {};

// The price editor at a unit's floor, after a price below it was refused.
TEST_F(ChangeQuantityScreenshotTest, InBothLanguages)
{
    for (const QString& code : {QStringLiteral("en"), QStringLiteral("ar")}) {
        SCOPED_TRACE(code.toStdString());
        openShop(code);
        ChangeQuantityOptions options;
        options.minimum = ChangeQuantity::minimumSellPrice(100);
        auto* dialog = ChangeQuantity::ask(modals(), S::of().cartPrice(), 115, true, [](double) {}, options);
        QTest::qWait(ChangeQuantity::kOpenMs + 100);
        QTest::keyClicks(dialog->field(), QStringLiteral("95"));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QTest::qWait(ChangeQuantity::kShakeMs + 100);
        EXPECT_FALSE(dialog->errorText().isEmpty());
        expectWithin(dialog, {dialog->keyPad(), dialog->confirmButton(), dialog->cancelButton()});
        EXPECT_TRUE(shoot(*dialog, QStringLiteral("change-quantity"), code));
        QTest::keyClick(dialog, Qt::Key_Escape);
    }
}

}  // namespace
}  // namespace korval::test

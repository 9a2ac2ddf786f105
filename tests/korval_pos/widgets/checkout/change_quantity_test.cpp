// The number editor and its keypad: what the keys and the keyboard make of the text in
// each mode, what Confirm accepts (the caller's floor included), and that every other
// way out calls nothing.
#include "checkout_dialog_fixture.h"
#include "typed_text.h"
#include "korval_pos/l10n/sell_texts.h"
#include "korval_pos/widgets/checkout/change_quantity.h"
#include "korval_pos/widgets/checkout/key_pad.h"
#include "korval_pos/widgets/checkout/modern_keypad.h"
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
        const char* word;  // what the last refused key said; "" when none was refused
    };
    const std::vector<Case> cases = {
        {"a digit after the start text", 1, false, 2, "5", "1.05", ""},
        // A decimal beyond the mode's rounds the number to the mode's decimals.
        {"a third decimal in quantity mode rounds", 1.25, false, 2, "7", "1.26", ""},
        {"below half it rounds down", 1.25, false, 2, "4", "1.25", ""},
        {"a zero beyond them leaves the number", 1.25, false, 2, "0", "1.25", ""},
        {"a round carries into the whole part", 9.99, false, 2, "9", "10.00", ""},
        {"a weighed unit takes three decimals", 1, false, 3, "25", "1.025", ""},
        {"a weighed unit rounds the fourth", 1.025, false, 3, "7", "1.026", ""},
        {"a dot then a digit on an empty field", 3, false, 2, "C.5", "0.5", ""},
        {"a second dot changes nothing", 3, false, 2, "C1..5", "1.5", ""},
        {"no leading zero before a whole number", 3, false, 2, "C05", "5", ""},
        {"C empties the field", 2.5, false, 2, "C", "", ""},
        // The cart's 69.57 (80 with 15% tax worked back) takes a third decimal as typed.
        {"a price keeps a third decimal", 80 / 1.15, true, 2, "7", "69.577", ""},
        {"a price takes nine decimals", 0, true, 2, "C12.123456789", "12.123456789", ""},
        {"a tenth decimal of a price rounds", 0, true, 2, "C1.1234567895", "1.123456790", ""},
        {"a quantity stops at a million", 3, false, 2, "C10000000", "1000000", "At most 1,000,000"},
        {"a round above a million is refused", 1000000, false, 2, "05", "1000000.00", "At most 1,000,000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChangeQuantityOptions options;
        options.quantityDecimals = c.quantityDecimals;
        ChangeQuantity* dialog = open(c.value, c.isPrice, options);
        press(dialog, QString::fromLatin1(c.keys));
        EXPECT_EQ(dialog->field()->text(), QString::fromLatin1(c.text));
        EXPECT_EQ(dialog->errorText(), QString::fromUtf8(c.word));
        EXPECT_TRUE(dialog->field()->hasFocus());
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    }
    EXPECT_TRUE(changes.empty());
}

// The keyboard's text stays as typed but for decimals beyond the mode's, which are cut:
// what the mode takes reads; anything else is said, in the interface's language, and
// Confirm refuses it without calling anyone.
TEST_F(ChangeQuantityTest, TypedTextIsTakenExactlyOrRefusedWithItsWord)
{
    struct Case {
        bool isPrice;
        int quantityDecimals;
        QString typed;
        QString shown;  // what the field holds after the keys
        std::optional<double> accepted;
        const char* english;
        const char* arabic;
    };
    const std::vector<Case> cases = {
        // Decimals beyond the mode's are cut as they come, and the word says why.
        {false, 2, QStringLiteral("1.257"), QStringLiteral("1.25"), 1.25, "At most 2 decimals", "2 منازل عشرية على الأكثر"},
        {false, 3, QStringLiteral("0.1255"), QStringLiteral("0.125"), 0.125, "At most 3 decimals", "3 منازل عشرية على الأكثر"},
        {true, 2, QStringLiteral("12.1234567891"), QStringLiteral("12.123456789"), 12.123456789, "At most 9 decimals",
         "9 منازل عشرية على الأكثر"},
        {true, 2, QStringLiteral("69.577"), QStringLiteral("69.577"), 69.577, "", ""},
        {false, 2, QStringLiteral("1.2.3"), QStringLiteral("1.2.3"), {}, "One decimal point only", "فاصلة عشرية واحدة فقط"},
        {false, 2, QStringLiteral("4x5"), QStringLiteral("4x5"), {}, "Digits only", "أرقام فقط"},
        {false, 2, QStringLiteral("-3"), QStringLiteral("-3"), {}, "No negative numbers", "لا تقبل الأرقام السالبة"},
        {false, 2, QStringLiteral("1,5"), QStringLiteral("1,5"), {}, "Use . for decimals", "استخدم . أو ٫ للكسور"},
        {false, 2, QStringLiteral("1e15"), QStringLiteral("1e15"), {}, "Digits only", "أرقام فقط"},
        {false, 2, QStringLiteral("1000000000000000"), QStringLiteral("1000000000000000"), {}, "At most 1,000,000",
         "الحد الأقصى \u20681,000,000\u2069"},
        {true, 2, QStringLiteral("1234567890123456"), QStringLiteral("1234567890123456"), {}, "At most 999,999,999.99",
         "الحد الأقصى \u2068999,999,999.99\u2069"},
        {false, 2, QStringLiteral("١٢٫٥"), QStringLiteral("١٢٫٥"), 12.5, "", ""},  // an Arabic keyboard
        {true, 2, QStringLiteral("500"), QStringLiteral("500"), 500.0, "", ""},
    };
    for (const bool arabic : {false, true}) {
        ActiveLanguage::set(arabic ? UiLanguage::Arabic : UiLanguage::English);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed.toStdString() + (arabic ? " (ar)" : " (en)"));
            ChangeQuantityOptions options;
            options.quantityDecimals = c.quantityDecimals;
            ChangeQuantity* dialog = open(2, c.isPrice, options);
            // The start text is selected: the first key replaces it.
            EXPECT_FALSE(dialog->field()->selectedText().isEmpty());
            typeText(dialog->field(), c.typed);
            EXPECT_EQ(dialog->field()->text(), c.shown);
            const QString word = QString::fromUtf8(arabic ? c.arabic : c.english);
            EXPECT_EQ(dialog->errorText(), word);
            QTest::keyClick(dialog->field(), Qt::Key_Return);
            if (c.accepted) {
                EXPECT_TRUE(closed);
                EXPECT_EQ(changes, std::vector<double>{*c.accepted});
                continue;
            }
            EXPECT_FALSE(closed);
            EXPECT_TRUE(changes.empty());
            // The word stays while the text is as it is.
            QTest::qWait(ChangeQuantity::kShakeMs + 150);
            EXPECT_EQ(dialog->errorText(), word);
            QTest::keyClick(dialog, Qt::Key_Escape);
            EXPECT_TRUE(changes.empty());
        }
    }
    ActiveLanguage::set(UiLanguage::English);
    // A key typed inside the number goes where the cursor is.
    ChangeQuantity* dialog = open(12.5, false);
    dialog->field()->setCursorPosition(1);
    typeText(dialog->field(), QStringLiteral("3"));
    EXPECT_EQ(dialog->field()->text(), QStringLiteral("132.5"));
    QTest::keyClick(dialog, Qt::Key_Escape);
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
            QTest::keyClick(dialog->field(), Qt::Key_Backspace);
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

    // A tax-inclusive price computed as 100 × 1.15 shows as the cart shows it.
    dialog = open(100 * 1.15, true, {}, QStringLiteral("Price"));
    EXPECT_EQ(dialog->field()->text(), QStringLiteral("115.00"));
    EXPECT_EQ(dialog->currentText(), QStringLiteral("Current: 115.00"));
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

    // A price with more decimals than money opens as the cart shows it; confirmed as it
    // opened it stays the exact price, retyped it is the typed one.
    dialog = open(80 / 1.15, true, {}, QStringLiteral("Price"));
    EXPECT_EQ(dialog->field()->text(), QStringLiteral("69.57"));
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    EXPECT_EQ(changes, std::vector<double>{80 / 1.15});
    dialog = open(80 / 1.15, true, {}, QStringLiteral("Price"));
    QTest::keyClicks(dialog->field(), QStringLiteral("69.57"));
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    EXPECT_EQ(changes, std::vector<double>{69.57});
}

// A keypad reads 1-2-3 from the left in both languages, also after the window turned
// right to left while it was open, as on a calculator.
TEST_F(ChangeQuantityTest, KeypadsKeepOneTwoThreeFromTheLeftInBothDirections)
{
    const auto leftToRight = [](const std::vector<QWidget*>& keys) {
        for (std::size_t i = 1; i < keys.size(); ++i)
            if (keys[i - 1]->mapToGlobal(QPoint(0, 0)).x() >= keys[i]->mapToGlobal(QPoint(0, 0)).x()) return false;
        return true;
    };
    for (const Qt::LayoutDirection opened : {Qt::LeftToRight, Qt::RightToLeft}) {
        root.setLayoutDirection(opened);
        ChangeQuantity* dialog = open(1, false);
        auto* modern = new ModernKeypad(&root);
        modern->show();
        for (const Qt::LayoutDirection now : {opened, opened == Qt::LeftToRight ? Qt::RightToLeft : Qt::LeftToRight}) {
            SCOPED_TRACE(std::string(opened == Qt::RightToLeft ? "opened rtl" : "opened ltr") +
                         (now == Qt::RightToLeft ? ", now rtl" : ", now ltr"));
            root.setLayoutDirection(now);
            QApplication::processEvents();
            KeyPad* pad = dialog->keyPad();
            for (const char* row : {"123", "456", "789", ".0C"})
                EXPECT_TRUE(leftToRight({pad->key(QLatin1Char(row[0])), pad->key(QLatin1Char(row[1])), pad->key(QLatin1Char(row[2]))}))
                    << row;
            EXPECT_TRUE(leftToRight({modern->key(QStringLiteral("1")), modern->key(QStringLiteral("2")), modern->key(QStringLiteral("3"))}));
            EXPECT_TRUE(leftToRight({modern->key(QStringLiteral("clear")), modern->key(QStringLiteral("0")), modern->key(QStringLiteral("."))}));
        }
        delete modern;
        QTest::keyClick(dialog, Qt::Key_Escape);
    }
    root.setLayoutDirection(Qt::LeftToRight);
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
        auto* dialog = ChangeQuantity::ask(modals(), SellTexts::of().cartPrice(), 115, true, [](double) {}, options);
        QTest::qWait(ChangeQuantity::kOpenMs + 100);
        QTest::keyClicks(dialog->field(), QStringLiteral("95"));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QTest::qWait(ChangeQuantity::kShakeMs + 100);
        EXPECT_FALSE(dialog->errorText().isEmpty());
        expectWithin(dialog, {dialog->keyPad(), dialog->confirmButton(), dialog->cancelButton()});
        EXPECT_TRUE(shoot(*dialog, QStringLiteral("change-quantity"), code));
        QTest::keyClick(dialog, Qt::Key_Escape);

        // The whole window: the cart's 69.57 and a 7 clicked on the keypad.
        window().resize(kScreen);
        dialog = ChangeQuantity::ask(modals(), SellTexts::of().cartPrice(), 80 / 1.15, true, [](double) {});
        QTest::qWait(ChangeQuantity::kOpenMs + 100);
        QTest::mouseClick(dialog->keyPad()->key(QLatin1Char('7')), Qt::LeftButton);
        EXPECT_EQ(dialog->field()->text(), QStringLiteral("69.577"));
        EXPECT_EQ(dialog->errorText(), QString());
        EXPECT_EQ(window().size(), kScreen);
        EXPECT_TRUE(shoot(window(), QStringLiteral("change-quantity-price-keypad"), code));
        QTest::keyClick(dialog, Qt::Key_Escape);
    }
}

}  // namespace
}  // namespace korval::test

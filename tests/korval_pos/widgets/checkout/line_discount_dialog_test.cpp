// The line discount dialog driven by mouse and keys: the maximum from the unit's minimum
// selling price, the quick buttons and typing in both modes, the preview as the receipt
// prints the line, and what reaches the caller.
#include "line_edit_fixture.h"

#include "korval_pos/widgets/checkout/line_discount_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace korval::test {
namespace {

// An index for quickButton(). Of the buttons before it, the tests use 0 for 5 %, 1 for 10 % and 3
// for 20 %.
constexpr int kMax = 4;  // the quick button "Max"

// Opens the discount dialog on a line and a unit, works it with mouse and keys, and reads the
// outcome from two sides: the dialog's own texts and the amounts handed to the caller. open()
// gathers those amounts in applied, so a test can tell no call, one call and repeated calls apart.
// Amounts in the dialog are per unit and include tax, while SellItem::discount is stored before
// tax.
class LineDiscountDialogTest : public LineEditFixture {
protected:
    // unit may be empty: the dialog then allows no discount and amountField() returns null.
    ItemDiscountDialog* open(const SellItem& l, const std::optional<ItemUnit>& unit)
    {
        // Emptied for each dialog, so a size of 1 later means that this dialog called back exactly
        // once.
        applied.clear();
        return ItemDiscountDialog::open(modals, l, unit, [this](double v) { applied.push_back(v); });
    }
    // 100 before tax at 15 %, a minimum of 100 with tax: up to 15 off per unit.
    ItemDiscountDialog* openStandard(double qty = 1) { return open(line(115, 15, qty), unitWithMinimum(100)); }

    // The click gives the field the focus. Backspace clears it as a step of its own, because
    // keyClicks() sends no key for an empty text and the old value would stay.
    static void type(QLineEdit* field, const QString& text)
    {
        QTest::mouseClick(field, Qt::LeftButton);
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }

    std::vector<double> applied;
};

TEST_F(LineDiscountDialogTest, QuickButtonsAndTypingPerMode)
{
    // A quick button writes both fields, so both texts are compared after one; after typing, just
    // the field typed in is compared. discount is what currentDiscount() must report, even when it
    // lies above the maximum.
    struct Case {
        const char* what;
        bool percentMode;
        int quick;             // -1: type instead
        const char* typed;
        double discount;
        const char* amountText;
        const char* percentText;
        const char* error;
    };
    // The unit costs 115 with 15 of room. Ten per cent is 11.50; twenty would be 23 and is cut to
    // 15, and 15 / 115 is 13.04 %. Typed amounts are not cut: 16 stays 16 and brings the error
    // instead.
    const Case cases[] = {
        {"10 % of 115", false, 1, "", 11.5, "11.50", "10.00", ""},
        {"20 % capped at the maximum", false, 3, "", 15, "15.00", "13.04", ""},
        {"the maximum", false, kMax, "", 15, "15.00", "13.04", ""},
        {"typed at the maximum", false, -1, "15", 15, "15", "0.00", ""},
        {"typed above the maximum", false, -1, "16", 16, "16", "0.00", "Discount Exceeds Maximum"},
        // A third decimal is refused with its word, never cut: no discount is taken from it.
        {"typed with a third decimal", false, -1, "12.345", 0, "12.345", "0.00", "At most 2 decimals"},
        {"typed with a comma", false, -1, "1,5", 0, "1,5", "0.00", "Use . for decimals"},
        // read back from the percentage as written: 115 x 13.04 %
        {"20 % in percent mode", true, 3, "", 115 * 13.04 / 100, "15.00", "13.04", ""},
        {"typed percentage", true, -1, "10", 11.5, "0.00", "10", ""},
        {"a hundred per cent", true, -1, "100", 115, "0.00", "100", "Discount Exceeds Maximum"},
        {"nothing typed", false, -1, "", 0, "", "0.00", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ItemDiscountDialog* dialog = openStandard();
        EXPECT_DOUBLE_EQ(dialog->maxDiscount(), 15);
        // The dialog starts with amounts, so just the percent cases need this click. The mode
        // decides which of the two fields is visible.
        if (c.percentMode) QTest::mouseClick(dialog->percentModeButton(), Qt::LeftButton);
        EXPECT_EQ(dialog->isPercentMode(), c.percentMode);
        EXPECT_EQ(dialog->amountField()->isVisibleTo(dialog), !c.percentMode);
        EXPECT_EQ(dialog->percentField()->isVisibleTo(dialog), c.percentMode);
        if (c.quick >= 0) QTest::mouseClick(dialog->quickButton(c.quick), Qt::LeftButton);
        else type(c.percentMode ? dialog->percentField() : dialog->amountField(), QString::fromUtf8(c.typed));
        EXPECT_NEAR(dialog->currentDiscount(), c.discount, 1e-9);
        if (c.quick >= 0 || !c.percentMode) {
            EXPECT_EQ(dialog->amountField()->text(), QString::fromUtf8(c.amountText));
        }
        if (c.quick >= 0 || c.percentMode) {
            EXPECT_EQ(dialog->percentField()->text(), QString::fromUtf8(c.percentText));
        }
        EXPECT_EQ(dialog->errorText(), QString::fromUtf8(c.error));

        QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
        if (*c.error) {
            // Apply does nothing until the discount is brought down.
            EXPECT_TRUE(applied.empty());
            EXPECT_TRUE(modals.isOpen());
            QTest::mouseClick(dialog->quickButton(kMax), Qt::LeftButton);
            EXPECT_TRUE(dialog->errorText().isEmpty());
            QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
            ASSERT_EQ(applied.size(), 1u);
            // In percent mode Max writes 13.04, and 115 x 13.04 % is 14.996, so the caller gets
            // slightly less than 15.
            EXPECT_NEAR(applied[0], c.percentMode ? 115 * 13.04 / 100 : 15, 1e-9);
        } else {
            // An empty field is no error: Apply then hands over 0, and the caller is still called
            // once.
            ASSERT_EQ(applied.size(), 1u);
            EXPECT_NEAR(applied[0], c.discount, 1e-9);
        }
        // The dialog must be gone before the next case opens its own through the same host.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !modals.isOpen(); }, 2000));
    }
}

TEST_F(LineDiscountDialogTest, PreviewShowsTheLineAsTheReceiptPrintsIt)
{
    struct Case {
        double inclusive, rate, qty, minimum;
        const char* typed;
        const char* totalDiscount;
        const char* finalTotal;
    };
    // In the split case a unit is 10 - 0.99 = 9.01 with tax. Three of them are 23.504 before tax,
    // rounded to 23.50, and the tax of 3.526 rounds to 3.53, together 27.03. The last case has no
    // tax and also covers the thousands separator.
    const Case cases[] = {
        {115, 15, 2, 100, "10", "20.00 SDG", "210.00 SDG"},
        {115, 15, 1, 100, "0", "0.00 SDG", "115.00 SDG"},
        // three units of a split price: net 23.50 and tax 3.53 as the receipt rounds them
        {10, 15, 3, 9, "0.99", "2.97 SDG", "27.03 SDG"},
        {1000, 0, 3, 500, "250", "750.00 SDG", "2,250.00 SDG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ItemDiscountDialog* dialog = open(line(c.inclusive, c.rate, c.qty), unitWithMinimum(c.minimum));
        // The typed discount is per unit, so 10 on a quantity of 2 shows as 20.00 in total and
        // leaves 230 - 20 = 210.
        type(dialog->amountField(), QString::fromUtf8(c.typed));
        EXPECT_EQ(dialog->totalDiscountText(), QString::fromUtf8(c.totalDiscount));
        EXPECT_EQ(dialog->finalTotalText(), QString::fromUtf8(c.finalTotal));
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        EXPECT_TRUE(applied.empty());
    }
}

TEST_F(LineDiscountDialogTest, NoDiscountWithoutRoomAboveTheMinimum)
{
    // The room is the price less the minimum: 115 - 115 leaves 0 and 115 - 130 falls below it. A
    // minimum of 0 counts as none set, not as leave to give away the whole 115.
    const std::vector<std::pair<const char*, std::optional<ItemUnit>>> cases = {
        {"no unit", std::nullopt},
        {"no minimum", unitWithMinimum(0)},
        {"minimum at the price", unitWithMinimum(115)},
        {"minimum above the price", unitWithMinimum(130)},
    };
    for (const auto& [what, unit] : cases) {
        SCOPED_TRACE(what);
        ItemDiscountDialog* dialog = open(line(115, 15, 1), unit);
        EXPECT_FALSE(dialog->allowsDiscount());
        // The field does not exist in this form, so code that uses it must ask allowsDiscount()
        // first.
        EXPECT_EQ(dialog->amountField(), nullptr);
        auto* notice = dialog->findChild<QLabel*>(QStringLiteral("noDiscountNotice"));
        ASSERT_NE(notice, nullptr);
        EXPECT_TRUE(notice->text().endsWith(QStringLiteral("No Discount Allowed For Item")));
        EXPECT_FALSE(dialog->applyButton()->isEnabled());
        // A disabled button ignores the click, so the dialog stays open and Escape has to close
        // it.
        QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
        EXPECT_TRUE(applied.empty());
        QTest::keyClick(dialog, Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([this] { return !modals.isOpen(); }, 2000));
    }
}

TEST_F(LineDiscountDialogTest, StartsFromTheLinesDiscountWithItsTax)
{
    // 10 before tax at 15 % shows as 11.50; applied at once, the caller stores 10 again.
    SellItem l = line(115, 15, 1);
    l.discount = 10;
    ItemDiscountDialog* dialog = open(l, unitWithMinimum(100));
    // The stored 10 becomes 10 x 1.15 = 11.50 with tax, which is 10 % of 115 and leaves 103.50.
    EXPECT_EQ(dialog->amountField()->text(), QStringLiteral("11.50"));
    EXPECT_EQ(dialog->percentField()->text(), QStringLiteral("10.00"));
    EXPECT_EQ(dialog->finalTotalText(), QStringLiteral("103.50 SDG"));
    QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_NEAR(applied[0], 11.5, 1e-9);
    // The way back: 11.50 / 1.15 = 10, so opening and applying without a change does not shift the
    // stored value.
    l.setDiscountWithTax(applied[0]);
    EXPECT_NEAR(l.discount, 10, 1e-9);

    // A starting discount above today's maximum shows nothing until it is changed, and
    // is handed on unchanged.
    l.discount = 20;
    // 20 before tax is 23 with tax, above the maximum of 15. open() clears applied, so the one
    // call counted below is this second dialog's.
    dialog = open(l, unitWithMinimum(100));
    EXPECT_TRUE(dialog->errorText().isEmpty());
    QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_NEAR(applied[0], 23, 1e-9);
}

TEST_F(LineDiscountDialogTest, SwitchingModesKeepsTheTypedDiscount)
{
    ItemDiscountDialog* dialog = openStandard();
    QTest::mouseClick(dialog->quickButton(0), Qt::LeftButton);  // 5 %: 5.75, "5.00"
    // Typing an amount leaves the percent field alone, so it still shows the quick button's 5.00.
    type(dialog->amountField(), QStringLiteral("7"));
    const QString preview = dialog->finalTotalText();
    QTest::mouseClick(dialog->percentModeButton(), Qt::LeftButton);
    // The switch by itself does not read the percent field: 5 % of 115 would give 5.75 and lose
    // the typed 7.
    EXPECT_DOUBLE_EQ(dialog->currentDiscount(), 7);
    EXPECT_EQ(dialog->finalTotalText(), preview);
    EXPECT_EQ(dialog->percentField()->text(), QStringLiteral("5.00"));  // written last, not rewritten
    // Enter in a field neither applies nor closes.
    QTest::keyClick(dialog->percentField(), Qt::Key_Return);
    EXPECT_TRUE(applied.empty());
    EXPECT_TRUE(modals.isOpen());
    QTest::mouseClick(dialog->amountModeButton(), Qt::LeftButton);
    // Key_Enter is the keypad's key and Key_Return the main one, so both are tried, one in each
    // field.
    QTest::keyClick(dialog->amountField(), Qt::Key_Enter);
    EXPECT_TRUE(modals.isOpen());
}

TEST_F(LineDiscountDialogTest, EveryOtherWayOutCallsNothing)
{
    // The last way out clicks whatever widget lies in the corner of root, beside the dialog.
    const std::vector<std::pair<const char*, std::function<void(ItemDiscountDialog*)>>> exits = {
        {"cancel", [](ItemDiscountDialog* d) { QTest::mouseClick(d->cancelButton(), Qt::LeftButton); }},
        {"close", [](ItemDiscountDialog* d) { QTest::mouseClick(d->closeButton(), Qt::LeftButton); }},
        {"escape", [](ItemDiscountDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }},
        {"beside it", [this](ItemDiscountDialog*) { QTest::mouseClick(root.childAt(5, 5), Qt::LeftButton, {}, {5, 5}); }},
    };
    for (const auto& [name, leave] : exits) {
        SCOPED_TRACE(name);
        ItemDiscountDialog* dialog = openStandard();
        // Sets a discount of 11.50 first, so there is an amount that leaving could wrongly hand
        // over.
        QTest::mouseClick(dialog->quickButton(1), Qt::LeftButton);
        leave(dialog);
        EXPECT_TRUE(QTest::qWaitFor([this] { return !modals.isOpen(); }, 2000));
        // Read once the dialog has closed, so a call made during closing would be seen too.
        EXPECT_TRUE(applied.empty());
    }
}

TEST_F(LineDiscountDialogTest, ScreenshotsInBothLanguages)
{
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        useLanguage(code);
        // With a quantity of 2 the discount per unit and the line's total discount differ in the
        // picture.
        ItemDiscountDialog* dialog = openStandard(2);
        ASSERT_TRUE(settle(dialog));
        QTest::mouseClick(dialog->quickButton(1), Qt::LeftButton);
        EXPECT_TRUE(saveScreenshot(*dialog, QStringLiteral("line-discount"), QString::fromLatin1(code)));
        // One above the maximum of 15, to have the error text in the second picture.
        type(dialog->amountField(), QStringLiteral("16"));
        EXPECT_FALSE(dialog->errorText().isEmpty());
        EXPECT_TRUE(saveScreenshot(*dialog, QStringLiteral("line-discount-over"), QString::fromLatin1(code)));
        QTest::keyClick(dialog, Qt::Key_Escape);

        // Without a unit there is no minimum to go by, so this picture shows the notice in place
        // of the fields.
        dialog = open(line(115, 15, 1), std::nullopt);
        ASSERT_TRUE(settle(dialog));
        EXPECT_TRUE(saveScreenshot(*dialog, QStringLiteral("line-discount-none"), QString::fromLatin1(code)));
        QTest::keyClick(dialog, Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([this] { return !modals.isOpen(); }, 2000));
    }
}

}  // namespace
}  // namespace korval::test

// The add-service dialog driven by keys, keypad and mouse: the line it builds (price to
// the cent at the service's tax percent, quantity, name of the customizable service), its
// summary, when it can add, the keypad and the quantity steps.
#include "korval_pos/widgets/checkout/add_service_dialog.h"

#include "../../screens/screenshot_support.h"
#include "typed_text.h"

#include "korval_pos/widgets/checkout/modern_keypad.h"
#include "korval_shared/l10n/active_language.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <cmath>

namespace korval::test {
namespace {

// Makes a service item whose names and tax rate are the caller's; the id, type, price and category
// are fixed, so tests can look for them on the added line. The price of 999 matches no expected
// price, so a dialog that took it instead of the typed one would fail the price checks.
Item serviceOf(const QString& name, const QString& nameEn, double taxPerc)
{
    Item s;
    s.id = QStringLiteral("svc-1");
    s.name = name;
    s.nameEn = nameEn;
    s.type = QStringLiteral("service");
    s.taxPerc = taxPerc;
    s.price = 999;  // the catalogue price is never used
    s.category = QStringLiteral("cat-services");
    s.categoryName = QStringLiteral("خدمات");
    return s;
}

// Opens the dialog on a real, active window and records what it hands back: the callback given in
// open() appends to added, and the tests compare that list with what they typed or clicked.
// GoogleTest builds a new fixture for each test, so the window and the list start fresh, while the
// active language is static state that SetUp and TearDown must set and put back.
class AddServiceDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before a dialog opens: the tests compare fault words with their English text.
        ActiveLanguage::set(UiLanguage::English);
        root.resize(1000, 900);
        root.show();
        root.activateWindow();
        // Qt gives a widget the focus only in an active window, so the hasFocus() checks would
        // fail without this wait. A failure here skips the test body.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&root));
    }
    void TearDown() override { ActiveLanguage::set(UiLanguage::NoView); }

    // Empties added first, so a test that opens several dialogs in a loop can expect exactly one
    // line per accepted case.
    AddServiceDialog* open(const Item& service)
    {
        added.clear();
        auto* dialog = AddServiceDialog::ask(modals, service, [this](const SellItem& line) { added.push_back(line); });
        return dialog;
    }
    // Keys the text on the dialog's keypad.
    static void keyIn(AddServiceDialog* dialog, const QString& keys)
    {
        // Looks each key up by its one-character name, so digits and the point work here;
        // backspace, clear and enter have longer names and are clicked directly by the tests. A
        // missing key ends this helper alone: the calling test carries on with the failure
        // recorded.
        for (const QChar c : keys) {
            QPushButton* key = dialog->keypad()->key(QString(c));
            ASSERT_NE(key, nullptr);
            QTest::mouseClick(key, Qt::LeftButton);
        }
    }

    // Declared before modals, which takes its address, and so also destroyed after it.
    QWidget root;
    ModalHost modals{&root};
    std::vector<SellItem> added;
};

// The typed price includes tax. The line splits it into a unit price before tax and a unit tax,
// while the summary multiplies by the quantity and shows two decimals.
TEST_F(AddServiceDialogTest, TheLineBuiltFromPriceQuantityAndTax)
{
    struct Case {
        const char* what;
        double taxPerc;
        QString typed;  // into the price field
        bool keypad;    // keyed on the keypad instead
        int increases;
        // Per unit and unrounded: 115 at 15 % is 100 and 15 whatever the quantity. The quantity
        // starts at 1, so qty is increases + 1.
        double price, tax, qty;
        QStringList summary;  // unit price, quantity, subtotal, tax, total ("" when not shown)
    };
    // In the last case the 4 is the third decimal and is refused, leaving 10.00. Before tax that
    // is 10 / 1.05 = 9.5238 a unit, so three units give 28.57 and 1.43 of tax, which add up to
    // 30.00. In the 12.34 cases 12.34 / 1.15 = 10.7304 shows as 10.73, and the tax of 1.6096 as
    // 1.61.
    const std::vector<Case> cases = {
        {"15 % tax", 15, QStringLiteral("115"), false, 1, 100, 15, 2, {"115.00", "2.0", "200.00", "30.00", "230.00"}},
        {"no tax", 0, QStringLiteral("40.5"), false, 0, 40.5, 0, 1, {"40.50", "1.0", "", "", "40.50"}},
        {"typed to the cent", 15, QStringLiteral("12.34"), false, 0, 12.34 / 1.15, 12.34 - 12.34 / 1.15, 1,
         {"12.34", "1.0", "10.73", "1.61", "12.34"}},
        // The keypad refuses a third decimal: the price stays as keyed to the cent.
        {"a keyed third decimal is refused", 15, QStringLiteral("12.345"), true, 0, 12.34 / 1.15,
         12.34 - 12.34 / 1.15, 1, {"12.34", "1.0", "10.73", "1.61", "12.34"}},
        {"keyed below half a cent", 5, QStringLiteral("10.004"), true, 2, 10 / 1.05, 10 - 10 / 1.05, 3,
         {"10.00", "3.0", "28.57", "1.43", "30.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AddServiceDialog* dialog = open(serviceOf(QStringLiteral("تركيب"), QStringLiteral("Fitting"), c.taxPerc));
        EXPECT_FALSE(dialog->isCustomizable());
        // The price field must take the focus by itself, without a click.
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->priceField()->hasFocus(); }, 1000));
        EXPECT_TRUE(dialog->priceField()->text().isEmpty());
        if (c.keypad)
            keyIn(dialog, c.typed);
        else
            QTest::keyClicks(dialog->priceField(), c.typed);
        for (int i = 0; i < c.increases; ++i) QTest::mouseClick(dialog->increaseButton(), Qt::LeftButton);
        const AddServiceDialog::Summary shown = dialog->summary();
        EXPECT_EQ(shown.unitPrice, c.summary[0]);
        EXPECT_EQ(shown.quantity, c.summary[1]);
        // An empty subtotal in the case stands for a summary without tax rows, as at 0 %; the
        // subtotal and tax texts are then not compared.
        EXPECT_EQ(shown.taxShown, !c.summary[2].isEmpty());
        if (shown.taxShown) {
            EXPECT_EQ(shown.subtotal, c.summary[2]);
            EXPECT_EQ(shown.tax, c.summary[3]);
        }
        EXPECT_EQ(shown.total, c.summary[4]);

        QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
        ASSERT_EQ(added.size(), 1u);
        const SellItem& line = added[0];
        // The tolerance is far below a cent, so a line built from the rounded summary figures
        // would fail: 10.73 is not 10.7304.
        EXPECT_NEAR(line.price, c.price, 1e-9);
        EXPECT_NEAR(line.tax, c.tax, 1e-9);
        EXPECT_DOUBLE_EQ(line.qty, c.qty);
        EXPECT_DOUBLE_EQ(line.taxPerc(), c.taxPerc);  // the service's own rate
        // The rate outlives a price taken to 0 and back.
        SellItem repriced = line;
        // Works on a copy so that the line itself stays as added. A rate worked back from price
        // and tax would be lost at 0; kept, 115 at 5 % splits into 109.52 and 5.48 of tax.
        repriced.setPriceWithTax(0);
        repriced.setPriceWithTax(115);
        EXPECT_NEAR(repriced.tax, 115 - 115 / (1 + c.taxPerc / 100), 1e-9);
        EXPECT_EQ(line.item, QStringLiteral("svc-1"));
        EXPECT_EQ(line.category, QStringLiteral("cat-services"));
        EXPECT_EQ(line.name, QStringLiteral("تركيب"));
        EXPECT_EQ(line.nameEn, QStringLiteral("Fitting"));
        EXPECT_TRUE(line.unit.isEmpty());
        EXPECT_TRUE(line.unitName.isEmpty());
        EXPECT_EQ(line.discount, 0);
        EXPECT_TRUE(line.extras.isEmpty());
        EXPECT_FALSE(line.id.has_value());
        EXPECT_FALSE(line.itemUnit.has_value());
        // The dialog object still exists right after the click, in its closing state, while the
        // host already counts as closed. No wait is needed before the next case opens.
        EXPECT_TRUE(dialog->isClosing());
        EXPECT_FALSE(modals.isOpen());
    }
}

// Refusal must hold on both ways to add, the button and Return in the price field, and must leave
// the dialog open.
TEST_F(AddServiceDialogTest, NothingIsAddedWithoutAPriceOrAName)
{
    struct Case {
        const char* what;
        QString typed;
        bool keypad;
        const char* word;  // under the price field
    };
    // The first three give no price but no fault word either, since nothing in them is wrong yet.
    // On the keypad the 4 of 0.004 is refused, which leaves zero and the word. From the keyboard
    // 12.345 stays in the field whole and blocks adding, whereas the same keys on the keypad leave
    // 12.34, which can be added.
    const std::vector<Case> cases = {
        {"empty", QString(), false, ""},
        {"zero", QStringLiteral("0"), false, ""},
        {"a lone point on the keypad", QStringLiteral("."), true, ""},
        {"zero cents", QStringLiteral("0.004"), true, "At most 2 decimals"},
        {"a third decimal typed", QStringLiteral("12.345"), false, "At most 2 decimals"},
        {"a comma", QStringLiteral("1,5"), false, "Use . for decimals"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AddServiceDialog* dialog = open(serviceOf(QStringLiteral("تركيب"), QStringLiteral("Fitting"), 15));
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->priceField()->hasFocus(); }, 1000));
        if (c.keypad)
            keyIn(dialog, c.typed);
        else
            QTest::keyClicks(dialog->priceField(), c.typed);
        EXPECT_FALSE(dialog->addButton()->isEnabled());
        EXPECT_EQ(dialog->priceFault(), QString::fromLatin1(c.word));
        QTest::keyClick(dialog->priceField(), Qt::Key_Return);
        EXPECT_TRUE(added.empty());
        EXPECT_TRUE(modals.isOpen());
        // Closes the dialog so that the next case starts on an empty host; cancelling must not
        // call back.
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        EXPECT_FALSE(modals.isOpen());
        EXPECT_TRUE(added.empty());
    }

    // A service with a blank Arabic name can never be added.
    AddServiceDialog* blank = open(serviceOf(QStringLiteral(" "), QStringLiteral("Blank"), 0));
    // The price is valid here, so the blank name alone keeps the button disabled; the English name
    // does not make up for it.
    QTest::keyClicks(blank->priceField(), QStringLiteral("10"));
    EXPECT_FALSE(blank->addButton()->isEnabled());
    QTest::mouseClick(blank->closeButton(), Qt::LeftButton);
    EXPECT_TRUE(added.empty());
}

// Here the service's own name is not used: the dialog opens on an empty name field, and the typed
// name goes on the line.
TEST_F(AddServiceDialogTest, TheCustomizableServiceTakesTheTypedName)
{
    // The names are what sets this service apart from the ones in the other tests, which are not
    // customizable; id, type and category are the same.
    AddServiceDialog* dialog = open(serviceOf(QStringLiteral("إختياري"), QStringLiteral("Optional"), 15));
    ASSERT_TRUE(dialog->isCustomizable());
    ASSERT_NE(dialog->nameField(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->nameField()->hasFocus(); }, 1000));
    EXPECT_TRUE(dialog->nameField()->text().isEmpty());
    // The keypad belongs to the price field, so it stays away while the name has the focus and
    // comes with the move to the price.
    EXPECT_FALSE(dialog->isKeypadShown());

    QTest::keyClicks(dialog->nameField(), QStringLiteral("   "));
    QTest::keyClick(dialog->nameField(), Qt::Key_Return);  // on to the price
    EXPECT_TRUE(dialog->priceField()->hasFocus());
    EXPECT_TRUE(dialog->isKeypadShown());
    QTest::keyClicks(dialog->priceField(), QStringLiteral("23"));
    EXPECT_FALSE(dialog->addButton()->isEnabled());  // a blank name

    dialog->nameField()->setFocus();
    // Follows the three spaces still in the field. The blanks at both ends are dropped when the
    // line is built, the one between the words stays.
    QTest::keyClicks(dialog->nameField(), QStringLiteral(" Gift wrap "));
    EXPECT_TRUE(dialog->addButton()->isEnabled());
    dialog->priceField()->setFocus();
    // Return in the price field adds once both name and price are valid.
    QTest::keyClick(dialog->priceField(), Qt::Key_Return);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].name, QStringLiteral("Gift wrap"));
    // The one typed name fills both languages, so Optional does not remain as the English name.
    EXPECT_EQ(added[0].nameEn, QStringLiteral("Gift wrap"));
    // The two parts add up to the typed price: 20 and 3 of tax at 15 %.
    EXPECT_NEAR(added[0].price + added[0].tax, 23, 1e-9);
}

// The steps build on one another in a single dialog: the quantity left at 0.5 and the price keyed
// as 30 are what the line at the end is checked against.
TEST_F(AddServiceDialogTest, QuantityStepsTypingAndTheKeypadKeys)
{
    AddServiceDialog* dialog = open(serviceOf(QStringLiteral("تركيب"), QStringLiteral("Fitting"), 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isKeypadShown(); }, 1000));

    // Quantity: 1 cannot go down; typed 1.5 goes down to 0.5; 0 or nothing keeps the last.
    EXPECT_FALSE(dialog->decreaseButton()->isEnabled());
    // Takes the focus from the price field, which starts the keypad's linger time. The steps from
    // here to the next isKeypadShown() check must take less than kKeypadLingerMs.
    dialog->quantityField()->setFocus();
    QTest::mouseClick(dialog->increaseButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->quantityField()->text(), QStringLiteral("2.0"));
    dialog->quantityField()->selectAll();
    QTest::keyClicks(dialog->quantityField(), QStringLiteral("1.5"));
    EXPECT_EQ(dialog->quantity(), 1.5);
    // A step takes off 1 as long as something above 0 is left: 1.5 becomes 0.5, while from 1 it
    // would reach 0.
    QTest::mouseClick(dialog->decreaseButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->quantity(), 0.5);
    EXPECT_EQ(dialog->quantityField()->text(), QStringLiteral("0.5"));
    dialog->quantityField()->selectAll();
    QTest::keyClicks(dialog->quantityField(), QStringLiteral("0"));
    EXPECT_EQ(dialog->quantity(), 0.5);
    // Removes the 0 and leaves the field empty; quantity() and the summary go on giving the last
    // accepted 0.5.
    QTest::keyClick(dialog->quantityField(), Qt::Key_Backspace);
    EXPECT_EQ(dialog->quantity(), 0.5);
    EXPECT_EQ(dialog->summary().quantity, QStringLiteral("0.5"));

    // The keypad after the quantity field took the focus: it stays a while, then goes.
    EXPECT_TRUE(dialog->isKeypadShown());
    // The extra second is slack over the linger time for a slow machine.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isKeypadShown(); }, AddServiceDialog::kKeypadLingerMs + 1000));

    // Keys: a second point is ignored, backspace takes one, clear empties; the focus
    // goes back to the price field with the first key.
    dialog->priceField()->setFocus();
    // Checked without waiting: the keypad counts as shown as soon as the price field has the
    // focus.
    ASSERT_TRUE(dialog->isKeypadShown());
    keyIn(dialog, QStringLiteral("7.5."));
    EXPECT_EQ(dialog->priceField()->text(), QStringLiteral("7.5"));
    QTest::mouseClick(dialog->keypad()->key(QStringLiteral("backspace")), Qt::LeftButton);
    EXPECT_EQ(dialog->priceField()->text(), QStringLiteral("7."));
    QTest::mouseClick(dialog->keypad()->key(QStringLiteral("clear")), Qt::LeftButton);
    EXPECT_TRUE(dialog->priceField()->text().isEmpty());
    keyIn(dialog, QStringLiteral("30"));
    EXPECT_TRUE(dialog->priceField()->hasFocus());
    // Enter on the keypad puts the pad away at once and adds nothing.
    QTest::mouseClick(dialog->keypad()->key(QStringLiteral("enter")), Qt::LeftButton);
    EXPECT_FALSE(dialog->isKeypadShown());
    EXPECT_FALSE(dialog->priceField()->hasFocus());
    EXPECT_TRUE(added.empty());

    // The price outlives the keypad and the loss of focus, and the quantity is the last accepted
    // 0.5 although its field was emptied above.
    QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_DOUBLE_EQ(added[0].price, 30);
    EXPECT_DOUBLE_EQ(added[0].tax, 0);
    EXPECT_DOUBLE_EQ(added[0].qty, 0.5);
}

// The price typed is taken as written, never rounded: a text the field refuses adds
// nothing and says why, as does a quantity the field refuses.
TEST_F(AddServiceDialogTest, ThePriceAndQuantityAreTakenAsTypedOrRefused)
{
    struct Case {
        QString price;
        QString quantity;  // typed over "1"; empty: left as it opened
        // The line's expected price, or none when adding must be refused. The services here have
        // no tax, so the price equals the typed number.
        std::optional<double> added;
        const char* priceWord;
        const char* quantityWord;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("7"), {}, 7.0, "", ""},
        {QStringLiteral("7."), {}, 7.0, "", ""},
        {QStringLiteral(".5"), {}, 0.5, "", ""},
        {QStringLiteral("١٢٫٥"), {}, 12.5, "", ""},
        {QStringLiteral("12.345"), {}, {}, "At most 2 decimals", ""},
        {QStringLiteral("1a"), {}, {}, "Digits only", ""},
        {QStringLiteral("inf"), {}, {}, "Digits only", ""},
        {QStringLiteral("10"), QStringLiteral("1000000000000000"), {}, "", "At most 1,000,000"},
        {QStringLiteral("10"), QStringLiteral("-2"), {}, "", "No negative numbers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price.toStdString() + " x " + c.quantity.toStdString());
        added.clear();
        AddServiceDialog* dialog = open(serviceOf(QStringLiteral("تركيب"), QStringLiteral("Fitting"), 0));
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->priceField()->hasFocus(); }, 1000));
        typeText(dialog->priceField(), c.price);
        if (!c.quantity.isEmpty()) {
            // Selects the opening text so that the typed one replaces it; otherwise the digits
            // would join the 1.
            dialog->quantityField()->selectAll();
            typeText(dialog->quantityField(), c.quantity);
            EXPECT_EQ(dialog->quantityField()->text(), c.quantity);
        }
        // A refused text stays exactly as typed, so the cashier can see and correct it.
        EXPECT_EQ(dialog->priceField()->text(), c.price);
        EXPECT_EQ(dialog->priceFault(), QString::fromLatin1(c.priceWord));
        EXPECT_EQ(dialog->quantityFault(), QString::fromLatin1(c.quantityWord));
        EXPECT_EQ(dialog->addButton()->isEnabled(), c.added.has_value());
        // In the refused cases the button is disabled, and the click must have no effect.
        QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
        if (!c.added) {
            EXPECT_TRUE(added.empty());
            // A refused dialog is still open and has to be closed by hand; an accepted one closes
            // itself.
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
            continue;
        }
        ASSERT_EQ(added.size(), 1u);
        EXPECT_DOUBLE_EQ(added[0].price, *c.added);
    }
}

TEST_F(AddServiceDialogTest, ScreenshotsInBothLanguages)
{
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        const bool arabic = qstrcmp(code, "ar") == 0;
        // The language and the window's direction are set separately, and both before the dialog
        // opens. TearDown resets the language; the direction goes with the window.
        ActiveLanguage::set(arabic ? UiLanguage::Arabic : UiLanguage::English);
        root.setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        root.resize(kScreen);
        AddServiceDialog* dialog = open(serviceOf(QStringLiteral("تركيب"), QStringLiteral("Fitting"), 15));
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->priceField()->hasFocus(); }, 1000));
        QTest::keyClicks(dialog->priceField(), QStringLiteral("115"));
        QTest::mouseClick(dialog->increaseButton(), Qt::LeftButton);
        // Brings the focus back to the price field so that the keypad is in the picture, and the
        // wait lets its slide finish. With 115 twice at 15 % the summary shows its tax rows too.
        dialog->priceField()->setFocus();
        QTest::qWait(AddServiceDialog::kKeypadSlideMs + 100);
        EXPECT_TRUE(saveScreenshot(*dialog, QStringLiteral("add-service"), QString::fromLatin1(code)));
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);

        AddServiceDialog* optional = open(serviceOf(QStringLiteral("إختياري"), QStringLiteral("Optional"), 15));
        // Waits out the opening animation. This picture shows the name field, with the keypad
        // still hidden.
        QTest::qWait(AddServiceDialog::kOpenMs + 100);
        EXPECT_TRUE(saveScreenshot(*optional, QStringLiteral("add-service-custom"), QString::fromLatin1(code)));
        QTest::mouseClick(optional->cancelButton(), Qt::LeftButton);
    }
}

}  // namespace
}  // namespace korval::test

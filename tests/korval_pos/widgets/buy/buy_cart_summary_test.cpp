// The buy cart summary driven by keys and mice as the buyer drives it, with the screen's
// part played by a cart that takes back what the summary reports: the figures of the
// cart, the discount box, and the supplier picker over the shop's real suppliers.
#include "../../screens/buy/buy_shop_fixture.h"

#include "korval_pos/widgets/buy/buy_cart_summary.h"
#include "korval_pos/widgets/fields/dynamic_searchable_dropdown.h"
#include "korval_pos/widgets/theme.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace korval::test {
namespace {

// Drives a live BuyCartSummary over a cart of one line, 100.00 net and 15.00 tax. The fixture
// plays the screen: its callbacks record what the summary reports, write it into m_cart and call
// show(), which hands the cart and suppliers back through setCart. The figures checked after an
// edit are therefore the result of the whole round trip. A test that changes m_cart itself must
// call show() before it reads the summary. The lists discounts and picks keep the reports in
// order, so their sizes tell how often the summary has spoken.
class BuyCartSummaryTest : public BuyShopFixture {
protected:
    void SetUp() override
    {
        BuyShopFixture::SetUp();
        startServices();
        m_suppliers = {supplierNajd, supplierGulf};
        m_cart = cartOf({{"tea-piece", 1}});  // 100.00 and 15.00 tax
        m_summary = std::make_unique<BuyCartSummary>(app());
        // show() calls setCart while the summary is still inside its own callback, so the widget
        // has to bear being refreshed at that point.
        m_summary->onDiscountChanged = [this](const QString& text) {
            discounts << text;
            m_cart.discountText = text;
            show();
        };
        // An empty optional means the supplier was cleared. It is recorded as an entry of its own,
        // which tells a cleared picker from one that reported nothing.
        m_summary->onSupplierChanged = [this](std::optional<Account> supplier) {
            picks.push_back(supplier);
            m_cart.supplier = supplier;
            show();
        };
        m_summary->resize(683, 260);
        // This is the fixture's show(), which fills the summary from the cart; the call on
        // m_summary below is the one that opens the window.
        show();
        m_summary->show();
        m_summary->activateWindow();
        // The tests check focus and type keys, and Qt gives keyboard focus only within the active
        // window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_summary.get()));
    }
    void TearDown() override
    {
        // The summary was built on app(), so it is destroyed before the base fixture is taken
        // down.
        m_summary.reset();
        BuyShopFixture::TearDown();
    }
    void show() { m_summary->setCart(m_cart, m_suppliers); }
    BuyCartSummary& summary() { return *m_summary; }
    QLineEdit* discount() { return m_summary->discountField(); }
    // Replaces the text as a user would: select all, delete, type. The Backspace is a step of its
    // own so that empty keys still clear the box. The edit is left unfinished, so the caller sends
    // Tab or Return when a report is wanted.
    void typeDiscount(const QString& keys)
    {
        discount()->setFocus();
        discount()->selectAll();
        QTest::keyClick(discount(), Qt::Key_Backspace);
        QTest::keyClicks(discount(), keys);
    }
    // Looks for the theme's error colour in the box's own style sheet, so it sees a colour set
    // there and not one inherited from a parent.
    bool discountIsRed() { return discount()->styleSheet().contains(theme::css(theme::kError)); }
    // Looked up afresh on each call, because the picker is replaced when the chosen supplier
    // changes and a kept pointer would then be stale.
    QLineEdit* pickerField() { return summary().supplierPicker()->field(); }
    // Types without clearing first, so it suits an empty picker, as both callers have.
    void typeIntoPicker(const QString& text)
    {
        pickerField()->setFocus();
        QTest::keyClicks(pickerField(), text);
        // The list is searched only after a delay; the extra 150 ms leave room for the results to
        // appear.
        QTest::qWait(DynamicSearchableDropdown::kSearchDelayMs + 150);
    }

    BuyCart m_cart;
    std::vector<Account> m_suppliers;
    std::unique_ptr<BuyCartSummary> m_summary;
    QStringList discounts;
    std::vector<std::optional<Account>> picks;
};

TEST_F(BuyCartSummaryTest, FiguresComeFromTheCartAndTheDiscountLooksRedOnlyWhenPresent)
{
    struct Case {
        const char* discount;
        const char* tax;
        const char* total;
        bool red;
    };
    // The discount comes off the net before the 15 % tax: 100 − 10 = 90, tax 13.50, total 103.50.
    // It is not capped at the net: 100 − 1,250 = −1,150 gives tax −172.50 and total −1,322.50. The
    // net figure itself stays at 100.00, and a discount of zero counts as none for the colour.
    const Case cases[] = {
        {"0.00", "15.00", "115.00", false},
        {"", "15.00", "115.00", false},
        {"10.00", "13.50", "103.50", true},
        {"1,250.00", "-172.50", "-1,322.50", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.discount);
        m_cart.discountText = QString::fromUtf8(c.discount);
        show();
        EXPECT_EQ(summary().netText(), QStringLiteral("100.00"));
        EXPECT_EQ(summary().taxText(), QString::fromUtf8(c.tax));
        EXPECT_EQ(summary().totalText(), QString::fromUtf8(c.total));
        // The box shows the cart's text unchanged, so an empty text stays empty and is not turned
        // into 0.00.
        EXPECT_EQ(discount()->text(), QString::fromUtf8(c.discount));
        EXPECT_EQ(discountIsRed(), c.red);
    }
    EXPECT_EQ(discount()->placeholderText(), QStringLiteral("٠٫٠٠"));
}

TEST_F(BuyCartSummaryTest, TheDiscountIsTypedAsMoneyAndHandedBackOnceWhenFinished)
{
    typeDiscount(QStringLiteral("10"));
    EXPECT_EQ(discount()->text(), QStringLiteral("10"));
    EXPECT_TRUE(discountIsRed());
    // A sign is said under the box and stays as typed until it is taken away.
    QTest::keyClicks(discount(), QStringLiteral("-"));
    EXPECT_EQ(discount()->text(), QStringLiteral("10-"));
    EXPECT_EQ(summary().discountFault(), QStringLiteral("Digits only"));
    // Takes the trailing sign away, then Home puts the cursor before the 1 so that the next sign
    // leads. The place decides the message: after the digits a minus is a stray character, in
    // front it makes a negative number.
    QTest::keyClick(discount(), Qt::Key_Backspace);
    QTest::keyClick(discount(), Qt::Key_Home);
    QTest::keyClicks(discount(), QStringLiteral("-"));
    EXPECT_EQ(discount()->text(), QStringLiteral("-10"));
    EXPECT_EQ(summary().discountFault(), QStringLiteral("No negative numbers"));
    QTest::keyClick(discount(), Qt::Key_Backspace);
    EXPECT_EQ(summary().discountFault(), QString());
    EXPECT_TRUE(discounts.isEmpty());  // the totals wait for the end of typing
    EXPECT_EQ(summary().totalText(), QStringLiteral("115.00"));

    QTest::keyClick(discount(), Qt::Key_Tab);  // leaving the box
    EXPECT_FALSE(discount()->hasFocus());
    // The typed "10" is reported with two decimals, and that form is what the cart stores and the
    // box gets back.
    EXPECT_EQ(discounts, QStringList{QStringLiteral("10.00")});
    EXPECT_EQ(summary().taxText(), QStringLiteral("13.50"));
    EXPECT_EQ(summary().totalText(), QStringLiteral("103.50"));

    typeDiscount(QStringLiteral("5"));
    QTest::keyClick(discount(), Qt::Key_Return);  // Enter leaves the box too, reporting once
    EXPECT_FALSE(discount()->hasFocus());
    EXPECT_EQ(discounts, (QStringList{QStringLiteral("10.00"), QStringLiteral("5.00")}));
    // 100 − 5 = 95, tax 14.25, total 109.25: the new discount replaces the 10.00 and is not added
    // to it.
    EXPECT_EQ(summary().totalText(), QStringLiteral("109.25"));

    // A text the box refuses is never handed back: "1,5" is not fifteen.
    typeDiscount(QStringLiteral("1,5"));
    QTest::keyClick(discount(), Qt::Key_Return);
    EXPECT_EQ(discount()->text(), QStringLiteral("1,5"));
    EXPECT_EQ(summary().discountFault(), QStringLiteral("Use . for decimals"));
    EXPECT_EQ(discounts.size(), 2);

    // Removing every digit leaves the box empty: no discount.
    typeDiscount(QString());
    EXPECT_TRUE(discount()->text().isEmpty());
    EXPECT_FALSE(discountIsRed());
}

TEST_F(BuyCartSummaryTest, SuppliersMatchTheTextExactlyAsTyped)
{
    // Puts "0555" into both suppliers, inside 300555 for Najd and in the phone for Gulf. One digit
    // more, "05551", leaves only Gulf.
    m_suppliers[0].taxNo = QStringLiteral("300555");
    struct Case {
        const char* query;
        QList<int> found;  // 0 Najd, 1 Gulf
    };
    // A match may lie in the middle of a field, letter case counts ("gulf" finds nothing), and an
    // empty query keeps the full list. The results are positions in the list passed in, in its
    // order.
    const Case cases[] = {
        {"0555", {0, 1}},  // Najd's tax number, Gulf's phone
        {"05551", {1}},
        {"Gulf", {1}},
        {"gulf", {}},
        {"2110", {0, 1}},
        {"", {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(BuyCartSummary::matchSuppliers(m_suppliers, QString::fromLatin1(c.query)), c.found);
    }
}

TEST_F(BuyCartSummaryTest, APickedSupplierIsReportedAndTheClearedPickerReportsNone)
{
    EXPECT_TRUE(pickerField()->text().isEmpty());
    EXPECT_EQ(pickerField()->placeholderText(), QStringLiteral("Suppliers"));
    // The picker's object name carries the id of the chosen supplier, or "none", so the name also
    // shows whose picker is on screen.
    EXPECT_EQ(summary().supplierPicker()->objectName(), QStringLiteral("supplier-dd-none"));

    typeIntoPicker(QStringLiteral("0555"));
    // Gulf alone this time: m_suppliers is filled again for each test, so Najd does not have the
    // tax number given in the matching test.
    ASSERT_EQ(summary().supplierPicker()->shownTexts(), QStringList{QStringLiteral("Gulf Foods")});
    QTest::keyClick(pickerField(), Qt::Key_Down);
    QTest::keyClick(pickerField(), Qt::Key_Return);
    QTest::qWait(50);
    ASSERT_EQ(picks.size(), 1u);
    // Stops here if the report is empty, since the next line reads the supplier's id.
    ASSERT_TRUE(picks[0]);
    EXPECT_EQ(picks[0]->id, supplierGulf.id);
    EXPECT_EQ(summary().supplierPicker()->objectName(), QStringLiteral("supplier-dd-sup-gulf"));
    EXPECT_EQ(pickerField()->text(), QStringLiteral("Gulf Foods"));

    QTest::mouseClick(summary().supplierPicker()->clearButton(), Qt::LeftButton);
    QTest::qWait(50);
    ASSERT_EQ(picks.size(), 2u);
    // The second entry exists but holds no supplier: the clearing was reported, not passed over.
    EXPECT_FALSE(picks[1]);
    EXPECT_EQ(summary().supplierPicker()->objectName(), QStringLiteral("supplier-dd-none"));
    EXPECT_TRUE(pickerField()->text().isEmpty());
}

TEST_F(BuyCartSummaryTest, ThePickerIsMadeAfreshOnlyWhenTheChosenSupplierChanges)
{
    typeIntoPicker(QStringLiteral("Naj"));
    ASSERT_TRUE(summary().supplierPicker()->isOpen());
    // Kept only to compare with the later picker. Once another supplier is chosen this pointer
    // must not be used to reach the widget.
    DynamicSearchableDropdown* typedInto = summary().supplierPicker();

    // Figures change, the supplier does not: what is typed stays.
    m_cart.setQuantity(0, 3);
    show();
    EXPECT_EQ(summary().supplierPicker(), typedInto);
    EXPECT_EQ(pickerField()->text(), QStringLiteral("Naj"));

    // Another supplier chosen elsewhere (an order loaded): typing and list are dropped.
    m_cart.supplier = supplierGulf;
    show();
    EXPECT_NE(summary().supplierPicker(), typedInto);
    EXPECT_FALSE(summary().supplierPicker()->isOpen());
    EXPECT_EQ(pickerField()->text(), QStringLiteral("Gulf Foods"));

    // One just added through "Add", before the list is read again, shows its name.
    bool asked = false;
    summary().onAddSupplier = [&] { asked = true; };
    QTest::mouseClick(summary().addSupplierButton(), Qt::LeftButton);
    EXPECT_TRUE(asked);
    EXPECT_EQ(summary().addSupplierButton()->toolTip(), QStringLiteral("Add Supplier"));
    // This supplier is never put into m_suppliers, so its name can come only from the cart. A
    // picker that looked the id up in the list would find nothing to show.
    Account added = supplierNajd;
    added.id = QStringLiteral("sup-new");
    added.name = QStringLiteral("Red Sea Traders");
    m_cart.supplier = added;
    show();
    EXPECT_EQ(pickerField()->text(), QStringLiteral("Red Sea Traders"));
}

}  // namespace
}  // namespace korval::test

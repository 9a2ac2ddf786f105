// Pictures of the buy cart's table (three lines, one with an expiry badge) and of its
// summary (a supplier and a discount), in both languages, at the width the cart column
// has beside the product pane on a 1366 × 768 screen.
#include "../../screens/buy/buy_shop_fixture.h"
#include "../../screens/screenshot_support.h"

#include "korval_pos/widgets/buy/buy_cart_summary.h"
#include "korval_pos/widgets/buy/buy_cart_table.h"
#include "korval_pos/widgets/fields/dynamic_searchable_dropdown.h"
#include "korval_shared/l10n/active_language.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace korval::test {
namespace {

// Renders the buy cart's table and summary once in English and once in Arabic and saves a picture
// of each under the language code. Each pass builds a fresh cart and fresh widgets after the
// language is set, so nothing carries over from the pass before. A few figures are checked beside
// the pictures, so a blank widget does not pass merely because a file was written.
class BuyCartScreenshotTest : public BuyShopFixture {
protected:
    void TearDown() override
    {
        // The language is set through a static call and outlives the fixture. Without this the
        // last pass would leave Arabic set for the next test, and TearDown also runs when an
        // ASSERT ends the body early.
        ActiveLanguage::set(UiLanguage::NoView);
        BuyShopFixture::TearDown();
    }
};

TEST_F(BuyCartScreenshotTest, TableAndSummaryInBothLanguages)
{
    startServices();
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        const bool arabic = QString::fromLatin1(code) == QLatin1String("ar");
        ActiveLanguage::set(arabic ? UiLanguage::Arabic : UiLanguage::English);
        BuyCart cart = cartOf({{"tea-box", 2}, {"coffee-cup", 1.5}, {"yogurt-cup", 12}});
        // cartOf puts the last id listed on top, so index 0 is the yogurt, the line whose expiry
        // cell takes a date.
        cart.items[0].expiryDate = DateTime::fromQDateTime(QDateTime(QDate(2027, 1, 15), QTime(9, 0)));
        cart.supplier = supplierGulf;
        cart.discountText = QStringLiteral("25.00");

        BuyCartTable table;
        table.setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        table.resize(kScreen.width() / 2, 300);
        table.setCart(cart);
        table.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
        EXPECT_EQ(table.rowCount(), 3);
        EXPECT_TRUE(saveScreenshot(table, QStringLiteral("buy-cart-table"), QString::fromLatin1(code)));

        BuyCartSummary summary(app());
        summary.setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        summary.resize(kScreen.width() / 2, 230);
        summary.setCart(cart, {supplierNajd, supplierGulf});
        summary.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&summary));
        // Lets the event loop run once the window is exposed, so queued work is done before the
        // text is read and the picture taken.
        QTest::qWait(50);
        EXPECT_EQ(summary.supplierPicker()->field()->text(), QStringLiteral("Gulf Foods"));
        EXPECT_TRUE(saveScreenshot(summary, QStringLiteral("buy-cart-summary"), QString::fromLatin1(code)));
    }
}

}  // namespace
}  // namespace korval::test

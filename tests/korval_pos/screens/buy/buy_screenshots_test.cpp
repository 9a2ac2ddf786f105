// Pictures of the buy screen at 1366 × 768 in both languages, with and without the
// product pane: three lines, a supplier and a discount, everything a buyer needs in view.
#include "buy_screen_fixture.h"

#include "korval_pos/providers/app_provider.h"
#include "korval_pos/widgets/buy/buy_action_bar.h"
#include "korval_pos/widgets/buy/buy_cart_pane.h"
#include "korval_pos/widgets/buy/buy_cart_summary.h"
#include "korval_pos/widgets/buy/buy_cart_table.h"
#include "korval_pos/widgets/sell/action_buttons_bar.h"
#include "korval_pos/widgets/sell/product_pane.h"

namespace korval::test {
namespace {

class BuyScreenshotsTest : public BuyScreenFixture {
protected:
    // The widget's rectangle is mapped to window coordinates and has to lie wholly inside the
    // window, so a widget pushed even one pixel over an edge fails. A widget that is covered by
    // another still passes, since isVisible() does not look at overlap.
    bool inPicture(QWidget* widget)
    {
        const QRect shown(widget->mapTo(&window(), QPoint(0, 0)), widget->size());
        return widget->isVisible() && window().rect().contains(shown);
    }
};

TEST_F(BuyScreenshotsTest, ThreeLinesASupplierAndADiscountInBothLanguages)
{
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        for (const bool categorized : {false, true}) {
            settings().setString(QStringLiteral("locale"), QString::fromLatin1(code));
            // The locale is written and the last pass's window dropped before openBuy, so no
            // window built under the other language is reused.
            m_window.reset();
            ASSERT_NE(openBuy(fullBuyer), nullptr);
            app().setIsBuyCategorized(categorized);
            // Four scans make three lines: the first barcode comes twice, and the repeat has to
            // join its existing line for the size check below to hold. The last barcode is the
            // yogurt cup's.
            for (const char* barcode : {"6281000000011", "6281000000011", "6281000000012", "6281000000099"})
                scan(QString::fromLatin1(barcode));
            pickSupplier(QStringLiteral("Gulf"));
            typeDiscount(QStringLiteral("50"));
            QTest::qWait(400);
            ASSERT_EQ(screen().cart().items.size(), 3u);
            EXPECT_TRUE(inPicture(screen().actionBar()));
            EXPECT_TRUE(inPicture(screen().cartPane()->summary()));
            EXPECT_TRUE(inPicture(screen().cartPane()->table()));
            // Three lines at 56 pixels need 168. Lying inside the window is not enough, as a
            // squashed table would too.
            EXPECT_GE(screen().cartPane()->table()->height(), 3 * 56);
            for (const QString& type : BuyActionBar::paymentTypes())
                EXPECT_TRUE(inPicture(screen().actionBar()->paymentButton(type)));
            if (categorized) {
                EXPECT_TRUE(inPicture(screen().productPane()));
            }
            const QString name = categorized ? QStringLiteral("buy-categorized") : QStringLiteral("buy-plain");
            EXPECT_TRUE(saveScreenshot(window(), name, QString::fromLatin1(code)));
        }
    }
}

}  // namespace
}  // namespace korval::test

// Pictures of the cart summary with a customer, a cart discount and a fee, in both
// languages, at the width the cart column has on a 1366 × 768 screen.
#include "../../providers/sell_shop_fixture.h"
#include "../../screens/screenshot_support.h"

#include "korval_pos/main_window.h"
#include "korval_pos/services/helpers/accounting/account_helper.h"
#include "korval_pos/services/helpers/sales/fee_definition_helper.h"
#include "korval_pos/widgets/fields/dynamic_searchable_dropdown.h"
#include "korval_pos/widgets/sell/cart_summary.h"
#include "korval_pos/widgets/shell/modal_host.h"

#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace korval::test {
namespace {

// Builds a cart summary over a freshly started shop window, once in English and once in Arabic,
// and saves a picture of each. Each pass stores the locale, starts the window, signs in a user who
// may edit sales, and fills a new tab through the tab provider, not by typing. The figures are
// compared with worked sums beside the picture, so an image of a wrong total does not pass
// unnoticed.
class CartSummaryScreenshotTest : public SellShopFixture {};

TEST_F(CartSummaryScreenshotTest, CustomerDiscountAndFeeInBothLanguages)
{
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        settings().setString(QStringLiteral("locale"), QString::fromLatin1(code));
        // The locale is stored before the window starts, so the start already finds the language
        // of this pass.
        startWindow();
        app().setUser(User{.id = QStringLiteral("u-edit"), .name = QStringLiteral("Rana"),
                           .roles = {QStringLiteral("sell"), QStringLiteral("sellEdit")}});
        tabs().createTab();
        tabs().updateActiveTabItems({line(QStringLiteral("tea-piece"), 2), line(QStringLiteral("coffee-cup"), 1),
                                     line(QStringLiteral("tea-box"), 1)});
        tabs().updateActiveTabCustomer(customerHuda);
        tabs().updateActiveTabDiscount(QStringLiteral("10.00"));
        tabs().applyFeeToActiveTab(serviceFee);

        CartSummary summary(app(),
            CartSummary::Stores{.ledger = service().ledger(), .accounts = *service().accountHelper, .fees = *service().feeDefinitionHelper},
            tabs(), window().modals());
        // The summary is shown as a window of its own, not inside the main window's layout, so its
        // direction is set by hand.
        summary.setLayoutDirection(QString::fromLatin1(code) == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
        summary.resize(kScreen.width() / 2, 330);
        summary.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&summary));
        // As the cashier sees it between scans: nothing typed into, no list open.
        QTest::keyClick(summary.customerPicker()->field(), Qt::Key_Escape);
        summary.customerPicker()->field()->clearFocus();
        QTest::qWait(250);
        EXPECT_FALSE(summary.customerPicker()->isOpen());
        EXPECT_EQ(summary.discountField()->text(), QStringLiteral("10.00"));
        // The lines come to 184.00 with tax, which is 160.00 net. The fee is 16.00 plus 2.40 tax,
        // and the 10.00 discount does not shrink its base.
        EXPECT_EQ(summary.feeAmounts(), QStringList{QStringLiteral("18.40")});  // 10 % of 160 with its tax
        EXPECT_EQ(summary.totalDueText(), QStringLiteral("192.40"));           // 174.00 + 18.40
        EXPECT_TRUE(saveScreenshot(summary, QStringLiteral("cart-summary"), QString::fromLatin1(code)));
        m_window.reset();
    }
}

}  // namespace
}  // namespace korval::test

// Pictures of the sell screen at 1366 × 768 in both languages: plain and categorized
// with lines (the categorized one with a customer and a fee), and the shortcut legend.
#include "sell_fixture.h"

#include "../screenshot_support.h"
#include "../../services/service_fixture.h"
#include "korval_pos/services/helpers/accounting/account_helper.h"
#include "korval_pos/services/helpers/sales/fee_definition_helper.h"
#include "korval_pos/widgets/sell/action_buttons_bar.h"
#include "korval_pos/widgets/sell/cart_table.h"
#include "korval_pos/widgets/shell/modal_host.h"

#include <QTest>

#include <QApplication>

namespace korval::test {
namespace {

class SellScreenshotsTest : public SellScreenFixture {
protected:
    bool inPicture(QWidget* widget)
    {
        const QRect shown(widget->mapTo(&window(), QPoint(0, 0)), widget->size());
        return widget->isVisible() && window().rect().contains(shown);
    }
};

TEST_F(SellScreenshotsTest, PlainCategorizedAndLegendInBothLanguages)
{
    std::optional<Account> customer;
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        for (const bool categorized : {false, true}) {
            settings().setString(QStringLiteral("locale"), QString::fromLatin1(code));
            m_window.reset();
            openSell(cashier);
            app().setIsCategorized(categorized);
            window().resize(kScreen);
            for (const char* barcode : {"1001", "1001", "1012", "2001", "2000123004569"}) scan(QString::fromLatin1(barcode));
            service().device->globalDiscountPerc = 5;
            scan(QStringLiteral("2012345001005"));  // olives, with the shop's discount
            if (categorized) {
                if (!customer) {
                    Account a = sampleAccount(QStringLiteral("cust-salma"), QStringLiteral("12501"),
                                              QStringLiteral("debtor"), QStringLiteral("125"));
                    a.name = QStringLiteral("سلمى Salma");
                    customer = service().accountHelper->createAccount(a);
                    ASSERT_TRUE(customer);
                }
                tabs().updateActiveTabCustomer(customer);
                tabs().applyFeeToActiveTab(*service().feeDefinitionHelper->findFee(QStringLiteral("fee-service")));
            }
            QTest::qWait(50);
            ASSERT_EQ(lines().size(), 5u);
            EXPECT_TRUE(inPicture(screen().actionBar()));
            EXPECT_TRUE(inPicture(screen().cartSummarySlot()));
            EXPECT_TRUE(inPicture(screen().cartTable()));
            EXPECT_GE(screen().cartTable()->height(), 200);
            if (categorized) EXPECT_TRUE(inPicture(screen().productPaneSlot()));
            const QString name = categorized ? QStringLiteral("sell-categorized") : QStringLiteral("sell-plain");
            EXPECT_TRUE(saveScreenshot(window(), name, QString::fromLatin1(code)));
            if (!categorized) {
                QTest::keyClick(window().windowHandle(), '?', Qt::ShiftModifier);
                ASSERT_TRUE(window().modals().isOpen());
                QTest::qWait(350);
                EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("sell-legend"), QString::fromLatin1(code)));
                QTest::keyClick(window().windowHandle(), Qt::Key_Escape);
            }
            service().device->globalDiscountPerc = 0;
        }
    }
}

}  // namespace
}  // namespace korval::test

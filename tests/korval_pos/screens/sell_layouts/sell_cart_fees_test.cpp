// The plain sell screen at 1366 × 768 with a long cart and fees applied: the fees take
// one line of the summary whatever their number, so the cart keeps its lines in sight,
// the totals stay whole, and a fee still goes with a click.
#include "sell_fixture.h"

#include "../screenshot_support.h"
#include "korval_pos/services/helpers/sales/fee_definition_helper.h"
#include "korval_pos/widgets/list/list_table.h"
#include "korval_pos/widgets/list/list_table_view.h"
#include "korval_pos/widgets/sell/cart_summary.h"
#include "test_fixtures/shop_owner.h"

#include <QLabel>
#include <QScrollArea>
#include <QTableView>
#include <QToolButton>

namespace korval::test {
namespace {

class SellCartFeesTest : public SellScreenFixture {
protected:
    // Cart lines whose whole row lies inside the table's view.
    int wholeRowsInSight()
    {
        QTableView* view = screen().cartTable()->table()->view();
        const QRect shown = view->viewport()->rect();
        int rows = 0;
        for (int row = 0; row < view->model()->rowCount(); ++row)
            if (shown.contains(view->visualRect(view->model()->index(row, 0)))) ++rows;
        return rows;
    }
    // Shown whole: not cut by what holds it.
    static bool wholeOnScreen(QWidget* widget)
    {
        return widget->isVisible() && widget->visibleRegion().boundingRect() == widget->rect();
    }
};

TEST_F(SellCartFeesTest, FeesKeepTheCartInSightAndTheirRemoveButtonsWithinReach)
{
    const FeeDefinition serviceFee = *service().feeDefinitionHelper->findFee(QStringLiteral("fee-service"));
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        settings().setString(QStringLiteral("locale"), QString::fromLatin1(code));
        m_window.reset();
        openSell(cashier);
        app().setIsCategorized(false);
        window().resize(kScreen);
        scan(QStringLiteral("1001"));
        ASSERT_EQ(lines().size(), 1u);
        std::vector<SellItem> twelve(12, lines().front());
        for (std::size_t i = 0; i < twelve.size(); ++i) twelve[i].name += QStringLiteral(" %1").arg(i + 1);
        tabs().updateActiveTabItems(twelve);
        auto* summary = screen().cartSummarySlot()->findChild<CartSummary*>();
        ASSERT_NE(summary, nullptr);

        int withoutFees = -1;
        for (const int fees : {0, 1, 3}) {
            SCOPED_TRACE(fees);
            while (static_cast<int>(tabs().activeTab()->appliedFees().size()) < fees) tabs().applyFeeToActiveTab(serviceFee);
            QTest::qWait(100);
            ASSERT_EQ(summary->feeAmounts().size(), fees);
            const int rows = wholeRowsInSight();
            if (fees == 0) withoutFees = rows;
            EXPECT_GE(rows, withoutFees - 1) << "without fees " << withoutFees;
            auto* total = summary->findChild<QLabel*>(QStringLiteral("cartTotalDueAmount"));
            ASSERT_NE(total, nullptr);
            EXPECT_TRUE(wholeOnScreen(total));
            EXPECT_GE(total->height(), total->sizeHint().height());
            EXPECT_TRUE(wholeOnScreen(summary->discountField()));
            EXPECT_TRUE(wholeOnScreen(summary));
            if (fees == 3) {
                EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("sell-plain-fees"), QString::fromLatin1(code)));
            }
        }

        // Each fee goes by a click on its own button, the last one scrolled into reach
        // if the line of fees has outgrown the summary; the total due follows.
        for (int left = 3; left > 0; --left) {
            SCOPED_TRACE(left);
            QToolButton* remove = summary->removeFeeButton(left - 1);
            ASSERT_NE(remove, nullptr);
            summary->feeStrip()->ensureWidgetVisible(remove);
            QTest::qWait(30);
            EXPECT_TRUE(wholeOnScreen(remove));
            const QString before = summary->totalDueText();
            QTest::mouseClick(remove, Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor([&] { return summary->feeAmounts().size() == left - 1; }, 2000));
            EXPECT_NE(summary->totalDueText(), before);
        }
        EXPECT_FALSE(summary->feeStrip()->isVisible());
        QTest::qWait(100);  // the summary's new height is laid out
        EXPECT_EQ(wholeRowsInSight(), withoutFees);
    }
}

// A fee for every invoice, made while a tab stands open, reaches that tab when the sell
// screen is shown again; taken off the tab, it stays off.
TEST_F(SellCartFeesTest, AnEveryInvoiceFeeMadeMeanwhileReachesTheOpenTab)
{
    openSell(cashier);
    window().resize(kScreen);
    scan(QStringLiteral("1001"));
    ASSERT_EQ(lines().size(), 1u);
    ASSERT_TRUE(tabs().activeTab()->appliedFees().empty());
    const Outcome<FeeDefinition> packing = service().feeDefinitionHelper->saveFee(
        shopOwner(), FeeDefinition{.name = QStringLiteral("تغليف"), .nameEn = QStringLiteral("Packing"), .fixedAmount = 2,
                                   .autoApply = true});
    ASSERT_TRUE(packing);
    const auto awayAndBack = [this] {
        screen().hide();
        screen().show();
        QTest::qWait(50);
    };
    awayAndBack();
    auto fees = tabs().activeTab()->appliedFees();
    ASSERT_EQ(fees.size(), 1u);
    EXPECT_EQ(fees.front()->feeDefinitionId, *packing->id);
    auto* summary = screen().cartSummarySlot()->findChild<CartSummary*>();
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->feeAmounts(), QStringList{QStringLiteral("2.00")});
    tabs().removeFeeFromActiveTab(fees.front());
    awayAndBack();
    EXPECT_TRUE(tabs().activeTab()->appliedFees().empty());
}

}  // namespace
}  // namespace korval::test

// The one money rule of the trade documents: lines in cents, shares that add up, and a
// line that can be made to come to any cent.
#include "korval_shared/utils/line_money.h"

#include "korval_shared/models/buy_item.h"
#include "korval_shared/models/sell_fee.h"
#include "korval_shared/models/sell_item.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

using namespace korval;

namespace {

bool isCents(double v) { return std::abs(v * 100 - std::round(v * 100)) < 1e-6; }

}  // namespace

TEST(LineMoney, ALineIsItsNetAndTaxEachInCentsAndAReturnLineTheSameNegated)
{
    // One unit of 7.99 before tax with 0.82 off at 15 %: 7.17 and 1.0755 unrounded.
    const SellItem unit{.qty = 1, .price = 7.99, .tax = 7.99 * 0.15, .discount = 0.82};
    const LineMoney sold = lineMoney(unit);
    EXPECT_DOUBLE_EQ(sold.net, 7.17);
    EXPECT_DOUBLE_EQ(sold.tax, 1.08);
    EXPECT_DOUBLE_EQ(sold.total(), 8.25);
    EXPECT_DOUBLE_EQ(sold.grossNet, 7.99);
    EXPECT_DOUBLE_EQ(sold.discount(), 0.82);
    EXPECT_DOUBLE_EQ(sold.discountWithTax(), 0.94);  // 9.19 − 8.25

    SellItem back = unit;
    back.qty = -1;
    const LineMoney returned = lineMoney(back);
    EXPECT_DOUBLE_EQ(returned.total(), -8.25);
    EXPECT_DOUBLE_EQ(returned.tax, -1.08);

    // A purchase line's tax follows its own rate after its share of the discount.
    const BuyItem bought{.qty = 7, .price = 13.04, .tax = 1.956};
    const LineMoney whole = purchaseLineMoney(bought);
    EXPECT_DOUBLE_EQ(whole.net, 91.28);
    EXPECT_DOUBLE_EQ(whole.tax, 13.69);
    const LineMoney discounted = purchaseLineMoney(bought, 4.35);
    EXPECT_DOUBLE_EQ(discounted.net, 86.93);
    EXPECT_DOUBLE_EQ(discounted.tax, 13.04);  // 86.93 × 15 % = 13.0395
}

TEST(LineMoney, SharesAreWholeCentsAndAddUpToTheAmount)
{
    const struct {
        const char* name;
        double amount;
        std::vector<double> weights;
        std::vector<double> shares;
    } cases[] = {
        {"thirds", 1.00, {1, 1, 1}, {0.34, 0.33, 0.33}},
        {"the largest remainders take the cents", 3.00, {34.93, 19.90, 10.35}, {1.61, 0.91, 0.48}},
        {"no weight: all to the first", 2.50, {0, 0}, {2.50, 0}},
        {"negative weights carry nothing", 1.00, {-5, 1}, {0, 1.00}},
        {"a negative amount", -0.05, {1, 1}, {-0.03, -0.02}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> shares = centShares(c.amount, c.weights);
        ASSERT_EQ(shares.size(), c.shares.size());
        for (std::size_t i = 0; i < shares.size(); ++i) EXPECT_NEAR(shares[i], c.shares[i], 1e-9) << i;
        EXPECT_NEAR(std::accumulate(shares.begin(), shares.end(), 0.0), c.amount, 1e-9);
    }
}

TEST(LineMoney, ALineComesToEveryCentItCanAndKeepsItOnceStoredAndReadBack)
{
    // Lines as the catalogue splits tax-inclusive prices: the unit net found must give
    // the total asked for also when it is written as price − discount and read back.
    const struct {
        double inclusive;
        double qty;
    } lines[] = {{4.99, 7}, {19.90, 1}, {0.45, 23}, {0.38, 3}, {138.00, 12}};
    for (const auto& l : lines) {
        const double price = l.inclusive * 100 / 115;
        const SellItem line{.qty = l.qty, .price = price, .tax = l.inclusive - l.inclusive / 1.15, .itemTaxPerc = 15.0};
        const double top = lineMoney(line).total();
        int exact = 0, asked = 0;
        for (double total = top; total > top - 3.0 && total > 0; total = std::round((total - 0.01) * 100) / 100) {
            ++asked;
            const UnitNet unit = unitNetForTotal(total, 15, l.qty, price);
            SellItem stored = line;
            stored.discount = price - unit.value;
            stored.itemTaxPerc.reset();  // as a stored line derives its rate
            const double got = lineMoney(stored).total();
            if (unit.exact) {
                ++exact;
                EXPECT_NEAR(got, total, 1e-9) << l.inclusive << " x " << l.qty;
            } else {
                EXPECT_NEAR(got, total, 0.0100001) << l.inclusive << " x " << l.qty;  // the nearest it can carry
            }
            EXPECT_TRUE(isCents(got));
        }
        // Only a total that falls between two steps of the line's rounding is missed.
        EXPECT_GE(exact * 10, asked * 8) << l.inclusive << " x " << l.qty;
    }
}

TEST(LineMoney, FeesCountWithTheirSignAndADocumentIsItsLinesAndFees)
{
    const std::vector<SellFee> fees = {SellFee{.amount = 111.87, .tax = 16.78},
                                       SellFee{.amount = 15.00, .tax = 2.25},
                                       SellFee{.amount = 5.00, .tax = 0.75, .isDiscount = true}};
    const FeesMoney money = feesMoney(fees);
    EXPECT_DOUBLE_EQ(money.amount, 121.87);
    EXPECT_DOUBLE_EQ(money.tax, 18.28);
    EXPECT_DOUBLE_EQ(money.total(), 140.15);

    const SellItem line{.qty = 2, .price = 100, .tax = 15};
    const SaleMoney sale = saleMoney({line}, fees);
    EXPECT_DOUBLE_EQ(sale.tax(), 30 + 18.28);
    EXPECT_DOUBLE_EQ(sale.total(), 230 + 140.15);
}

// The edits a cashier makes to a cart line, on the tax-inclusive basis, and the figures
// the receipt then prints for it.
#include "korval_shared/documents/document_totals.h"
#include "korval_shared/models/price_preview.h"
#include "korval_shared/models/sell_item.h"
#include "korval_shared/utils/json.h"

#include <gtest/gtest.h>

namespace korval::test {
namespace {

// A line made from the catalogue: tax-inclusive unit price, the item's rate kept.
SellItem catalogueLine(double inclusive, double rate, double qty)
{
    SellItem line;
    line.qty = qty;
    line.itemTaxPerc = rate;
    line.setPriceWithTax(inclusive);
    return line;
}

void expectFigures(const SellItem& line, double net, double tax, double total)
{
    const SaleLineFigures f = saleLineFigures(line);
    EXPECT_DOUBLE_EQ(f.net, net);
    EXPECT_DOUBLE_EQ(f.tax, tax);
    EXPECT_DOUBLE_EQ(f.total, total);
}

TEST(SellItemEditsTest, DiscountWithTaxAndItsMaximum)
{
    struct Case {
        const char* what;
        double inclusive, rate, qty, minSellPrice;
        double max;       // per unit, tax included
        double given;     // the discount as the dialog hands it, tax included
        double stored;    // per unit, before tax
        double net, tax, total;  // the receipt's line
    };
    const Case cases[] = {
        {"a tenth off 115 at 15 %", 115, 15, 1, 100, 15, 11.5, 10, 90, 13.5, 103.5},
        {"two units, 10 off each", 115, 15, 2, 100, 15, 10, 10 / 1.15, 182.61, 27.39, 210},
        {"the whole room", 115, 15, 1, 100, 15, 15, 15 / 1.15, 86.96, 13.04, 100},
        {"no tax", 50, 0, 3, 40, 10, 10, 10, 120, 0, 120},
        {"no minimum: no discount", 115, 15, 1, 0, 0, 0, 0, 100, 15, 115},
        {"minimum at the price", 115, 15, 1, 115, 0, 0, 0, 100, 15, 115},
        {"minimum above the price", 115, 15, 1, 120, 0, 0, 0, 100, 15, 115},
        // 10 with its tax leaves 0.996 of room: whole cents down, never under the floor
        {"room of part of a cent", 10, 15, 1, 9.004, 0.99, 0.99, 0.99 / 1.15, 7.83, 1.18, 9.01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SellItem line = catalogueLine(c.inclusive, c.rate, c.qty);
        EXPECT_DOUBLE_EQ(line.maxDiscountWithTax(c.minSellPrice), c.max);
        line.setDiscountWithTax(c.given);
        EXPECT_DOUBLE_EQ(line.discount, c.stored);
        EXPECT_NEAR(line.unitAmounts().discountWithTax, c.given, 1e-9);
        expectFigures(line, c.net, c.tax, c.total);
        if (c.minSellPrice > 0 && c.max > 0) {
            EXPECT_GE(line.priceWithTax() - c.given, c.minSellPrice - 1e-9);
        }
    }
}

TEST(SellItemEditsTest, PriceEditsKeepTheItemsRate)
{
    struct Step {
        double inclusive;
        double price, tax;
    };
    // A price edit to 0 and back: the rate comes from the item, not from what is left.
    const Step steps[] = {{230, 200, 30}, {0, 0, 0}, {115, 100, 15}, {11.5, 10, 1.5}};
    SellItem line = catalogueLine(23, 15, 1);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.inclusive);
        line.setPriceWithTax(s.inclusive);
        EXPECT_NEAR(line.price, s.price, 1e-9);
        EXPECT_NEAR(line.tax, s.tax, 1e-9);
        EXPECT_EQ(line.taxPerc(), 15);
    }
    // A stored line has no kept rate: its rate is read from price and tax, so a price of
    // 0 leaves it untaxed from then on.
    SellItem stored = SellItem::fromMap(SellItem(line).toMap(QStringLiteral("s1")));
    EXPECT_FALSE(stored.itemTaxPerc.has_value());
    EXPECT_EQ(stored.taxPerc(), 15);
    stored.setPriceWithTax(0);
    stored.setPriceWithTax(115);
    EXPECT_EQ(stored.tax, 0);
}

TEST(SellItemEditsTest, AddOnsFoldIntoTheUnitPriceAtTheLinesRate)
{
    // A line of 23 with its tax at 15 % (20 + 3), two units; add-ons of 20 and 3.
    SellItem line = catalogueLine(23, 15, 2);
    line.addExtra(QStringLiteral("cheese"), 20);
    line.addExtra(QStringLiteral("sauce"), 3);
    EXPECT_EQ(line.extras, (QStringList{QStringLiteral("sauce"), QStringLiteral("cheese")}));
    EXPECT_NEAR(line.price, 40, 1e-9);
    EXPECT_NEAR(line.tax, 6, 1e-9);
    EXPECT_NEAR(line.priceWithTax(), 46, 1e-9);
    EXPECT_EQ(line.taxPerc(), 15);
    expectFigures(line, 80, 12, 92);

    EXPECT_FALSE(line.removeExtra(QStringLiteral("olives"), 5));  // not on the line: nothing moves
    EXPECT_NEAR(line.price, 40, 1e-9);
    EXPECT_TRUE(line.removeExtra(QStringLiteral("cheese"), 20));
    EXPECT_TRUE(line.removeExtra(QStringLiteral("sauce"), 3));
    EXPECT_TRUE(line.extras.isEmpty());
    EXPECT_NEAR(line.price, 20, 1e-9);
    EXPECT_NEAR(line.tax, 3, 1e-9);

    // One add-on of 23 on the same line raises the unit's price by 20 and its tax by 3.
    line.addExtra(QStringLiteral("platter"), 23);
    EXPECT_NEAR(line.price, 40, 1e-9);
    EXPECT_NEAR(line.tax, 6, 1e-9);
}

TEST(SellItemEditsTest, AddOnAmountsPerCase)
{
    struct Case {
        const char* what;
        double inclusive, rate, qty, addOn;
        double price, tax, total;  // one unit's price and tax after, the line's total
    };
    const Case cases[] = {
        {"11.5 at 15 %", 115, 15, 1, 11.5, 110, 16.5, 126.5},
        {"untaxed line", 10, 0, 3, 2, 12, 0, 36},
        {"a price of 0 keeps the item's rate", 0, 15, 1, 11.5, 10, 1.5, 11.5},
        // to the cent, halves away from zero (0.125 is exact in binary)
        {"half a cent up", 1, 0, 1, 0.125, 1.13, 0, 1.13},
        {"below half a cent", 1, 0, 1, 0.124, 1.12, 0, 1.12},
        {"unpriced", 5, 0, 1, 0, 5, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SellItem line = catalogueLine(c.inclusive, c.rate, c.qty);
        line.addExtra(QStringLiteral("a1"), c.addOn);
        EXPECT_NEAR(line.price, c.price, 1e-9);
        EXPECT_NEAR(line.tax, c.tax, 1e-9);
        EXPECT_NEAR(line.totalPrice(), c.total, 1e-9);
        EXPECT_TRUE(line.removeExtra(QStringLiteral("a1"), c.addOn));
        EXPECT_NEAR(line.priceWithTax(), c.inclusive, 1e-9);
    }
}

TEST(SellItemEditsTest, AQuotedLineKeepsItsRateThroughThePreviewAndBack)
{
    // At 0.05 with tax the stored tax rounds to 0.01 of 0.04: re-derived, that is 25 %.
    SellItem line = catalogueLine(0.05, 15, 3);
    ASSERT_DOUBLE_EQ(line.price + line.tax, 0.05);
    const PricePreviewItem quoted = PricePreviewItem::fromSellItem(line);
    EXPECT_DOUBLE_EQ(quoted.taxPerc, 15);
    SellItem back = quoted.toSellItem();
    EXPECT_EQ(back.qty, 3);
    EXPECT_EQ(back.price, line.price);
    EXPECT_EQ(back.tax, line.tax);
    back.setPriceWithTax(115);
    EXPECT_NEAR(back.price, 100, 1e-9);
    EXPECT_NEAR(back.tax, 15, 1e-9);
}

}  // namespace
}  // namespace korval::test

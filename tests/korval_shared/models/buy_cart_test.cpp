/*
 * Drives a BuyCart through a purchase: units are added from catalogue items, quantities and prices
 * are edited, a discount is typed as text, and toPurchase turns the result into a Buy. Several
 * tests share one item whose tax-inclusive price of 115 at 15 percent splits into 100 and 15. New
 * lines go to the front of cart.items, so positions count from the newest line. The last test
 * loads lines from a purchase order and then clears the cart.
 */
#include "korval_shared/models/buy_cart.h"
#include "korval_shared/models/purchase_order.h"

#include <gtest/gtest.h>

namespace korval {
namespace {

// Makes one unit per price and numbers the unit ids from 1: id "a" with prices 115 and 230 gives
// a-u1 and a-u2. The order test builds its unit ids by the same pattern, so the two must change
// together. The prices include tax.
Item itemWith(const QString& id, double taxPerc, std::vector<double> purchasePrices)
{
    Item item;
    item.id = id;
    item.name = QStringLiteral("صنف ") + id;
    item.nameEn = QStringLiteral("Item ") + id;
    item.taxPerc = taxPerc;
    int n = 0;
    for (double price : purchasePrices) {
        ItemUnit unit;
        unit.id = id + QStringLiteral("-u") + QString::number(++n);
        unit.item = id;
        unit.name = QStringLiteral("وحدة");
        unit.nameEn = QStringLiteral("Unit");
        unit.purchasePrice = price;
        item.units.push_back(unit);
    }
    return item;
}

Account supplier()
{
    Account account;
    account.id = QStringLiteral("acc-21101");
    account.name = QStringLiteral("Gulf Foods");
    account.accountNo = QStringLiteral("21101");
    account.taxNo = QStringLiteral("300123");
    return account;
}

TEST(BuyCart, SplitsTheTaxInclusivePurchasePriceAndMergesTheSameUnit)
{
    BuyCart cart;
    const Item taxed = itemWith(QStringLiteral("a"), 15, {115, 230});
    const Item untaxed = itemWith(QStringLiteral("b"), 0, {115});

    // addUnit returns the index of the line it touched. After the second call the untaxed line is
    // at 0 and the taxed one at 1, so repeating the taxed unit returns 1. The fourth call pushes
    // both down, to 1 and 2.
    EXPECT_EQ(cart.addUnit(taxed, taxed.units[0]), 0);
    EXPECT_EQ(cart.addUnit(untaxed, untaxed.units[0]), 0);
    EXPECT_EQ(cart.addUnit(taxed, taxed.units[0]), 1);  // same unit: grows in its place
    EXPECT_EQ(cart.addUnit(taxed, taxed.units[1]), 0);  // another unit of the item: a new line on top

    ASSERT_EQ(cart.items.size(), 3u);
    EXPECT_EQ(cart.items[2].qty, 2);
    EXPECT_NEAR(cart.items[2].price, 100, 1e-9);
    EXPECT_NEAR(cart.items[2].tax, 15, 1e-9);
    EXPECT_NEAR(cart.items[1].price, 115, 1e-9);
    EXPECT_EQ(cart.items[1].tax, 0);
    // An ASSERT, so that a null item ends the test before the next line dereferences it.
    ASSERT_NE(cart.itemOf(cart.items[0]), nullptr);
    EXPECT_EQ(cart.itemOf(cart.items[0])->id, taxed.id);
}

TEST(BuyCart, DiscountTotalsAndTheStoredPurchaseAgree)
{
    struct Case {
        const char* discount;
        double tax;
        double total;
        double stored;
    };
    // The discount comes off the net price before tax is worked out: 100 - 10 = 90, 90 * 0.15 =
    // 13.5, and 90 + 13.5 = 103.5. Empty, unreadable and negative texts count as no discount. A
    // comma is skipped, so "1,0.00" reads as 10.
    const Case cases[] = {
        {"0.00", 15, 115, 0},   {"", 15, 115, 0},         {"10.00", 13.5, 103.5, 10},
        {"1,0.00", 13.5, 103.5, 10}, {"abc", 15, 115, 0}, {"-5.00", 15, 115, 0},
    };
    const Item item = itemWith(QStringLiteral("a"), 15, {115});
    for (const Case& c : cases) {
        BuyCart cart;
        cart.addUnit(item, item.units[0]);
        cart.supplier = supplier();
        cart.discountText = QString::fromUtf8(c.discount);
        SCOPED_TRACE(c.discount);
        EXPECT_NEAR(cart.netPrice(), 100, 1e-9);
        EXPECT_NEAR(cart.taxAmount(), c.tax, 1e-9);
        EXPECT_NEAR(cart.totalPrice(), c.total, 1e-9);
        const Buy buy = cart.toPurchase(PaymentKind::Cash, QStringLiteral("u1"), QStringLiteral("Omar"));
        EXPECT_NEAR(buy.discount, c.stored, 1e-9);
        EXPECT_NEAR(buy.tax, c.tax, 1e-9);
        EXPECT_NEAR(buy.total, buy.cash, 1e-9);
        // Ties the stored amounts together; with a discount of 10 this is 103.5 + 10 = 100 + 13.5.
        EXPECT_NEAR(buy.total + buy.discount, cart.netPrice() + buy.tax, 1e-9);
    }
}

TEST(BuyCart, PaymentTypesSplitTheTotal)
{
    const Item item = itemWith(QStringLiteral("a"), 15, {115});
    BuyCart cart;
    cart.addUnit(item, item.units[0]);
    cart.supplier = supplier();
    cart.discountText = QStringLiteral("10.00");
    // The discounted total is 103.5. Dual halves it into 51.75 and 51.75, and Delayed stores 0 in
    // both fields.
    const struct {
        const char* type;
        double cash;
        double ePayment;
    } cases[] = {{"Cash", 103.5, 0}, {"E-Payment", 0, 103.5}, {"Dual", 51.75, 51.75}, {"Delayed", 0, 0}};
    for (const auto& c : cases) {
        // The result of fromStored is dereferenced unchecked, so the type texts in the table must
        // be ones it recognises.
        const Buy buy = cart.toPurchase(*PaymentKind::fromStored(QString::fromUtf8(c.type)), QStringLiteral("u1"),
                                        QStringLiteral("Omar"));
        SCOPED_TRACE(c.type);
        EXPECT_EQ(buy.type, QString::fromUtf8(c.type));
        EXPECT_NEAR(buy.cash, c.cash, 1e-9);
        EXPECT_NEAR(buy.ePayment, c.ePayment, 1e-9);
        EXPECT_EQ(buy.supplier, QStringLiteral("acc-21101"));
        EXPECT_EQ(buy.supplierTaxNo, QStringLiteral("300123"));
        EXPECT_EQ(buy.items.size(), 1u);
        EXPECT_TRUE(buy.invoiceNo.isEmpty());
    }
}

TEST(BuyCart, EditsKeepTheItemsTaxRate)
{
    const Item item = itemWith(QStringLiteral("a"), 15, {115});
    BuyCart cart;
    cart.addUnit(item, item.units[0]);
    // setPrice takes the price before tax and works the tax out again from the item's rate: 50 *
    // 0.15 = 7.5. A price of 0 is allowed, while a negative price or a quantity of 0 is refused.
    EXPECT_TRUE(cart.setPrice(0, 50));
    EXPECT_NEAR(cart.items[0].tax, 7.5, 1e-9);
    EXPECT_TRUE(cart.setPrice(0, 0));
    EXPECT_EQ(cart.items[0].tax, 0);
    EXPECT_FALSE(cart.setPrice(0, -1));
    EXPECT_FALSE(cart.setQuantity(0, 0));
    EXPECT_TRUE(cart.setQuantity(0, 2.5));
    // With one line in the cart, index 1 is out of range and is reported as false.
    EXPECT_FALSE(cart.removeLine(1));
    EXPECT_TRUE(cart.removeLine(0));
    EXPECT_TRUE(cart.items.empty());
}

TEST(BuyCart, OrderLinesLoadOnTopWithTheirItems)
{
    const Item a = itemWith(QStringLiteral("a"), 15, {115});
    const Item c = itemWith(QStringLiteral("c"), 5, {21});
    PurchaseOrder order;
    for (const QString& id : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}) {
        PurchaseOrderItem line;
        line.item = id;
        line.name = QStringLiteral("صنف ") + id;
        line.unit = id + QStringLiteral("-u1");
        line.unitName = QStringLiteral("وحدة");
        line.qty = 2;
        line.price = 20;
        line.tax = id == QStringLiteral("a") ? 3 : 1;
        order.items.push_back(line);
    }
    BuyCart cart;
    // Item b is not in the map passed in, so its line is skipped and counted. The others go on top
    // one after the other, which leaves c, loaded last, at index 0. Each has 2 * 20, giving a net
    // of 80.
    const int leftOut = cart.addOrderLines(order, {{QStringLiteral("a"), a}, {QStringLiteral("c"), c}});
    EXPECT_EQ(leftOut, 1);
    ASSERT_EQ(cart.items.size(), 2u);
    EXPECT_EQ(cart.items[0].item, QStringLiteral("c"));
    EXPECT_EQ(cart.items[1].item, QStringLiteral("a"));
    EXPECT_EQ(cart.items[1].unitNameEn, QStringLiteral("Unit"));
    EXPECT_NEAR(cart.netPrice(), 80, 1e-9);
    cart.setPrice(1, 40);  // the rate comes from the catalogue item, not from the stored amounts
    EXPECT_NEAR(cart.items[1].tax, 6, 1e-9);

    cart.supplier = supplier();
    cart.discountText = QStringLiteral("5.00");
    // The lines, their catalogue items, the supplier and the discount must all go, or the next
    // purchase would start with data from this one. The discount returns to "0.00", not to an
    // empty text.
    cart.reset();
    EXPECT_TRUE(cart.items.empty());
    EXPECT_TRUE(cart.itemsByKey.empty());
    EXPECT_FALSE(cart.supplier);
    EXPECT_EQ(cart.discountText, QStringLiteral("0.00"));
}

}  // namespace
}  // namespace korval

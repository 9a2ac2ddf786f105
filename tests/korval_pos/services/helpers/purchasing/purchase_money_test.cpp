// Purchases in cents on a real database: the buy cart's discounted purchase, its returns
// line by line, and a purchase whose stock movement is refused, which is refused whole.
#include "korval_pos/services/helpers/posting_fixture.h"

#include "korval_pos/services/helpers/purchasing/purchase_helper.h"
#include "korval_shared/documents/document_totals.h"
#include "korval_shared/models/buy_cart.h"
#include "korval_shared/utils/line_money.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korval::test {
namespace {

bool isCents(double v) { return std::abs(v * 100 - std::round(v * 100)) < 1e-6; }

class PurchaseMoneyTest : public PostingFixture {
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        addTea();
        addSupplier();
        addMint();
    }
    PurchaseHelper& helper() { return *service().purchaseHelper; }

    // Lines bought at tax-inclusive prices that split into fractions of a cent, with a
    // discount typed on the buy cart.
    Buy cartPurchase(const char* type, const char* discount)
    {
        BuyCart cart;
        cart.supplier = *service().ledger().accountById(QStringLiteral("sup-1"));
        const struct {
            const char* item;
            const char* unit;
            double price, qty;
        } lines[] = {{"tea", "tea-piece", 15.00, 7}, {"tea", "tea-box", 171.35, 3}, {"mint", "mint-bunch", 0.38, 41}};
        for (const auto& l : lines) {
            const BuyItem::PriceSplit split = BuyItem::splitTaxInclusive(l.price, 15);
            cart.items.push_back(BuyItem{.item = QString::fromLatin1(l.item), .name = QString::fromLatin1(l.item),
                                         .unit = QString::fromLatin1(l.unit), .unitName = QString::fromLatin1(l.unit),
                                         .qty = l.qty, .price = split.price, .tax = split.tax});
        }
        cart.discountText = QString::fromLatin1(discount);
        return cart.toPurchase(*PaymentKind::fromStored(QString::fromLatin1(type)), QStringLiteral("u1"), QStringLiteral("Salma"));
    }
    const User buyer{.id = QStringLiteral("u1"), .name = QStringLiteral("Salma"),
                     .roles = {QStringLiteral("buy"), QStringLiteral("purchases")}};
};

TEST_F(PurchaseMoneyTest, ADiscountedPurchaseAndItsReturnsAreWholeCentsAndAddUp)
{
    for (const char* type : {"Cash", "Dual", "Delayed"}) {
        SCOPED_TRACE(type);
        const Buy given = cartPurchase(type, "37.45");
        const Outcome<Buy> stored = helper().createPurchase(buyer, given);
        ASSERT_TRUE(stored);
        // As the cart showed it, each figure in cents, the lines adding up to it.
        EXPECT_DOUBLE_EQ(stored->total, given.total);
        EXPECT_DOUBLE_EQ(stored->tax, given.tax);
        for (double figure : {stored->total, stored->tax, stored->discount, stored->cash, stored->ePayment})
            EXPECT_TRUE(isCents(figure)) << figure;
        const LineMoney lines = purchaseMoney(stored->items, stored->discount);
        EXPECT_DOUBLE_EQ(lines.total(), stored->total);
        EXPECT_DOUBLE_EQ(lines.tax, stored->tax);
        EXPECT_DOUBLE_EQ(purchaseTotals(*stored).adjustment, 0);
        if (given.type == QLatin1String("Dual")) { EXPECT_DOUBLE_EQ(stored->cash + stored->ePayment, stored->total); }

        // Each line sent back whole, one by one: exactly the purchase, in cents.
        double refunded = 0, refundedTax = 0;
        for (std::size_t i = 0; i < stored->items.size(); ++i) {
            BuyItem back = stored->items[i];
            // The third line is sent back in two parts.
            const std::vector<double> parts = i == 2 ? std::vector<double>{17, 24} : std::vector<double>{back.qty};
            for (double part : parts) {
                back.qty = part;
                const Outcome<Buy> r = helper().processReturn(buyer, *stored->id, {back}, QStringLiteral("damaged"),
                                                              ReturnKind::Lines);
                ASSERT_TRUE(r) << i;
                for (double figure : {r->total, r->tax, r->discount, r->cash}) EXPECT_TRUE(isCents(figure)) << figure;
                EXPECT_DOUBLE_EQ(purchaseTotals(*r).adjustment, 0);
                refunded += r->total;
                refundedTax += r->tax;
            }
        }
        // The parts of the third line may each round by a cent at most.
        EXPECT_NEAR(-refunded, stored->total, 0.02 + 1e-9);
        EXPECT_NEAR(-refundedTax, stored->tax, 0.02 + 1e-9);
    }
    // Vouchers too are whole cents.
    for (const Json& row : db().query(QStringLiteral("SELECT price FROM bonds")))
        EXPECT_TRUE(isCents(row["price"].get<double>())) << row["price"].get<double>();
}

TEST_F(PurchaseMoneyTest, APurchaseWhoseStockMovementIsRefusedIsRefusedWhole)
{
    const Outcome<Buy> bought = helper().createPurchase(buyer, cartPurchase("Cash", "0.00"));
    ASSERT_TRUE(bought);
    // The item leaves the catalogue under the purchase, as a cloud delete removes it.
    db().execute(QStringLiteral("DELETE FROM items WHERE id IN ('tea', 'mint')"));

    const QString before = snapshot();
    const Outcome<Buy> refused = helper().createPurchase(buyer, cartPurchase("Cash", "0.00"));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.refusal().code, RefusalCode::DocumentNotPosted);
    EXPECT_EQ(snapshot(), before);

    const Outcome<Buy> returned = helper().processReturn(buyer, *bought->id, {}, QStringLiteral("damaged"),
                                                         ReturnKind::WholeDocument);
    ASSERT_FALSE(returned);
    EXPECT_EQ(returned.refusal().code, RefusalCode::DocumentNotPosted);
    EXPECT_EQ(snapshot(), before);
}

}  // namespace
}  // namespace korval::test

// Purchases in cents on a real database: the buy cart's discounted purchase, its returns
// line by line, lines at tax-inclusive prices coming to price × quantity, and a purchase
// whose stock movement is refused, which is refused whole.
#include "korval_pos/services/helpers/posting_fixture.h"

#include "korval_pos/services/helpers/accounting/bond_helper.h"
#include "korval_pos/services/helpers/purchasing/purchase_helper.h"
#include "korval_shared/documents/document_totals.h"
#include "korval_shared/models/bond.h"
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

// A line bought at a tax-inclusive price comes to that price × the quantity, its tax
// split out of that total: the cart, the stored purchase, its voucher, its printed rows
// and a return of part of it, each in cents and each total the sum of its rows.
TEST_F(PurchaseMoneyTest, ATaxInclusiveLineComesToItsPriceTimesItsQuantity)
{
    const struct {
        double price, rate, qty;
        double total, tax;       // the purchase
        double back;             // a part sent back
        double backTotal, backTax;
    } cases[] = {
        {80.00, 15, 3, 240.00, 31.30, 1, 80.00, 10.43},
        {9.99, 15, 7, 69.93, 9.12, 1, 9.99, 1.30},
        {0.01, 15, 1, 0.01, 0.00, 1, 0.01, 0.00},
        {9.99, 15, 0.5, 5.00, 0.65, 0.2, 2.00, 0.26},   // 4.995: net and tax each rounded came to 4.99
        {0.03, 20, 1, 0.03, 0.01, 1, 0.03, 0.01},       // 0.025 + 0.005: each rounded up came to 0.04
        {10.05, 20, 0.1, 1.01, 0.17, 0.1, 1.01, 0.17},  // 1.005, half a cent up
    };
    const auto isRowsSum = [](const Buy& doc) {
        double amount = 0, tax = 0;
        for (const BuyItem& l : doc.items) {
            const PrintedRow row = pricedRow(l.price, l.tax, l.qty);
            amount += row.amount;
            tax += row.tax;
        }
        EXPECT_NEAR(amount, std::abs(doc.total), 1e-9);
        EXPECT_NEAR(tax, std::abs(doc.tax), 1e-9);
        EXPECT_DOUBLE_EQ(purchaseTotals(doc).adjustment, 0);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 x %2 at %3%").arg(c.price).arg(c.qty).arg(c.rate).toStdString());
        BuyCart cart;
        cart.supplier = *service().ledger().accountById(QStringLiteral("sup-1"));
        const Item tea{.id = QStringLiteral("tea"), .name = QStringLiteral("tea"), .unit = QStringLiteral("tea-piece"), .taxPerc = c.rate};
        cart.addUnit(tea, ItemUnit{.id = QStringLiteral("tea-piece"), .item = QStringLiteral("tea"),
                                   .name = QStringLiteral("Piece"), .purchasePrice = c.price});
        ASSERT_TRUE(cart.setQuantity(0, c.qty));
        EXPECT_DOUBLE_EQ(cart.totalPrice(), c.total);
        EXPECT_DOUBLE_EQ(cart.taxAmount(), c.tax);

        const std::size_t vouchersBefore = service().bondHelper->findBonds().size();
        const Outcome<Buy> stored = helper().createPurchase(buyer, cart.toPurchase(PaymentKind::Cash, QString(), QString()));
        ASSERT_TRUE(stored);
        EXPECT_DOUBLE_EQ(stored->total, c.total);
        EXPECT_DOUBLE_EQ(stored->tax, c.tax);
        EXPECT_DOUBLE_EQ(stored->cash, c.total);
        isRowsSum(*stored);
        const std::vector<Bond> vouchers = service().bondHelper->findBonds();
        ASSERT_EQ(vouchers.size(), vouchersBefore + 1);
        EXPECT_DOUBLE_EQ(vouchers.back().price, c.total);

        BuyItem part = stored->items[0];
        part.id.reset();
        part.qty = c.back;
        const Outcome<Buy> back = helper().processReturn(buyer, *stored->id, {part}, QStringLiteral("damaged"), ReturnKind::Lines);
        ASSERT_TRUE(back);
        EXPECT_DOUBLE_EQ(back->total, -c.backTotal);
        EXPECT_DOUBLE_EQ(back->tax, -c.backTax);
        EXPECT_DOUBLE_EQ(back->cash, -c.backTotal);
        isRowsSum(*back);
        EXPECT_DOUBLE_EQ(service().bondHelper->findBonds().back().price, c.backTotal);
        // What the dialog shows for it is what was stored.
        const PurchaseHelper::ReturnFigures shown = PurchaseHelper::partialReturnFigures(*stored, {part});
        EXPECT_DOUBLE_EQ(shown.total, c.backTotal);
        EXPECT_DOUBLE_EQ(shown.tax, c.backTax);
    }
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

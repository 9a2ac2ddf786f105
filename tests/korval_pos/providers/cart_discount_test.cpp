// The discount typed into the cart is the discount given: the cart shows it, the sale
// stores it, "423" is debited it before tax, and the cart's figures add up to the total
// due. Typing it takes the "sellEdit" role, asked again at checkout.
#include "sell_shop_fixture.h"

#include "korval_pos/providers/checkout.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/services/printing/print_service.h"
#include "korval_pos/services/stores.h"
#include "korval_shared/utils/line_money.h"

#include <gtest/gtest.h>

namespace korval::test {
namespace {

class NoPrinter final : public PrinterProgram {
public:
    PrintRun print(const QString&, const QString&) override { return {}; }
};

class CartDiscountTest : public SellShopFixture {
protected:
    void SetUp() override
    {
        SellShopFixture::SetUp();
        startServices();
    }
    // A cart line of the unit's item at another tax-inclusive price, 15 %.
    static SellItem at(const char* unit, double inclusive, double qty)
    {
        SellItem l = line(QString::fromLatin1(unit), qty);
        l.price = inclusive * 100 / 115;
        l.tax = inclusive - inclusive / 1.15;
        l.itemTaxPerc = 15.0;
        return l;
    }
    double balanceOf(const char* accountNo)
    {
        return std::abs((*db().queryOne(QStringLiteral("SELECT balance FROM accounts WHERE accountNo = ?"), {accountNo}))
                            ["balance"]
                                .get<double>());
    }
    // The tab's sale paid in cash by `actor`, as the checkout stores it.
    Outcome<Sell> sell(const User& actor)
    {
        Sell sale = tabs().saleFromTab(*tabs().activeTab());
        sale.type = QStringLiteral("Cash");
        sale.cash = sale.total;
        sale.user = actor.id.value_or(QString());
        sale.userName = actor.name;
        return service().salesHelper->createSale(actor, sale);
    }
    static void expectAddsUp(const TabTotals& t)
    {
        EXPECT_NEAR(t.linesNet + t.tax, t.linesTotal, 1e-9);
        EXPECT_NEAR(t.linesTotal + t.fees, t.totalDue, 1e-9);
        EXPECT_NEAR(t.maxDiscount - t.discount, t.linesTotal, 1e-9);
    }

    const User cashier{.id = QStringLiteral("u1"), .name = QStringLiteral("Amal"), .roles = {QStringLiteral("sell")}};
    const User editor{.id = QStringLiteral("u3"), .name = QStringLiteral("Rana"),
                      .roles = {QStringLiteral("sell"), QStringLiteral("sellEdit")}};
};

TEST_F(CartDiscountTest, TheTypedDiscountIsStoredPostedAndShownToTheCent)
{
    // 4.99 × 7, 19.90 × 1 and 0.45 × 23 come to 34.93 + 19.90 + 10.35 = 65.18.
    tabs().createTab();
    tabs().updateActiveTabItems({at("tea-piece", 4.99, 7), at("coffee-cup", 19.90, 1), at("cake-piece", 0.45, 23)});
    tabs().updateActiveTabDiscount(QStringLiteral("3.00"));
    const TabTotals t = tabs().totals(*tabs().activeTab());
    EXPECT_DOUBLE_EQ(t.discount, 3.00);
    EXPECT_DOUBLE_EQ(t.totalDue, 62.18);
    EXPECT_EQ(tabs().activeTab()->discount(), QStringLiteral("3.00"));
    expectAddsUp(t);

    const Outcome<Sell> stored = sell(editor);
    ASSERT_TRUE(stored);
    EXPECT_DOUBLE_EQ(stored->discount, 3.00);
    EXPECT_DOUBLE_EQ(stored->total, 62.18);
    EXPECT_NEAR(balanceOf("423"), 2.61, 1e-9);  // 3.00 before its tax
    EXPECT_NEAR(balanceOf("12101"), 62.18, 1e-9);
    EXPECT_NEAR(balanceOf("421"), 56.67, 1e-9);  // the lines before their discounts and tax
}

TEST_F(CartDiscountTest, TheTypedDiscountStaysWhatWasTypedWhenLinesAreAdded)
{
    tabs().createTab();
    std::vector<SellItem> lines = {at("tea-piece", 7.99, 3), at("coffee-cup", 12.50, 1), at("cake-piece", 0.35, 17)};
    tabs().updateActiveTabItems(lines);
    const double before = tabs().totals(*tabs().activeTab()).maxDiscount;
    tabs().updateActiveTabDiscount(QStringLiteral("5.00"));
    EXPECT_DOUBLE_EQ(tabs().totals(*tabs().activeTab()).discount, 5.00);
    EXPECT_DOUBLE_EQ(tabs().totals(*tabs().activeTab()).totalDue, roundMoney(before - 5.00));

    // Cart lines of other amounts: the discount stays 5.00, spread again.
    for (const SellItem& more : {at("tea-box", 138.00, 1), at("cake-piece", 0.35, 4), at("coffee-cup", 0.01, 3)}) {
        lines.push_back(more);
        tabs().updateActiveTabItems(lines);
        const TabTotals t = tabs().totals(*tabs().activeTab());
        EXPECT_DOUBLE_EQ(t.discount, 5.00) << more.price;
        EXPECT_EQ(tabs().activeTab()->discount(), QStringLiteral("5.00"));
        expectAddsUp(t);
    }
    const Outcome<Sell> stored = sell(editor);
    ASSERT_TRUE(stored);
    EXPECT_DOUBLE_EQ(stored->discount, 5.00);
    EXPECT_DOUBLE_EQ(saleMoney(stored->items, stored->fees).total(), stored->total);
}

TEST_F(CartDiscountTest, ACashierWithoutTheEditRoleCannotCheckOutACartDiscount)
{
    NoPrinter printer;
    PrintService printing(printer);
    Checkout checkout(app(), tabs(), storesOf(service()), printing);
    const QString tab = *tabs().createTab();
    tabs().updateActiveTabItems({line(QStringLiteral("coffee-cup"), 2)});
    tabs().updateActiveTabDiscount(QStringLiteral("4.60"));

    const Outcome<Done> refused = checkout.start(cashier, tab, PaymentKind::Cash);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.refusals(), (Refusals{{RefusalCode::MissingRole, {QStringLiteral("sellEdit")}}}));
    EXPECT_FALSE(checkout.isRunning());

    // Started by an editor, completed as the cashier is not possible; the editor's is stored.
    ASSERT_TRUE(checkout.start(editor, tab, PaymentKind::Cash));
    const Outcome<Sell> sold = checkout.complete(TransactionResult{.total = 41.40, .cash = 41.40, .print = false, .save = true});
    ASSERT_TRUE(sold);
    EXPECT_DOUBLE_EQ(sold->discount, 4.60);

    // Without a cart discount the cashier sells as before.
    tabs().updateActiveTabItems({line(QStringLiteral("coffee-cup"), 1)});
    ASSERT_TRUE(checkout.start(cashier, tab, PaymentKind::Cash));
    EXPECT_TRUE(checkout.complete(TransactionResult{.total = 23, .cash = 23, .print = false, .save = true}));
    EXPECT_EQ(service().salesHelper->countSales(Filter("type = ?", {"Cash"})), 2);
}

}  // namespace
}  // namespace korval::test

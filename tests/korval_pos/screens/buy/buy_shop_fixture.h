#pragma once
// The sell shop stocked for buying: purchase prices on its units (tea 115.00 a piece
// and 1,380.00 a box of twelve at 15 %, coffee 23.00, cake 5.75), yogurt with expiry
// reminders and no tax (20.00 a cup), two suppliers under "211" and a buyer holding
// "buy" and "purchases". Purchases are stored through the data layer as the buy
// screen stores them.
#include "../../providers/sell_shop_fixture.h"
#include "korval_shared/models/buy.h"
#include "korval_shared/models/buy_cart.h"

namespace korval::test {

class BuyShopFixture : public SellShopFixture {
public:
    struct Bought {
        const char* unit;  // "tea-piece", "tea-box", "coffee-cup", "cake-piece" or "yogurt-cup"
        double qty;
    };

protected:
    void SetUp() override;

    // A cart holding these lines as the buy screen adds them (a line per unit, the first
    // given ending up at the bottom), with the items behind them; no supplier.
    BuyCart cartOf(std::initializer_list<Bought> lines);
    // A purchase as the buy screen builds it (tax-inclusive purchase prices split per
    // unit), stored by PurchaseHelper::createPurchase as `buyer`; throws when refused.
    Buy purchase(const QString& type, std::initializer_list<Bought> lines, const Account& from,
                 const QString& discount = QStringLiteral("0.00"));

    Account supplierGulf, supplierNajd;
    const User buyer{.id = QStringLiteral("u-buy"),
                     .name = QStringLiteral("Salem"),
                     .roles = {QStringLiteral("buy"), QStringLiteral("purchases")}};
};

}  // namespace korval::test

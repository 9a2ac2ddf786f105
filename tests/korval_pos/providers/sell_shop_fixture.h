#pragma once
// A small shop for the sell tabs and the cart: a paired device (tax 15 %), the standard
// chart of accounts, three categories, tea sold by the piece (11.50) and by the box of
// twelve (138.00), coffee (23.00), cake (5.75), a delivery service, a milk add-on, a
// 10 % service fee on the net (taxable), two customers under "125" and two tables,
// all through the real database; then start-up as the application runs it.
#include "../screens/shell_fixture.h"
#include "korval_pos/providers/open_order_saver.h"
#include "korval_pos/providers/sell_tabs_provider.h"
#include "korval_shared/models/fee_definition.h"
#include "korval_shared/models/restaurant_table.h"

namespace korval::test {

class SellShopFixture : public ShellFixture {
public:
    // A cart line as the sell screen makes it from the unit's tax-inclusive price.
    static SellItem line(const QString& unitId, double qty, double ownDiscount = 0);

protected:
    void SetUp() override;

    // Start-up over the shop: the app state, the sell tabs and the open-order saver.
    void startServices();
    SellTabsProvider& tabs() { return m_services.app->sellTabs(); }
    OpenOrderSaver& saver() { return *m_services.openOrders; }

    // One more fee definition (active) in the catalogue.
    FeeDefinition addFee(FeeDefinition fee);
    double stockOf(const QString& itemId);

    RestaurantTable table1, table2;
    FeeDefinition serviceFee;
    Account customerHuda, customerOmar;
};

}  // namespace korval::test

// The waiter API's reads over real sockets: waiter apps link and sign in like terminals,
// and read the configuration, users, tables with their open orders, and the menu.
#include "lan_server_fixture.h"

#include "korval_pos/services/catalogue_seed.h"
#include "korval_pos/services/helpers/sales/restaurant_table_helper.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"

namespace korval::test {
namespace {

class WaiterApiTest : public LanServerFixture {
protected:
    QString waiterLogin(const Linked& app)
    {
        const RawReply reply = call("POST", "/login", {device(app)}, R"({"username":"omar","password":"pw-omar"})");
        EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
        const Json body = json(reply);
        EXPECT_EQ(body["username"], "omar");
        return qs(body.value("sessionToken", ""));
    }
};

TEST_F(WaiterApiTest, AnApprovedWaiterSignsInAndReadsTablesOrdersAndTheMenu)
{
    const Category drinks = seedCategory(db(), Category{.id = QStringLiteral("c-drinks"), .name = QStringLiteral("Drinks"),
                                                        .type = QStringLiteral("sellOnly")});
    seedCategory(db(), Category{.id = QStringLiteral("c-stock"), .name = QStringLiteral("Stock"), .type = QStringLiteral("purchaseOnly")});
    seedItem(db(), Item{.id = QStringLiteral("i-tea"), .name = QStringLiteral("Tea"), .unit = QStringLiteral("u-cup"),
                        .taxPerc = 15, .category = drinks.id,
                        .units = {ItemUnit{.id = QStringLiteral("u-cup"), .item = QStringLiteral("i-tea"),
                                           .name = QStringLiteral("Cup"), .qty = 1, .price = 11.5}}});
    seedItem(db(), Item{.id = QStringLiteral("i-mint"), .name = QStringLiteral("Mint"), .type = QStringLiteral("add"),
                        .unit = QStringLiteral("u-mint"),
                        .units = {ItemUnit{.id = QStringLiteral("u-mint"), .item = QStringLiteral("i-mint"),
                                           .name = QStringLiteral("Leaf"), .qty = 1, .price = 1}}});
    const auto table = service().restaurantTableHelper->createRestaurantTable(RestaurantTable{.name = QStringLiteral("T1")});
    ASSERT_TRUE(table);
    // The worked example, as the sell screen stores it: 11.50 with 15 % tax per cup, two
    // cups, 4.60 off the line, all tax included.
    SellItem line{.item = QStringLiteral("i-tea"), .name = QStringLiteral("Tea"), .unit = QStringLiteral("u-cup"),
                  .unitName = QStringLiteral("Cup"), .qty = 2, .price = 10, .tax = 1.5, .discount = 2};
    const User cashier{.id = QStringLiteral("u-sell"), .roles = {QStringLiteral("sell")}};
    const auto order = service().salesHelper->saveOpenOrder(
        cashier, Sell{.tax = 2.4, .discount = 4, .total = 18.4, .tableId = table->id, .status = QStringLiteral("open"), .items = {line}});
    ASSERT_TRUE(order) << order.refusal().args.join(',').toStdString();

    const Linked app = approvedTerminal("Waiter 1");
    EXPECT_EQ(json(call("GET", "/config", {device(app)}))["currency"], "SDG");
    EXPECT_EQ(json(call("GET", "/users", {device(app)})).size(), 2u);
    EXPECT_EQ(call("GET", "/tables", {device(app)}).body, "missing user session");
    const RawReply wrong = call("POST", "/login", {device(app)}, R"({"username":"omar","password":"nope"})");
    EXPECT_EQ(wrong.status, 401);
    EXPECT_EQ(wrong.body, "invalid credentials");
    const QString token = waiterLogin(app);
    ASSERT_EQ(token.size(), 32);

    const Json tables = json(call("GET", "/tables", {device(app), session(token)}));
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0]["openSaleId"], ss(*order->id));
    ASSERT_EQ(tables[0]["items"].size(), 1u);
    const Json wireLine = tables[0]["items"][0];
    EXPECT_DOUBLE_EQ(wireLine["price"].get<double>(), 11.5);
    EXPECT_DOUBLE_EQ(wireLine["tax"].get<double>(), 2.4);
    EXPECT_DOUBLE_EQ(wireLine["discount"].get<double>(), 4.6);
    EXPECT_DOUBLE_EQ(wireLine["qty"].get<double>() * wireLine["price"].get<double>() - wireLine["discount"].get<double>(), 18.4);

    const Json categories = json(call("GET", "/categories", {device(app), session(token)}));
    ASSERT_EQ(categories.size(), 1u);
    EXPECT_EQ(categories[0]["_id"], "c-drinks");
    const Json items = json(call("GET", "/items?category=c-drinks", {device(app), session(token)}));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]["units"][0]["price"], 11.5);
    EXPECT_EQ(json(call("GET", "/items", {device(app), session(token)})).size(), 2u);
    EXPECT_EQ(json(call("GET", "/items?category=", {device(app), session(token)})).size(), 1u);  // the add-on
    const Json addOns = json(call("GET", "/adds-items", {device(app), session(token)}));
    ASSERT_EQ(addOns.size(), 1u);
    EXPECT_EQ(addOns[0]["_id"], "i-mint");

    // A terminal's session works here too, and the waiter's on the terminal API: both
    // are sessions of the primary's users on an approved device.
    EXPECT_EQ(call("GET", "/api/pos/config", {device(app), session(token)}).status, 200);
}

TEST_F(WaiterApiTest, EveryWaiterRouteNeedsAnApprovedDevice)
{
    const Linked pending = link("Waiter 2");
    for (const char* path : {"/config", "/users", "/tables", "/categories", "/items", "/adds-items"}) {
        SCOPED_TRACE(path);
        const RawReply anonymous = call("GET", path);
        EXPECT_EQ(anonymous.status, 401);
        EXPECT_EQ(anonymous.body, "missing device token");
        const RawReply waiting = call("GET", path, {device(pending)});
        EXPECT_EQ(waiting.status, 403);
        EXPECT_EQ(waiting.body, "awaiting approval");
    }
    EXPECT_EQ(call("POST", "/login", {}, R"({"username":"omar","password":"pw-omar"})").body, "missing device token");
}

}  // namespace
}  // namespace korval::test

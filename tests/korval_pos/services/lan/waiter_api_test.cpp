// The waiter API's reads over real sockets: waiter apps link and sign in like terminals,
// and read the configuration, users, tables with their open orders, and the menu.
#include "lan_server_fixture.h"

#include "korval_pos/services/catalogue_seed.h"
#include "korval_pos/services/helpers/devices/pos_terminal_helper.h"
#include "korval_pos/services/helpers/sales/restaurant_table_helper.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/services/helpers/sales/session_helper.h"
#include "korval_pos/services/waiter_server/waiter_server.h"
#include "korval_shared/utils/session_utils.h"
#include "test_fixtures/shop_owner.h"
#include "test_fixtures/standard_chart.h"

#include <QThread>

#include <atomic>

namespace korval::test {
namespace {

// Holds the sign-in that the tests here share. A request shows who sends it in two separate
// headers, the device's token and the user's session token, so a test needs a linked and approved
// app first and then the token that waiterLogin returns. WaiterOrderTest builds on this class.
class WaiterApiTest : public LanServerFixture {
protected:
    // Signs omar in from the given app and returns the session token, or an empty string when the
    // reply carries none. It uses EXPECT because a gtest ASSERT cannot return from a function that
    // has a value, so a failed sign-in is recorded but the caller runs on.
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
    // One category that is sold and one that is only bought, so that /categories has something to
    // leave out.
    const Category drinks = seedCategory(db(), Category{.id = QStringLiteral("c-drinks"), .name = QStringLiteral("Drinks"),
                                                        .type = QStringLiteral("sellOnly")});
    seedCategory(db(), Category{.id = QStringLiteral("c-stock"), .name = QStringLiteral("Stock"), .type = QStringLiteral("purchaseOnly")});
    // The price includes the tax: 11.50 at 15 % is 10.00 plus 1.50, the two figures the stored
    // sale line below carries.
    seedItem(db(), Item{.id = QStringLiteral("i-tea"), .name = QStringLiteral("Tea"), .unit = QStringLiteral("u-cup"),
                        .taxPerc = 15, .category = drinks.id,
                        .units = {ItemUnit{.id = QStringLiteral("u-cup"), .item = QStringLiteral("i-tea"),
                                           .name = QStringLiteral("Cup"), .qty = 1, .price = 11.5}}});
    // The add-on has no category, which is what the request with an empty category further down
    // must find.
    seedItem(db(), Item{.id = QStringLiteral("i-mint"), .name = QStringLiteral("Mint"), .type = QStringLiteral("add"),
                        .unit = QStringLiteral("u-mint"),
                        .units = {ItemUnit{.id = QStringLiteral("u-mint"), .item = QStringLiteral("i-mint"),
                                           .name = QStringLiteral("Leaf"), .qty = 1, .price = 1}}});
    const auto table = service().restaurantTableHelper->createRestaurantTable(shopOwner(), RestaurantTable{.name = QStringLiteral("T1")});
    ASSERT_TRUE(table);
    // The worked example, as the sell screen stores it: 11.50 with 15 % tax per cup, two
    // cups, 4.60 off the line, all tax included.
    SellItem line{.item = QStringLiteral("i-tea"), .name = QStringLiteral("Tea"), .unit = QStringLiteral("u-cup"),
                  .unitName = QStringLiteral("Cup"), .qty = 2, .price = 10, .tax = 1.5, .discount = 2};
    // The right to sell is enough to save an open order; this user needs no other role.
    const User cashier{.id = QStringLiteral("u-sell"), .roles = {QStringLiteral("sell")}};
    // The stored figures per cup are before tax: 2 x (10 - 2) = 16, and 15 % of that is 2.40, so
    // the total is 18.40. The sale's discount of 4 is the line's 2 for each of two cups.
    const auto order = service().salesHelper->saveOpenOrder(
        cashier, Sell{.tax = 2.4, .discount = 4, .total = 18.4, .tableId = table->id, .status = QStringLiteral("open"), .items = {line}});
    ASSERT_TRUE(order) << order.refusal().args.join(',').toStdString();

    const Linked app = approvedTerminal("Waiter 1");
    EXPECT_EQ(json(call("GET", "/config", {device(app)}))["currency"], "SDG");
    EXPECT_EQ(json(call("GET", "/users", {device(app)})).size(), 2u);
    // The configuration and the users are open to an approved device before sign-in, since the app
    // needs them to show a login. The tables need a user session as well.
    EXPECT_EQ(call("GET", "/tables", {device(app)}).body, "missing user session");
    const RawReply wrong = call("POST", "/login", {device(app)}, R"({"username":"omar","password":"nope"})");
    EXPECT_EQ(wrong.status, 401);
    EXPECT_EQ(wrong.body, "invalid credentials");
    const QString token = waiterLogin(app);
    // The requests below send this token, so the test stops here rather than fail on each of them.
    ASSERT_EQ(token.size(), 32);

    const Json tables = json(call("GET", "/tables", {device(app), session(token)}));
    ASSERT_EQ(tables.size(), 1u);
    // The table carries its open order's id and lines, so one request is enough to draw the
    // tables.
    EXPECT_EQ(tables[0]["openSaleId"], ss(*order->id));
    ASSERT_EQ(tables[0]["items"].size(), 1u);
    const Json wireLine = tables[0]["items"][0];
    // The wire mixes its bases: the price is for one cup with tax (10 + 1.50), while tax and
    // discount are for the whole line. The tax is 2 x 8 x 0.15 = 2.40 after the discount, and the
    // discount is 2 x 2 x 1.15 = 4.60 with tax.
    EXPECT_DOUBLE_EQ(wireLine["price"].get<double>(), 11.5);
    EXPECT_DOUBLE_EQ(wireLine["tax"].get<double>(), 2.4);
    EXPECT_DOUBLE_EQ(wireLine["discount"].get<double>(), 4.6);
    // An app can work out what the line costs from the wire alone: 2 x 11.50 - 4.60 = 18.40, the
    // stored total.
    EXPECT_DOUBLE_EQ(wireLine["qty"].get<double>() * wireLine["price"].get<double>() - wireLine["discount"].get<double>(), 18.4);

    const Json categories = json(call("GET", "/categories", {device(app), session(token)}));
    // The purchaseOnly category is left out, as a waiter cannot sell from it.
    ASSERT_EQ(categories.size(), 1u);
    EXPECT_EQ(categories[0]["_id"], "c-drinks");
    const Json items = json(call("GET", "/items?category=c-drinks", {device(app), session(token)}));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]["units"][0]["price"], 11.5);
    // Leaving the category out and sending it empty are different requests: without it both items
    // come back, and with an empty one only those that have no category.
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
    // This app is linked but not approved, so its token is known and still opens nothing. That is
    // the difference between the 403 and the 401 in the loop.
    const Linked pending = link("Waiter 2");
    for (const char* path : {"/config", "/users", "/tables", "/categories", "/items", "/adds-items"}) {
        SCOPED_TRACE(path);
        // With no device token the answer is 401 for each route, including those that would also
        // need a session: the device is checked before the user.
        const RawReply anonymous = call("GET", path);
        EXPECT_EQ(anonymous.status, 401);
        EXPECT_EQ(anonymous.body, "missing device token");
        const RawReply waiting = call("GET", path, {device(pending)});
        EXPECT_EQ(waiting.status, 403);
        EXPECT_EQ(waiting.body, "awaiting approval");
    }
    // Sign-in is behind the device check too; the right password from an unlinked device gets the
    // same refusal.
    EXPECT_EQ(call("POST", "/login", {}, R"({"username":"omar","password":"pw-omar"})").body, "missing device token");
}

TEST_F(WaiterApiTest, TheWebSocketOpensOnlyForAnApprovedDeviceAndEndsWithTheServer)
{
    const Linked app = approvedTerminal("Waiter 1");
    // The head is left without its closing blank line so that a token header can still be added.
    // Whoever sends it must add the last line end, or the server would go on waiting for headers.
    const QByteArray upgrade = "GET /ws HTTP/1.1\r\nhost: x\r\nupgrade: websocket\r\nconnection: Upgrade\r\n"
                               "sec-websocket-key: dGhlIHNhbXBsZSBub25jZQ==\r\nsec-websocket-version: 13\r\n";
    // An approved device asking without the upgrade headers gets a 404, so the route cannot be
    // read as an ordinary page.
    const RawReply plain = call("GET", "/ws", {device(app)});
    EXPECT_EQ(plain.status, 404);
    EXPECT_EQ(plain.body, "Only WebSocket connections are supported.");
    // The first round sends no token and the second a well-formed one that belongs to no linked
    // device. Both must be refused during the handshake, before any WebSocket exists.
    for (const QByteArray& token : {QByteArray(), QByteArray("x-pos-device-token: 0123456789abcdef0123456789abcdef\r\n")}) {
        RawConnection refused(port());
        refused.send(upgrade + token + "\r\n");
        EXPECT_TRUE(refused.closedWithin(2000));
        EXPECT_TRUE(refused.received.startsWith("HTTP/1.1 401")) << refused.received.toStdString();
    }
    // A refused handshake must not be counted, or refusals would use up the room for real sockets.
    EXPECT_EQ(server().openWebSockets(), 0);

    RawConnection socket(port());
    socket.send(upgrade + device(app) + "\r\n\r\n");
    // The half second has two uses: it shows that the server keeps the connection, and it gives
    // the 101 reply time to arrive in `received` for the next check.
    EXPECT_FALSE(socket.closedWithin(500));
    EXPECT_TRUE(socket.received.startsWith("HTTP/1.1 101")) << socket.received.toStdString();
    EXPECT_EQ(server().openWebSockets(), 1);
    // Stopping the server has to close upgraded connections as well, since nothing else would end
    // them while the app stays silent.
    server().stop();
    EXPECT_TRUE(socket.closedWithin(2000));
}

// A device that opens a new WebSocket on every reconnect holds only a few (the oldest
// close); a device whose last session ends, or that is revoked, loses them all.
TEST_F(WaiterApiTest, ADevicesWebSocketsAreCappedAndCloseWhenItIsRevoked)
{
    const Linked app = approvedTerminal("Waiter 1");
    const Linked other = approvedTerminal("Waiter 2");
    const QByteArray upgrade = "GET /ws HTTP/1.1\r\nhost: x\r\nupgrade: websocket\r\nconnection: Upgrade\r\n"
                               "sec-websocket-key: dGhlIHNhbXBsZSBub25jZQ==\r\nsec-websocket-version: 13\r\n";
    // Opens one WebSocket for a device and waits for its 101 before returning. The wait fixes the
    // order in which the sockets were opened, which the checks on the oldest ones depend on. The
    // caller owns the connection.
    const auto open = [&](const Linked& who) {
        auto socket = std::make_unique<RawConnection>(port());
        socket->send(upgrade + device(who) + "\r\n\r\n");
        EXPECT_FALSE(socket->closedWithin(300));
        EXPECT_TRUE(socket->received.startsWith("HTTP/1.1 101")) << socket->received.toStdString();
        return socket;
    };
    std::vector<std::unique_ptr<RawConnection>> own;
    // Each one is open when it is made; the later ones push out the earlier ones.
    for (int i = 0; i < 5; ++i) own.push_back(open(app));
    const auto othersSocket = open(other);
    // Five opened and three closed leaves two, the newest. The closed ones are at positions 0 to
    // 2, so it is the oldest that give way and not the new arrival.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(own[static_cast<std::size_t>(i)]->closedWithin(2000)) << i;
    EXPECT_FALSE(own[3]->closedWithin(100));
    // The two that are left to the first device and the one of the other device. The limit is held
    // for each device on its own, so the other's socket neither counts against it nor is closed by
    // it.
    EXPECT_EQ(server().openWebSockets(), server().limits.maxWebSocketsPerOwner + 1);

    // Signing its last session out closes the other device's socket.
    const QString othersSession = waiterLogin(other);
    // The socket was opened with the device token alone, before anyone had signed in on that
    // device. It still closes when the device's last session ends.
    EXPECT_EQ(call("POST", "/api/pos/logout", {device(other), session(othersSession)}).status, 200);
    EXPECT_TRUE(othersSocket->closedWithin(2000));

    // The helper is called directly here and not through the server, so the server is told in the
    // next line to drop the device's sockets.
    ASSERT_TRUE(service().posTerminalHelper->revokeTerminal(User{.roles = {QStringLiteral("posManage")}}, app.terminalId));
    server().closeDeviceSockets(app.terminalId);
    EXPECT_TRUE(own[3]->closedWithin(2000));
    EXPECT_TRUE(own[4]->closedWithin(2000));
    // Closed sockets are also taken out of the count, which is what makes room for new ones.
    EXPECT_EQ(server().openWebSockets(), 0);
}

// The menu's text is what the JSON library writes for the same values, byte for byte:
// escapes, broken UTF-8 stored by another program, missing values and awkward numbers.
TEST_F(WaiterApiTest, TheMenuIsWrittenExactlyAsTheJsonLibraryWritesIt)
{
    // Texts as bytes (X'…'), so that what no QString can hold is stored as it is.
    db().executeScript(QStringLiteral(
        "INSERT INTO items (id, name, nameEn, image, type, unit, category, categoryName, taxPerc, price, qty) VALUES "
        "('i-1', CAST(X'22515C0A09017F' AS TEXT), CAST(X'41FF42' AS TEXT), NULL, NULL, 'u-1', NULL, 'شاي', 15, NULL, 0),"
        "('i-2', CAST(X'E282' AS TEXT), CAST(X'EDA080' AS TEXT), CAST(X'C0AF' AS TEXT), 'add', 'u-2', 'c', "
        "CAST(X'F09F9880' AS TEXT), 0.1, 1e21, 1e-7);"
        // Units stored out of their items' order, and one whose item is gone.
        "INSERT INTO item_units (id, item, name, nameEn, serialNo, qty, price) VALUES "
        "('u-1', 'i-1', 'كوب', NULL, '62001', 3, 11.5), ('u-2', 'i-2', 'Leaf', NULL, '', 0.30000000000000004, 0),"
        "('u-gone', 'i-gone', 'Gone', NULL, '1', 1, 1),"
        "('u-1b', 'i-1', 'Tray', 'Tray', CAST(X'F4908080' AS TEXT), 123456789012, 2.675);"));
    // Turns hex into a std::string without passing through QString, which would replace bytes that
    // are not valid UTF-8 and so hide the difference being tested.
    const auto bytes = [](const char* hex) { return QByteArray::fromHex(hex).toStdString(); };
    // Builds the expected JSON of one unit. nameEn is passed as Json, not as a string, so that a
    // missing name can be null, while an empty serial number stays an empty string.
    const auto unit = [](std::string id, std::string name, Json nameEn, std::string serial, double qty, double price) {
        Json u = Json::object();
        u["_id"] = id, u["name"] = name, u["nameEn"] = nameEn, u["serialNo"] = serial, u["qty"] = qty, u["price"] = price;
        return u;
    };
    // Columns that are NULL come out as null, except the type, where NULL is written as "item".
    // The numbers are given as doubles (15.0, 0.0) because a whole number in a column must still
    // be written as the library writes a double.
    Json first = Json::object();
    first["_id"] = "i-1", first["name"] = bytes("22515C0A09017F"), first["nameEn"] = bytes("41FF42"), first["image"] = nullptr;
    first["type"] = "item", first["unit"] = "u-1", first["category"] = nullptr, first["categoryName"] = "شاي";
    first["taxPerc"] = 15.0, first["price"] = nullptr, first["qty"] = 0.0;
    // The units are grouped under their item although u-2 was stored between u-1 and u-1b. The
    // unit whose item is gone must turn up nowhere.
    first["units"] = Json::array({unit("u-1", "كوب", nullptr, "62001", 3, 11.5),
                                  unit("u-1b", "Tray", "Tray", bytes("F4908080"), 123456789012, 2.675)});
    Json second = Json::object();
    second["_id"] = "i-2", second["name"] = bytes("E282"), second["nameEn"] = bytes("EDA080"), second["image"] = bytes("C0AF");
    second["type"] = "add", second["unit"] = "u-2", second["category"] = "c", second["categoryName"] = bytes("F09F9880");
    // Very large and very small numbers, where the library changes to an exponent; a writer with a
    // format of its own would differ here.
    second["taxPerc"] = 0.1, second["price"] = 1e21, second["qty"] = 1e-7;
    // This quantity needs 17 significant digits. Written with fewer it would become 0.3, which is
    // another double.
    second["units"] = Json::array({unit("u-2", "Leaf", nullptr, "", 0.30000000000000004, 0)});

    const Linked app = approvedTerminal("Waiter 1");
    const QString token = waiterLogin(app);
    const RawReply menu = call("GET", "/items", {device(app), session(token)});
    ASSERT_EQ(menu.status, 200);
    // The comparison is on the text and not on parsed values, so a different escape, key order,
    // space or number format fails it.
    EXPECT_EQ(menu.body.toStdString(), dumpJson(Json::array({first, second})));
    // The add-ons route must write the same bytes for the same item as the full menu does.
    const RawReply addOns = call("GET", "/adds-items", {device(app), session(token)});
    EXPECT_EQ(addOns.body.toStdString(), dumpJson(Json::array({second})));
    // A category that nothing belongs to is an empty list and not an error.
    EXPECT_EQ(call("GET", "/items?category=nothing", {device(app), session(token)}).body, "[]");
}

// A shop with tea (11.50 a cup, 15 %, no lower than 5.00 a cup), a tray of six, an add-on
// and one table; a waiter app approved and signed in.
class WaiterOrderTest : public WaiterApiTest {
protected:
    // The base SetUp comes first because the seeding needs its database and services. The table
    // and the sign-in come last, so each test starts with a token, a table without an order, and
    // known stock.
    void SetUp() override
    {
        WaiterApiTest::SetUp();
        seedStandardChart(service());
        // The three cups in stock and the lowest price of 5.00 are what the refusal tests run
        // into. The tray is a second unit of the same item, used to show that units are kept on
        // separate lines.
        seedItem(db(), Item{.id = QStringLiteral("i-tea"), .name = QStringLiteral("Tea"), .unit = QStringLiteral("u-cup"),
                            .taxPerc = 15, .qty = 3,
                            .units = {ItemUnit{.id = QStringLiteral("u-cup"), .item = QStringLiteral("i-tea"),
                                               .name = QStringLiteral("Cup"), .qty = 1, .price = 11.5, .minSellPrice = 5},
                                      ItemUnit{.id = QStringLiteral("u-tray"), .item = QStringLiteral("i-tea"),
                                               .name = QStringLiteral("Tray"), .qty = 6, .price = 60}}});
        // Cake is given no tax rate and plenty of stock, so the tests that bill or post many times
        // use it without meeting a stock refusal.
        seedItem(db(), Item{.id = QStringLiteral("i-cake"), .name = QStringLiteral("Cake"), .unit = QStringLiteral("u-slice"),
                            .qty = 100, .units = {ItemUnit{.id = QStringLiteral("u-slice"), .item = QStringLiteral("i-cake"),
                                               .name = QStringLiteral("Slice"), .qty = 1, .price = 8}}});
        seedItem(db(), Item{.id = QStringLiteral("i-mint"), .name = QStringLiteral("Mint"), .type = QStringLiteral("add"),
                            .unit = QStringLiteral("u-mint"),
                            .units = {ItemUnit{.id = QStringLiteral("u-mint"), .item = QStringLiteral("i-mint"),
                                               .name = QStringLiteral("Leaf"), .qty = 1, .price = 1.15}}});
        // A second add-on, so that tests can send two in either order and tell one set from
        // another.
        seedItem(db(), Item{.id = QStringLiteral("i-lemon"), .name = QStringLiteral("Lemon"), .type = QStringLiteral("add"),
                            .unit = QStringLiteral("u-lemon"),
                            .units = {ItemUnit{.id = QStringLiteral("u-lemon"), .item = QStringLiteral("i-lemon"),
                                               .name = QStringLiteral("Slice"), .qty = 1, .price = 0.5}}});
        tableId = *service().restaurantTableHelper->createRestaurantTable(shopOwner(), RestaurantTable{.name = QStringLiteral("T1")})->id;
        app = approvedTerminal("Waiter 1");
        token = waiterLogin(app);
    }
    // Posts order lines to the fixture's table. An empty sessionToken stands for the waiter signed
    // in by SetUp. The caller chooses the request id: a new one adds lines, and a repeated one is
    // a resend.
    RawReply postItems(const QByteArray& lines, const QByteArray& requestId, const QString& sessionToken = {})
    {
        return call("POST", "/items?table=" + tableId.toUtf8(),
                    {device(app), session(sessionToken.isEmpty() ? token : sessionToken), "x-request-id: " + requestId},
                    lines);
    }
    // Reads the order from the database anew, so a copy taken before a request must be fetched
    // again to see its effect. Empty when the table has no open order.
    std::optional<Sell> openOrder() { return service().salesHelper->findOpenSaleForTable(tableId); }
    // Adds the sellEdit role, without which a discount is refused. The session from SetUp stays in
    // use, so the new right must count without signing in again. A failed ASSERT in here ends only
    // this helper and not the test that called it.
    void grantDiscounts()
    {
        auto omar = service().userHelper->findUserByUsername(QStringLiteral("omar"));
        ASSERT_TRUE(omar);
        omar->roles << QStringLiteral("sellEdit");
        ASSERT_TRUE(service().userHelper->updateUser(User{.roles = roles::allRoles()}, *omar));
    }

    QString tableId;
    Linked app;
    QString token;
};

TEST_F(WaiterOrderTest, LinesSentTwiceAreStoredOnceAndLikeLinesMerge)
{
    // The first line names its item as "item" and the second as "itemId"; both are accepted. The
    // price of 0.01 is there to be ignored.
    const QByteArray lines = R"([{"item":"i-tea","unit":"u-cup","qty":1,"price":0.01},{"itemId":"i-cake","unit":"u-slice","qty":2}])";
    const RawReply first = postItems(lines, "order-0001");
    ASSERT_EQ(first.status, 200) << first.body.toStdString();
    // The same id with the same body is a resend, as after a lost reply. It must return the first
    // reply's bytes and leave the order as it was.
    const RawReply again = postItems(lines, "order-0001");
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.body, first.body);
    // This counts lines and not pieces: the quantities sent add up to 3.
    EXPECT_EQ(json(first)["itemsCount"], 2);
    auto order = openOrder();
    ASSERT_TRUE(order);
    EXPECT_EQ(json(first)["openSaleId"], ss(*order->id));
    ASSERT_EQ(order->items.size(), 2u);
    // The wire's price is not the shop's: the stored unit's is.
    EXPECT_DOUBLE_EQ(order->items[0].price, 10);
    // Had the resend been carried out, merging would have made this 2.
    EXPECT_DOUBLE_EQ(order->items[0].qty, 1);

    // The same item, unit and add-ons merge; another unit or other add-ons do not.
    ASSERT_EQ(postItems(R"([{"item":"i-tea","unit":"u-cup","qty":1.5},{"item":"i-tea","unit":"u-tray","qty":1},
                            {"item":"i-tea","unit":"u-cup","qty":1,"extras":["i-mint"]}])",
                        "order-0002")
                  .status,
              200);
    order = openOrder();
    // Tea and cake from before, then the tray and the tea with mint as new lines. The plain tea
    // went into the first line: 1 + 1.5 = 2.5.
    ASSERT_EQ(order->items.size(), 4u);
    EXPECT_DOUBLE_EQ(order->items[0].qty, 2.5);
    EXPECT_EQ(order->items[3].extras, QStringList{QStringLiteral("i-mint")});
    EXPECT_DOUBLE_EQ(order->items[3].priceWithTax(), 12.65);  // the add-on's 1.15 with its tax
    EXPECT_EQ(order->userName, QStringLiteral("omar"));

    // Add-ons in another order are the same add-ons; one more or one fewer is not.
    ASSERT_EQ(postItems(R"([{"item":"i-tea","unit":"u-cup","qty":1,"extras":["i-mint","i-lemon"]},
                            {"item":"i-tea","unit":"u-cup","qty":2,"extras":["i-lemon","i-mint"]},
                            {"item":"i-tea","unit":"u-cup","qty":1,"extras":["i-lemon"]}])",
                        "order-0003")
                  .status,
              200);
    order = openOrder();
    // Three lines were sent but only two are new. The first two have the same add-ons and merge
    // into 1 + 2 = 3, and the one with lemon alone stands by itself.
    ASSERT_EQ(order->items.size(), 6u);
    // The tea with mint from the second request is untouched, since having one add-on in common is
    // not enough to merge.
    EXPECT_DOUBLE_EQ(order->items[3].qty, 1);
    EXPECT_DOUBLE_EQ(order->items[4].qty, 3);
    EXPECT_EQ(order->items[5].extras, QStringList{QStringLiteral("i-lemon")});
}

TEST_F(WaiterOrderTest, TheWorkedExampleComesToEighteenFortyOnce)
{
    // The discount below would be refused without this right.
    grantDiscounts();
    // The discount is for the whole line with tax: 4.60 / 2 cups / 1.15 = 2.00 a cup, as stored.
    // The tax of 99 is ignored and worked out from the item's rate.
    const RawReply reply = postItems(R"([{"item":"i-tea","unit":"u-cup","qty":2,"price":11.5,"discount":4.6,"tax":99}])",
                                     "example-1");
    ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
    const auto order = openOrder();
    ASSERT_TRUE(order);
    ASSERT_EQ(order->items.size(), 1u);
    const SellItem& line = order->items[0];
    EXPECT_DOUBLE_EQ(line.price, 10.0);
    EXPECT_DOUBLE_EQ(line.discount, 2.0);
    // This is for one cup: (10 - 2) x 0.15 = 1.20. The order's tax below is for both, 2.40, and
    // its total is 2 x (8 + 1.20) = 18.40.
    EXPECT_DOUBLE_EQ(line.taxAfterDisc(), 1.2);
    EXPECT_DOUBLE_EQ(order->total, 18.4);
    EXPECT_DOUBLE_EQ(order->tax, 2.4);
    const Json tables = json(call("GET", "/tables", {device(app), session(token)}));
    // Reading the order back gives the discount as the app sent it, though it is stored for one
    // cup and without tax.
    EXPECT_DOUBLE_EQ(tables[0]["items"][0]["discount"].get<double>(), 4.6);
    EXPECT_DOUBLE_EQ(tables[0]["items"][0]["tax"].get<double>(), 2.4);
}

// Cake has no rate of its own: its line takes the shop's 15 %, inside its 8.00.
TEST_F(WaiterOrderTest, AnItemWithoutItsOwnTaxTakesTheShopsRate)
{
    ASSERT_EQ(postItems(R"([{"item":"i-cake","unit":"u-slice","qty":1}])", "cake-0001").status, 200);
    const auto order = openOrder();
    ASSERT_TRUE(order);
    ASSERT_EQ(order->items.size(), 1u);
    // Price and tax must add up to exactly what the guest is shown, whatever rounding divides
    // them.
    EXPECT_NEAR(order->items[0].price + order->items[0].tax, 8, 1e-9);
    // Unrounded, 8 / 1.15 is about 6.957 with 1.043 of tax. The wide tolerance also accepts
    // amounts rounded to two places: 1.04 / 6.96 is about 0.149.
    EXPECT_NEAR(order->items[0].tax / order->items[0].price, 0.15, 0.005);
}

TEST_F(WaiterOrderTest, RefusedLinesWriteNothing)
{
    // Taken before the first request, so the one comparison at the end covers each refusal in this
    // test.
    const auto before = digestTables(db());
    // Status 400 is for a request that cannot be read as order lines or lacks a usable id, and 422
    // for readable lines that the shop does not accept. The quantities sit at the edges: 10000.001
    // is one step over the limit, 1.0005 has a fourth decimal, and 1e-320 is above zero but rounds
    // to nothing. In the last case a good line comes before the bad one and must not be kept.
    const struct {
        const char* label;
        QByteArray lines;
        QByteArray requestId;
        int status;
        QByteArray body;
    } cases[] = {
        {"no request id", R"([{"item":"i-tea","unit":"u-cup","qty":1}])", "", 400, "x-request-id required"},
        {"short request id", R"([{"item":"i-tea","unit":"u-cup","qty":1}])", "abc", 400, "x-request-id required"},
        {"unit of another item", R"([{"item":"i-tea","unit":"u-slice","qty":1}])", "bad-00001", 422, "unknown item or unit"},
        {"unknown item", R"([{"item":"nope","unit":"u-cup","qty":1}])", "bad-00002", 422, "unknown item or unit"},
        {"add-on that is no add-on", R"([{"item":"i-tea","unit":"u-cup","qty":1,"extras":["i-cake"]}])", "bad-00003", 422,
         "unknown item or unit"},
        {"no quantity", R"([{"item":"i-tea","unit":"u-cup"}])", "bad-00004", 422, "invalid quantity"},
        {"too many", R"([{"item":"i-tea","unit":"u-cup","qty":10000.001}])", "bad-00005", 422, "invalid quantity"},
        {"four decimals", R"([{"item":"i-tea","unit":"u-cup","qty":1.0005}])", "bad-00006", 422, "invalid quantity"},
        {"negative", R"([{"item":"i-tea","unit":"u-cup","qty":-1}])", "bad-00007", 422, "invalid quantity"},
        {"rounds to nothing", R"([{"item":"i-tea","unit":"u-cup","qty":1e-320}])", "bad-00014", 422, "invalid quantity"},
        {"quantity as text", R"([{"item":"i-tea","unit":"u-cup","qty":"2"}])", "bad-00008", 400, "invalid order line"},
        {"discount without the right", R"([{"item":"i-tea","unit":"u-cup","qty":1,"discount":1}])", "bad-00009", 422,
         "discount not allowed"},
        {"not an array", R"({"item":"i-tea"})", "bad-00010", 400, "body must be a JSON array"},
        {"second line bad", R"([{"item":"i-tea","unit":"u-cup","qty":1},{"item":"i-tea","unit":"x","qty":1}])", "bad-00011", 422,
         "unknown item or unit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QList<QByteArray> headers{device(app), session(token)};
        // The header is left out when the case has no id, so that case tests a missing header and
        // not an empty one.
        if (!c.requestId.isEmpty()) headers << "x-request-id: " + c.requestId;
        const RawReply reply = call("POST", "/items?table=" + tableId.toUtf8(), headers, c.lines);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.body, c.body);
    }
    QByteArray many = "[";
    // The loop runs to kMaxLines inclusive and so makes one line more than is allowed.
    for (int i = 0; i <= WaiterServer::kMaxLines; ++i) many += QByteArray(i ? "," : "") + R"({"item":"i-tea","unit":"u-cup","qty":1})";
    many += "]";
    EXPECT_EQ(postItems(many, "many-00001").status, 413);
    EXPECT_EQ(call("POST", "/items?table=nowhere", {device(app), session(token), "x-request-id: bad-00012"},
                   R"([{"item":"i-tea","unit":"u-cup","qty":1}])").body,
              "table not found");

    // Beyond the cup's lowest price, even for a user who may give discounts.
    grantDiscounts();
    // Two cups are 23.00, and 23.00 - 13.02 = 9.98 leaves 4.99 a cup, just under the lowest price
    // of 5.00. A discount of 13.00 would come to exactly 5.00.
    const RawReply tooDeep = postItems(R"([{"item":"i-tea","unit":"u-cup","qty":2,"discount":13.02}])", "bad-00013");
    EXPECT_EQ(tooDeep.status, 422);
    EXPECT_EQ(tooDeep.body, "discount not allowed");
    auto after = digestTables(db());
    // The terminals table is left out on both sides, so changes to the device's own row do not
    // count as something written by a refused line.
    after.erase(QStringLiteral("pos_terminals"));
    auto expected = before;
    expected.erase(QStringLiteral("pos_terminals"));
    // The users table did change, because grantDiscounts gave omar a role.
    after.erase(QStringLiteral("users"));
    expected.erase(QStringLiteral("users"));
    EXPECT_EQ(after, expected);
}

TEST_F(WaiterOrderTest, AnInvoiceSentTwiceMakesOneSaleAndTakesTheOrderAway)
{
    ASSERT_EQ(postItems(R"([{"item":"i-tea","unit":"u-cup","qty":2},{"item":"i-cake","unit":"u-slice","qty":1}])", "lines-0001").status,
              200);
    // Read before billing, because the open order is gone afterwards and its total is needed for
    // comparison.
    const auto order = openOrder();
    ASSERT_TRUE(order);
    // Bills the table under the given request id. The query names another user on purpose; the
    // server must go by the session.
    const auto invoice = [&](const QByteArray& requestId) {
        return call("POST", "/invoice?table=" + tableId.toUtf8() + "&user=someone-else",
                    {device(app), session(token), "x-request-id: " + requestId}, R"({"type":"cash"})");
    };
    const RawReply first = invoice("invoice-0001");
    ASSERT_EQ(first.status, 200) << first.body.toStdString();
    // The resend comes when the table no longer has an open order, so it can only be answered from
    // the kept reply and not by billing again.
    EXPECT_EQ(invoice("invoice-0001").body, first.body);
    const Json reply = json(first);
    const auto sale = service().salesHelper->findSale(qs(reply["_id"].get<std::string>()));
    ASSERT_TRUE(sale);
    EXPECT_EQ(reply["invoiceNo"], ss(sale->invoiceNo));
    EXPECT_FALSE(sale->invoiceNo.isEmpty());
    EXPECT_DOUBLE_EQ(sale->total, order->total);
    EXPECT_DOUBLE_EQ(reply["total"].get<double>(), order->total);
    EXPECT_EQ(sale->items.size(), 2u);
    // The waiter is who signed in, not who the query names.
    EXPECT_EQ(sale->waiterName, std::optional<QString>(QStringLiteral("omar")));
    // One sale that is not open shows that the resend made no second invoice.
    EXPECT_EQ(db().queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM sales WHERE status != 'open'"))->at("n"), 1);
    EXPECT_FALSE(openOrder());
    // With a new id this is a new request, and there is nothing left on the table to bill.
    const RawReply none = invoice("invoice-0002");
    EXPECT_EQ(none.status, 404);
    EXPECT_EQ(none.body, "no open sale for this table");
}

// A table billed by its waiter is stored paid as the till stores a sale of that kind,
// and the shift's figures count it so.
TEST_F(WaiterOrderTest, ABilledTableIsStoredPaidAsTheTillStoresIt)
{
    // The payment types on the wire ("cash", "ePayment") are stored under the till's own names. A
    // body without a type is taken as cash.
    const struct {
        QByteArray body;
        const char* type;
        bool cash;  // paid in cash, else electronically
    } cases[] = {
        {R"({"type":"cash"})", "Cash", true},
        {"{}", "Cash", true},
        {R"({"type":"ePayment"})", "E-Payment", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        ++n;
        // The ids carry the round's number. With a repeated id the server would answer from the
        // earlier round instead of making a new order and bill. Two slices at 8.00 make the 16
        // checked below.
        ASSERT_EQ(postItems(R"([{"item":"i-cake","unit":"u-slice","qty":2}])", "paid-lines-000" + QByteArray::number(n)).status, 200);
        const RawReply billed = call("POST", "/invoice?table=" + tableId.toUtf8(),
                                     {device(app), session(token), "x-request-id: paid-bill-000" + QByteArray::number(n)}, c.body);
        ASSERT_EQ(billed.status, 200) << billed.body.toStdString();
        const auto sale = service().salesHelper->findSale(qs(json(billed)["_id"].get<std::string>()));
        ASSERT_TRUE(sale);
        EXPECT_EQ(sale->type, QString::fromLatin1(c.type));
        EXPECT_DOUBLE_EQ(sale->total, 16);
        // The whole amount goes into one of the two payment fields and the other stays 0, so the
        // money is not counted twice.
        EXPECT_DOUBLE_EQ(sale->cash, c.cash ? 16 : 0);
        EXPECT_DOUBLE_EQ(sale->ePayment, c.cash ? 0 : 16);
        EXPECT_EQ(sale->paid, std::optional<double>(16));
        // The column is read directly as well, to show that the paid amount is really stored and
        // not only worked out when the sale is loaded.
        const auto row = db().queryOne(QStringLiteral("SELECT paid FROM sales WHERE id = ?"), {jText(*sale->id)});
        ASSERT_TRUE(row);
        EXPECT_FALSE((*row)["paid"].is_null());
    }
    // The waiter's shift counts all three as paid.
    const auto omar = service().userHelper->findUserByUsername(QStringLiteral("omar"));
    ASSERT_TRUE(omar);
    // The shift begins an hour back, so the three bills made just now fall inside it.
    const Session shift{.user = idText(omar->id), .userName = omar->name,
                        .started = DateTime::fromQDateTime(QDateTime::currentDateTime().addSecs(-3600))};
    SessionUtils figures;
    figures.generateFromGroups(service().sessionHelper->shiftDocuments(shift, DateTime::now()));
    // Three bills of 16. The paid figure equals the total only if the electronic payment counts as
    // paid along with the cash ones.
    EXPECT_DOUBLE_EQ(figures.total, 48);
    EXPECT_DOUBLE_EQ(figures.paid, 48);
}

TEST_F(WaiterOrderTest, ARefusedInvoiceSaysWhyAndKeepsTheOrder)
{
    // Four cups with three in stock.
    ASSERT_EQ(postItems(R"([{"item":"i-tea","unit":"u-cup","qty":4}])", "lines-0001").status, 200);
    // Taken after the lines are stored, so the comparison at the end shows that the order is still
    // there unchanged.
    auto before = digestTables(db());
    before.erase(QStringLiteral("pos_terminals"));
    const RawReply refused = call("POST", "/invoice?table=" + tableId.toUtf8(),
                                  {device(app), session(token), "x-request-id: invoice-0001"}, "{}");
    EXPECT_EQ(refused.status, 422);
    EXPECT_TRUE(refused.body.startsWith("sale refused: ")) << refused.body.toStdString();
    // The prefix alone does not help a waiter; a reason must follow it.
    EXPECT_GT(refused.body.size(), QByteArray("sale refused: ").size());
    EXPECT_FALSE(refused.body.contains("refusal ")) << refused.body.toStdString();
    // Anything but the texts named is refused, a number or null as much as a wrong text.
    const std::pair<QByteArray, QByteArray> badChoices[] = {
        {R"({"type":"barter"})", "invalid payment type"},
        {R"({"type":1})", "invalid payment type"},
        {R"({"orderType":"<b>anything at all</b>"})", "invalid order type"},
        {R"({"type":"ePayment","orderType":3})", "invalid order type"},
        {R"({"orderType":null})", "invalid order type"},
        {R"({"orderType":["parcel"]})", "invalid order type"},
        {R"({"orderType":"Parcel"})", "invalid order type"},
    };
    // Starts at 2 because invoice-0001 was used above. Each request needs an id of its own, or the
    // reply could be about the id and not about the choice sent.
    int n = 2;
    for (const auto& [body, refusal] : badChoices) {
        SCOPED_TRACE(body.toStdString());
        const RawReply bad = call("POST", "/invoice?table=" + tableId.toUtf8(),
                                  {device(app), session(token), "x-request-id: invoice-000" + QByteArray::number(n++)}, body);
        // The order is still short of stock, so a choice let through would end in a 422. The 400
        // shows that the choices are checked before the sale is tried.
        EXPECT_EQ(bad.status, 400);
        EXPECT_EQ(bad.body, refusal);
    }
    auto after = digestTables(db());
    after.erase(QStringLiteral("pos_terminals"));
    EXPECT_EQ(after, before);
    ASSERT_TRUE(openOrder());
}

// A sale refused for stock says why in English, the item and its unit by their English
// names where they have them (the shop's screen shows the names it stores).
TEST_F(WaiterOrderTest, AStockRefusalNamesTheItemAndItsUnitInEnglish)
{
    // The stock is below zero from the start, to check that the message gives a negative amount as
    // it is.
    seedItem(db(), Item{.id = QStringLiteral("i-rice"), .name = QStringLiteral("أرز بسمتي"),
                        .nameEn = QStringLiteral("Basmati rice"), .unit = QStringLiteral("u-kilo"), .qty = -2,
                        .units = {ItemUnit{.id = QStringLiteral("u-kilo"), .item = QStringLiteral("i-rice"),
                                           .name = QStringLiteral("كيلو"), .nameEn = QStringLiteral("Kilo"), .qty = 1,
                                           .price = 9.35}}});
    const struct {
        QByteArray lines;
        QByteArray reason;
    } cases[] = {
        {R"([{"item":"i-rice","unit":"u-kilo","qty":1.25}])",
         "Insufficient stock for Basmati rice.\nAvailable: -2.00 Kilo\nRequired: 1.25 Kilo"},
        // No English names: the stored ones.
        {R"([{"item":"i-tea","unit":"u-cup","qty":4}])", "Insufficient stock for Tea.\nAvailable: 3.00 Cup\nRequired: 4.00 Cup"},
    };
    int n = 1;
    for (const auto& [lines, reason] : cases) {
        SCOPED_TRACE(lines.toStdString());
        // Lines are accepted although the stock does not cover them; stock is checked only when
        // the table is billed.
        ASSERT_EQ(postItems(lines, "lines-000" + QByteArray::number(n)).status, 200);
        const RawReply refused = call("POST", "/invoice?table=" + tableId.toUtf8(),
                                      {device(app), session(token), "x-request-id: invoice-000" + QByteArray::number(n)}, "{}");
        EXPECT_EQ(refused.status, 422);
        // The whole text is compared, with its line breaks and its two decimals (1.25, 3.00).
        EXPECT_EQ(refused.body, "sale refused: " + reason);
        // The refused order stays open, so it is deleted here. Otherwise the next case would be
        // billed together with the rice.
        ASSERT_TRUE(service().salesHelper->deleteOpenOrder(shopOwner(), openOrder()->id.value()));
        ++n;
    }
}

// Eight addresses with sixteen connections each, every one a whole head and a body of a
// byte now and then (opened again when cut), fill the server; a tablet on an address of
// its own still has its probes, sign-ins and orders answered, every time.
TEST_F(WaiterOrderTest, SlowBodiesOnEveryConnectionLeaveATabletServed)
{
    // The limits are read from the server, so the test fills it whatever they are set to.
    const int cap = server().limits.maxConnections;
    const int share = server().limits.maxPerAddress;
    // Announces 60000 bytes and sends one. The head is complete, so a time limit on heads alone
    // would not end these connections.
    const QByteArray slowHead = "POST /api/pos/login HTTP/1.1\r\nhost: x\r\ncontent-type: application/json\r\n"
                                "content-length: 60000\r\n\r\n{";
    // The two flags are shared between the threads: the tablet waits for `filled`, and the slow
    // peers go on until `done`. The statuses are written by the tablet alone and read once both
    // have ended.
    std::atomic<bool> filled{false}, done{false};
    std::vector<int> statuses;
    const auto attacker = [&] {
        std::vector<std::unique_ptr<RawConnection>> held;
        const auto open = [&](int i) {
            // The second argument chooses the address the connection comes from. With a share of
            // 16, connections 0 to 15 use number 10, the next sixteen number 11, and so on, so no
            // address goes over its own limit. The tablet uses number 2.
            auto connection = std::make_unique<RawConnection>(port(), 10 + i / share);
            connection->send(slowHead);
            return connection;
        };
        for (int i = 0; i < cap; ++i) held.push_back(open(i));
        // Waits up to 5 seconds (1000 x 5 ms) for the server to be full. It then goes on in any
        // case, so the tablet's thread cannot wait for ever.
        for (int i = 0; i < 1000 && server().openConnections() < cap; ++i) QThread::msleep(5);
        filled = true;
        while (!done) {
            for (int i = 0; i < cap; ++i) {
                auto& connection = held[static_cast<std::size_t>(i)];
                // At one byte every 50 ms a body of 60000 bytes would take about 50 minutes, so
                // none is finished during the test. A connection that the server cuts is replaced
                // at once to keep up the pressure.
                if (connection->stillOpen()) connection->send(" ");
                else connection = open(i);
            }
            QThread::msleep(50);
        }
    };
    const auto tablet = [&] {
        while (!filled) QThread::msleep(5);
        for (int round = 0; round < 5; ++round) {
            // One request on a new connection with 5 seconds to be answered, so the tablet has to
            // get in again each time while the server is full.
            const auto from = [&](const QByteArray& bytes) { return rawExchangeHere(port(), bytes, 5000, false, 2).status; };
            statuses.push_back(from(request("GET", "/api/health")));
            statuses.push_back(from(request("POST", "/login", {device(app)}, R"({"username":"omar","password":"pw-omar"})")));
            // A new id for each round makes each post count, which the quantity at the end relies
            // on.
            statuses.push_back(from(request("POST", "/items?table=" + tableId.toUtf8(),
                                            {device(app), session(token), "x-request-id: slow-bodies-" + QByteArray::number(round)},
                                            R"([{"item":"i-cake","unit":"u-slice","qty":1}])")));
        }
        // Must be set once the rounds are over, as the slow peers loop until they see it.
        done = true;
    };
    runBeside({attacker, tablet});
    // Five rounds of three requests, each answered with 200.
    EXPECT_EQ(statuses, std::vector<int>(15, 200));
    ASSERT_TRUE(openOrder());
    // The five posts of one slice merged into a single line, so none was lost or carried out
    // twice.
    EXPECT_DOUBLE_EQ(openOrder()->items.at(0).qty, 5);
}

// WebSockets hold at most half the connections: approved devices asking for their two
// each past that are refused, and with every other slot held by idle peers a tablet's
// probes, sign-ins and orders are still answered.
TEST_F(WaiterOrderTest, WebSocketsLeaveHalfTheConnectionsToRequests)
{
    // The limits are changed while the server is stopped and hold from the next start. The app and
    // the session from SetUp remain valid after it.
    server().stop();
    server().limits.maxConnections = 16;
    server().limits.maxPerAddress = 4;
    server().start();
    const QByteArray upgrade = "GET /ws HTTP/1.1\r\nhost: x\r\nupgrade: websocket\r\nconnection: Upgrade\r\n"
                               "sec-websocket-key: dGhlIHNhbXBsZSBub25jZQ==\r\nsec-websocket-version: 13\r\n";
    std::vector<Linked> apps;
    // Eight devices with two sockets each ask for 16. Each stays within the limit for one device,
    // so the refusals must come from the limit on WebSockets as a whole.
    for (int i = 0; i < 8; ++i) apps.push_back(approvedTerminal("Waiter app " + QByteArray::number(i)));
    std::vector<std::unique_ptr<RawConnection>> sockets;
    int accepted = 0, refused = 0;
    for (int i = 0; i < 16; ++i) {
        // Four connections for each address, which is just what maxPerAddress allows; that limit
        // must not be what refuses them.
        sockets.push_back(std::make_unique<RawConnection>(port(), 10 + i / 4));
        sockets.back()->send(upgrade + device(apps[static_cast<std::size_t>(i / 2)]) + "\r\n\r\n");
        // Called for the wait, in which the reply arrives; the result is not used because both
        // outcomes are expected here.
        sockets.back()->closedWithin(300);
        accepted += sockets.back()->received.startsWith("HTTP/1.1 101") ? 1 : 0;
        refused += sockets.back()->received.startsWith("HTTP/1.1 503") &&
                           sockets.back()->received.endsWith("too many WebSockets") ? 1 : 0;
    }
    // Half of the 16 connections.
    EXPECT_EQ(accepted, 8);
    EXPECT_EQ(refused, 8);
    EXPECT_EQ(server().openWebSockets(), 8);
    std::vector<std::unique_ptr<RawConnection>> idle;
    // Eight peers that send nothing, four to an address, take the other half. With the 8 sockets
    // that is 8 + 8 = 16, so the server is full before the tablet's first request.
    for (int i = 0; i < 8; ++i) idle.push_back(std::make_unique<RawConnection>(port(), 20 + i / 4));
    std::vector<int> statuses;
    for (int round = 0; round < 5; ++round) {
        const auto from = [&](const QByteArray& bytes) { return rawExchange(port(), bytes, 5000, false, 2).status; };
        statuses.push_back(from(request("GET", "/api/health")));
        statuses.push_back(from(request("POST", "/login", {device(app)}, R"({"username":"omar","password":"pw-omar"})")));
        statuses.push_back(from(request("POST", "/items?table=" + tableId.toUtf8(),
                                        {device(app), session(token), "x-request-id: sockets-" + QByteArray::number(round)},
                                        R"([{"item":"i-cake","unit":"u-slice","qty":1}])")));
    }
    EXPECT_EQ(statuses, std::vector<int>(15, 200));
    // Room for the tablet was not made by closing a WebSocket.
    EXPECT_EQ(server().openWebSockets(), 8);
}

// Merging never passes the limit a single line is held to: not over several requests,
// nor within one.
TEST_F(WaiterOrderTest, TheQuantityLimitHoldsForTheMergedLine)
{
    // Exactly the largest quantity a line may have, so the stored line has no room left.
    const QByteArray tenThousand = R"([{"item":"i-cake","unit":"u-slice","qty":10000}])";
    ASSERT_EQ(postItems(tenThousand, "limit-0001").status, 200);
    const auto before = digestTables(db());
    // One request goes far over the limit, and the other by 0.001, the smallest step a quantity
    // can have.
    for (const auto& [lines, requestId] :
         {std::pair<QByteArray, QByteArray>{tenThousand, "limit-0002"},
          {R"([{"item":"i-cake","unit":"u-slice","qty":0.001}])", "limit-0003"}}) {
        const RawReply refused = postItems(lines, requestId);
        EXPECT_EQ(refused.status, 422);
        EXPECT_EQ(refused.body, "invalid quantity");
    }
    EXPECT_EQ(digestTables(db()), before);
    EXPECT_DOUBLE_EQ(openOrder()->items[0].qty, 10000);

    // Each line is within the limit, but together they make 10000.001, so the check has to look at
    // the merged quantity. The whole request is refused, the first line included.
    const RawReply twoHalves = postItems(R"([{"item":"i-tea","unit":"u-tray","qty":6000},{"item":"i-tea","unit":"u-tray","qty":4000.001}])",
                                         "limit-0004");
    EXPECT_EQ(twoHalves.status, 422);
    EXPECT_EQ(twoHalves.body, "invalid quantity");
    // The same pair at exactly 10000 is accepted: the limit itself is allowed.
    ASSERT_EQ(postItems(R"([{"item":"i-tea","unit":"u-tray","qty":6000},{"item":"i-tea","unit":"u-tray","qty":4000}])",
                        "limit-0005").status,
              200);
    EXPECT_DOUBLE_EQ(openOrder()->items[1].qty, 10000);
}

// An id names one request: under it, another request gets 409 and writes nothing, on
// this table or another, and the first request sent again still gets its kept reply.
TEST_F(WaiterOrderTest, ARequestIdAnswersOnlyItsOwnRequest)
{
    const QString other = *service().restaurantTableHelper->createRestaurantTable(shopOwner(), RestaurantTable{.name = QStringLiteral("T3")})->id;
    const QByteArray tea = R"([{"item":"i-tea","unit":"u-cup","qty":2}])";
    const RawReply first = postItems(tea, "order-0001");
    ASSERT_EQ(first.status, 200);
    const auto before = digestTables(db());
    // The same id and table with other lines, and then the same id and lines for another table.
    // Either difference makes it another request, so both the body and the table belong to what an
    // id stands for.
    const RawReply otherBody = postItems(R"([{"item":"i-cake","unit":"u-slice","qty":5}])", "order-0001");
    const RawReply otherTable = call("POST", "/items?table=" + other.toUtf8(),
                                     {device(app), session(token), "x-request-id: order-0001"}, tea);
    for (const RawReply& refused : {otherBody, otherTable}) {
        EXPECT_EQ(refused.status, 409);
        EXPECT_EQ(refused.body, "x-request-id used for another request");
    }
    EXPECT_EQ(digestTables(db()), before);
    // The refused attempts have not replaced the reply kept under this id.
    EXPECT_EQ(postItems(tea, "order-0001").body, first.body);

    // A bill under another table's id leaves that table open and unbilled.
    ASSERT_EQ(call("POST", "/items?table=" + other.toUtf8(), {device(app), session(token), "x-request-id: order-0002"},
                   R"([{"item":"i-cake","unit":"u-slice","qty":1}])").status,
              200);
    const RawReply billed = call("POST", "/invoice?table=" + tableId.toUtf8(),
                                 {device(app), session(token), "x-request-id: invoice-0004"}, "{}");
    ASSERT_EQ(billed.status, 200) << billed.body.toStdString();
    // Both bills have the same body, {}, and only the table in the query differs. Answering with
    // the first bill's reply would make the waiter believe this table was paid.
    const RawReply reused = call("POST", "/invoice?table=" + other.toUtf8(),
                                 {device(app), session(token), "x-request-id: invoice-0004"}, "{}");
    EXPECT_EQ(reused.status, 409);
    EXPECT_EQ(reused.body, "x-request-id used for another request");
    EXPECT_TRUE(service().salesHelper->findOpenSaleForTable(other));
}

TEST_F(WaiterOrderTest, TwoWaitersPostingToOneTableAtOnceLoseNothing)
{
    // Exists only in memory, to carry the roles needed to create a user.
    const User seeder{.roles = roles::allRoles()};
    ASSERT_TRUE(service().userHelper->createUser(
        seeder, User{.name = QStringLiteral("Sara"), .username = QStringLiteral("sara"), .roles = {QStringLiteral("sell")},
                     .password = hashPassword(QStringLiteral("pw-sara"), PasswordHashLimits::minimum())}));
    // The second waiter has a device and a session of her own, so the two share nothing but the
    // table.
    const Linked second = approvedTerminal("Waiter 2");
    const RawReply signedIn = call("POST", "/login", {device(second)}, R"({"username":"sara","password":"pw-sara"})");
    const QString secondToken = qs(json(signedIn).value("sessionToken", ""));
    ASSERT_FALSE(secondToken.isEmpty());

    std::atomic<int> accepted{0};
    QList<std::function<void()>> waiters;
    // The device and the token are captured by value because the loop's variables are gone by the
    // time the tasks run. The rest is captured by reference and outlives them.
    for (const auto& [who, sessionToken] : {std::pair{app, token}, std::pair{second, secondToken}})
        waiters.push_back([&, who, sessionToken] {
            for (int k = 0; k < 10; ++k) {
                const QByteArray body = R"([{"item":"i-cake","unit":"u-slice","qty":1}])";
                // The id joins the start of the terminal's id with a counter, so the two waiters'
                // ids do not meet and no post is taken for a resend of another.
                const QByteArray raw = "POST /items?table=" + tableId.toUtf8() + " HTTP/1.1\r\n" + device(who) + "\r\n" +
                                       session(sessionToken) + "\r\nx-request-id: " + who.terminalId.toUtf8().left(12) +
                                       "-" + QByteArray::number(k) + "\r\ncontent-type: application/json\r\ncontent-length: " +
                                       QByteArray::number(body.size()) + "\r\n\r\n" + body;
                // Both threads add to this counter, which is why it is atomic.
                if (rawExchangeHere(port(), raw).status == 200) ++accepted;
            }
        });
    runBeside(waiters);
    EXPECT_EQ(accepted.load(), 20);
    const auto order = openOrder();
    ASSERT_TRUE(order);
    ASSERT_EQ(order->items.size(), 1u);
    // 2 waiters x 10 posts of one slice. If two posts read the same quantity and each wrote back
    // its own sum, the result would be below 20.
    EXPECT_DOUBLE_EQ(order->items[0].qty, 20);
    // Both waiters may find the table empty with their first post; still only one order may be
    // opened.
    EXPECT_EQ(db().queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM sales WHERE status = 'open'"))->at("n"), 1);
}

// Requests handled together share one commit; each stays whole on its own: a refused
// one writes nothing and the others are kept, their replies with them.
TEST_F(WaiterOrderTest, RequestsHandledTogetherCommitOnceAndARefusedOneWritesNothing)
{
    // Builds a request as the server holds it after parsing, with header names in lower case, so
    // that several can be handed over in one call without depending on the timing of sockets.
    const auto request = [&](const QByteArray& lines, const QByteArray& requestId) {
        LanRequest r{.method = "POST", .path = QStringLiteral("/items"), .query = QUrlQuery(QStringLiteral("table=") + tableId),
                     .body = lines};
        r.headers.insert("x-pos-device-token", app.token.toUtf8());
        r.headers.insert("x-pos-user-session", token.toUtf8());
        r.headers.insert("x-request-id", requestId);
        r.headers.insert("content-type", "application/json");
        return r;
    };
    const std::vector<LanRequest> together{
        request(R"([{"item":"i-tea","unit":"u-cup","qty":1}])", "together-1"),
        request(R"([{"item":"i-cake","unit":"u-slice","qty":1},{"item":"i-tea","unit":"u-nope","qty":1}])", "together-2"),
        request(R"([{"item":"i-cake","unit":"u-slice","qty":2}])", "together-3"),
    };
    // Created after the requests are built, so the seeding and the sign-in are not counted.
    StatementCounter statements(db());
    const LanBatchReplies answer = server().handleTogether(together);
    const std::vector<LanReply>& replies = answer.replies;
    // The commit skipped its wait for the disk, left to the step the server runs before
    // replying; every other commit of the application still waits (synchronous=FULL).
    ASSERT_TRUE(answer.beforeSending);
    // The test takes the server's place here and runs the step itself before it looks at the
    // replies.
    EXPECT_TRUE(answer.beforeSending());
    // 2 is SQLite's number for FULL, so the lighter setting did not outlast the batch on this
    // connection.
    EXPECT_EQ(db().queryOne(QStringLiteral("PRAGMA synchronous"))->at("synchronous"), 2);
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_EQ(replies[0].status, 200);
    EXPECT_EQ(replies[1].status, 422);
    EXPECT_EQ(replies[1].body, "unknown item or unit");
    EXPECT_EQ(replies[2].status, 200);
    // One commit for three requests, though one of them was refused: its changes are undone
    // without ending the transaction the others are in.
    EXPECT_EQ(statements.count(QStringLiteral("COMMIT")), 1);

    const auto order = openOrder();
    ASSERT_TRUE(order);
    ASSERT_EQ(order->items.size(), 2u);
    EXPECT_EQ(order->items[0].item, QStringLiteral("i-tea"));
    EXPECT_DOUBLE_EQ(order->items[0].qty, 1);
    // The refused request began with a valid line of one cake. Had that been kept, this would be
    // 3.
    EXPECT_DOUBLE_EQ(order->items[1].qty, 2);
    // The two accepted requests have a kept reply and the refused one has none.
    EXPECT_EQ(db().queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM lan_request_replies"))->at("n"), 2);
    // Sent again alone, the first gets its kept reply back and adds nothing.
    const RawReply again = postItems(R"([{"item":"i-tea","unit":"u-cup","qty":1}])", "together-1");
    EXPECT_EQ(again.status, 200);
    // This resend comes through a socket while the first was handed over directly; the kept reply
    // is found all the same.
    EXPECT_EQ(again.body, replies[0].body);
    EXPECT_DOUBLE_EQ(openOrder()->items[0].qty, 1);
}

}  // namespace
}  // namespace korval::test

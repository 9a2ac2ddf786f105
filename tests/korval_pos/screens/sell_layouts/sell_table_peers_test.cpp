// The sell screen of the primary beside a waiter app on the LAN, over real sockets: the
// cashier's cart follows what a waiter adds to the same table, the cashier's unsaved
// lines are never overwritten by the waiter's nor the waiter's by the cashier's, and
// paying bills exactly what the table's order holds and frees the table.
#include "sell_fixture.h"

#include "../../services/lan/lan_raw_client.h"
#include "korval_pos/screens/sell_layouts/sell_checkout.h"
#include "korval_pos/services/helpers/devices/pos_link_approvals.h"
#include "korval_pos/services/helpers/sales/restaurant_table_helper.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/services/lan/primary_server_service.h"
#include "korval_pos/widgets/checkout/sell_action_dialog.h"
#include "korval_shared/utils/json.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace korval::test {
namespace {

class SellTablePeersTest : public SellScreenFixture {
protected:
    void SetUp() override
    {
        SellScreenFixture::SetUp();
        db().execute(QStringLiteral("UPDATE items SET qty = 100"));
        addUser(QStringLiteral("Omar"), QStringLiteral("omar"), QStringLiteral("pw-omar"), {QStringLiteral("sell")});
    }
    void TearDown() override
    {
        PrimaryServerService& server = PrimaryServerService::instance();
        server.stop();
        server.port = PrimaryServerService::kPort;
        server.address = QHostAddress(QHostAddress::AnyIPv4);
        SellScreenFixture::TearDown();
    }

    // The application as it starts (the open-order saver and the LAN server bound to the
    // sell tabs), the server on a free loopback port, the sell screen open for the
    // cashier, and a waiter app linked, approved and signed in.
    void openTill()
    {
        startWindow();
        PrimaryServerService& server = PrimaryServerService::instance();
        server.address = QHostAddress(QHostAddress::LocalHost);
        server.port = 0;
        server.logFile.clear();
        server.start();
        app().setUser(cashier);
        SellCheckout::dialogFactory() = nullptr;  // the route's own payment dialogs
        ASSERT_TRUE(navigator().push(QStringLiteral("/sell")));
        m_screen = topAs<SellScreen>();
        ASSERT_NE(m_screen, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return tabs().hasActiveTabs(); }, 3000));
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));

        const RawReply linked = call("POST", "/api/pos/link", {}, R"({"nickname":"Waiter 1"})");
        ASSERT_EQ(linked.status, 200);
        const Json link = parseJson(linked.body.toStdString()).value_or(Json::object());
        m_deviceToken = QByteArray::fromStdString(link.value("token", ""));
        const User manager{.id = QStringLiteral("u-set"), .roles = {QStringLiteral("settingsManage")}};
        ASSERT_TRUE(PosLinkApprovals(db()).approve(manager, qs(link.value("terminalId", ""))));
        const RawReply signedIn = call("POST", "/login", {}, R"({"username":"omar","password":"pw-omar"})");
        ASSERT_EQ(signedIn.status, 200) << signedIn.body.toStdString();
        m_session = QByteArray::fromStdString(parseJson(signedIn.body.toStdString())->value("sessionToken", ""));
    }

    RawReply call(const QByteArray& method, const QByteArray& path, QList<QByteArray> headers, const QByteArray& body = {})
    {
        QByteArray raw = method + ' ' + path + " HTTP/1.1\r\nhost: 127.0.0.1\r\nconnection: close\r\n";
        if (!m_deviceToken.isEmpty()) headers << "x-pos-device-token: " + m_deviceToken;
        if (!m_session.isEmpty()) headers << "x-pos-user-session: " + m_session;
        for (const QByteArray& h : headers) raw += h + "\r\n";
        if (method == "POST") raw += "content-type: application/json\r\ncontent-length: " + QByteArray::number(body.size()) + "\r\n";
        raw += "\r\n" + body;
        return rawExchange(PrimaryServerService::instance().boundPort(), raw);
    }
    // The waiter's lines for the table, under a new request id.
    Json waiterAdds(const QString& tableId, const QByteArray& lines)
    {
        const RawReply reply =
            call("POST", "/items?table=" + tableId.toUtf8(), {"x-request-id: waiter-" + QByteArray::number(++m_requests)}, lines);
        EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
        return parseJson(reply.body.toStdString()).value_or(Json::object());
    }
    void pickTable(const QString& tableId)
    {
        const auto table = service().restaurantTableHelper->findRestaurantTable(tableId);
        ASSERT_TRUE(table);
        tabs().bindActiveTabToTable(*table, service().salesHelper->findOpenSaleForTable(tableId));
    }
    QStringList cartItems()
    {
        QStringList items;
        for (const SellItem& line : lines()) items << line.item + QLatin1Char('x') + QString::number(line.qty);
        items.sort();
        return items;
    }
    QStringList storedItems(const std::vector<SellItem>& stored)
    {
        QStringList items;
        for (const SellItem& line : stored) items << line.item + QLatin1Char('x') + QString::number(line.qty);
        items.sort();
        return items;
    }
    // Pays the active tab in cash through the real cash dialog, the exact amount tendered.
    void payCash()
    {
        QTest::keyClick(window().windowHandle(), Qt::Key_F7);
        auto* dialog = window().findChild<SellActionDialog*>();
        ASSERT_NE(dialog, nullptr);
        dialog->amountField()->setText(QStringLiteral("100000"));
        QTest::keyClick(dialog->amountField(), Qt::Key_Return);  // Enter saves without printing
    }

    QByteArray m_deviceToken;
    QByteArray m_session;
    int m_requests = 0;
};

const QByteArray kWaterAndJuice = R"([{"item":"item-water","unit":"u-water","qty":2},{"item":"item-juice","unit":"u-juice-1","qty":1}])";

TEST_F(SellTablePeersTest, AWaitersLineAddedWhileTheCashierHoldsTheTableIsShownAndBilled)
{
    openTill();
    waiterAdds(shop::table1, kWaterAndJuice);
    pickTable(shop::table1);
    ASSERT_EQ(lines().size(), 2u);

    // Brown bread, here a piece of rice: acknowledged with three lines stored.
    const Json added = waiterAdds(shop::table1, R"([{"item":"item-rice","unit":"u-rice-1","qty":1}])");
    EXPECT_EQ(added["itemsCount"], 3);
    EXPECT_EQ(cartItems(), (QStringList{"item-juicex1", "item-ricex1", "item-waterx2"}));

    payCash();
    const std::vector<Sell> sales = service().salesHelper->findSales({});
    ASSERT_EQ(sales.size(), 1u);
    const Sell sale = *service().salesHelper->findSale(*sales.front().id);
    EXPECT_EQ(storedItems(sale.items), (QStringList{"item-juicex1", "item-ricex1", "item-waterx2"}));
    EXPECT_DOUBLE_EQ(sale.total, 2 * 115 + 2 + 115);
    EXPECT_FALSE(service().salesHelper->findOpenSaleForTable(shop::table1));
    const Json tables = parseJson(call("GET", "/tables", {}).body.toStdString()).value_or(Json::array());
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_TRUE(tables[0]["openSaleId"].is_null());
}

TEST_F(SellTablePeersTest, TheCashiersScanAndTheWaitersLineBothStay)
{
    openTill();
    const QString table2 = QStringLiteral("table-2");
    waiterAdds(table2, kWaterAndJuice);
    pickTable(table2);
    // A cheese croissant, here a pack of juice, added by the waiter while the table is open.
    EXPECT_EQ(waiterAdds(table2, R"([{"item":"item-juice","unit":"u-juice-6","qty":1}])")["itemsCount"], 3);
    ASSERT_EQ(lines().size(), 3u);
    // The cashier scans rice; the waiter adds another line before the cashier's is saved.
    scan(QStringLiteral("1001"));
    ASSERT_EQ(lines().size(), 4u);
    EXPECT_EQ(waiterAdds(table2, R"([{"item":"item-juice","unit":"u-juice-12","qty":1}])")["itemsCount"], 5);
    EXPECT_EQ(lines().size(), 5u);
    tabs().flushOpenOrders();
    const auto stored = service().salesHelper->findOpenSaleForTable(table2);
    ASSERT_TRUE(stored);
    EXPECT_EQ(storedItems(stored->items), (QStringList{"item-juicex1", "item-juicex1", "item-juicex1", "item-ricex1",
                                                      "item-waterx2"}));
    EXPECT_EQ(cartItems(), storedItems(stored->items));

    // The waiter bills the table: the cashier's cart no longer holds its lines.
    const RawReply billed = call("POST", "/invoice?table=" + table2.toUtf8(), {"x-request-id: waiter-bill-1"}, "{}");
    ASSERT_EQ(billed.status, 200) << billed.body.toStdString();
    EXPECT_TRUE(lines().empty());
    EXPECT_FALSE(tabs().activeTab()->openSaleId());
}

// A table's order paid as a parcel: the sale takes the order away, the table is free.
TEST_F(SellTablePeersTest, ATablesOrderPaidAsAParcelFreesTheTable)
{
    openTill();
    pickTable(shop::table1);
    scan(QStringLiteral("2001"));
    scan(QStringLiteral("1001"));
    tabs().flushOpenOrders();
    ASSERT_TRUE(service().salesHelper->findOpenSaleForTable(shop::table1));

    auto* parcel = window().findChild<QPushButton*>(QStringLiteral("orderType_parcel"));
    ASSERT_NE(parcel, nullptr);
    QTest::mouseClick(parcel, Qt::LeftButton);
    ASSERT_EQ(tabs().activeOrderType(), QStringLiteral("parcel"));
    payCash();

    ASSERT_EQ(service().salesHelper->countSales({}), 1);
    EXPECT_FALSE(service().salesHelper->findOpenSaleForTable(shop::table1));
    EXPECT_TRUE(lines().empty());
    // Picking the table again brings nothing back to charge twice.
    QTest::mouseClick(window().findChild<QPushButton*>(QStringLiteral("orderType_dineIn")), Qt::LeftButton);
    pickTable(shop::table1);
    EXPECT_TRUE(lines().empty());
}

}  // namespace
}  // namespace korval::test

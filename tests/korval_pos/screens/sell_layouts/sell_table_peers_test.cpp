// The sell screen of the primary beside a waiter app on the LAN, over real sockets: the
// cashier's cart follows what a waiter adds to the same table, the cashier's unsaved
// lines are never overwritten by the waiter's nor the waiter's by the cashier's, and
// paying bills exactly what the table's order holds and frees the table. A tab switched
// to Parcel still follows the table's order it holds, and the open payment dialog
// follows the bill: nothing is billed twice, lost unbilled, or stored at a total the
// cashier was not shown.
#include "sell_fixture.h"

#include "../../services/lan/lan_raw_client.h"
#include "korval_pos/l10n/bill_follow_texts.h"
#include "korval_pos/screens/sell_layouts/sell_checkout.h"
#include "korval_pos/services/helpers/devices/pos_link_approvals.h"
#include "korval_pos/services/helpers/sales/restaurant_table_helper.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/services/lan/primary_server_service.h"
#include "korval_pos/services/alert_stack.h"
#include "korval_pos/services/helpers/accounting/account_helper.h"
#include "korval_pos/widgets/checkout/sell_action_dialog.h"
#include "korval_pos/widgets/checkout/sell_print_action_dialog.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_shared/utils/extensions.h"
#include "korval_shared/utils/json.h"
#include "test_fixtures/shop_owner.h"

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
        // The café's menu, untaxed: croissant 6.25, rice bowl 11.50, orange juice 8.00,
        // bread 4.50, plate 11.50, water 1.50, mezze 49.00, platter 25.00.
        addPieceItem(service(), "croissant", "3001", 6.25);
        addPieceItem(service(), "ricebowl", "3002", 11.50);
        addPieceItem(service(), "orange", "3003", 8);
        addPieceItem(service(), "bread", "3004", 4.50);
        addPieceItem(service(), "plate", "3005", 11.50);
        addPieceItem(service(), "smallwater", "3006", 1.50);
        addPieceItem(service(), "mezze", "3007", 49);
        addPieceItem(service(), "platter", "3008", 25);
        db().execute(QStringLiteral("UPDATE items SET qty = 100"));
        addUser(QStringLiteral("Omar"), QStringLiteral("omar"), QStringLiteral("pw-omar"), {QStringLiteral("sell")});
        sara = *service().accountHelper->createAccount(shopOwner(), customerSara());
    }
    void TearDown() override
    {
        presenter.reset();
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

    // The waiter bills the table; the reply's total.
    double waiterBills(const QString& tableId) { return waiterBill(tableId).value("total", -1.0); }
    // The reply: the sale's "_id", "invoiceNo" and "total".
    Json waiterBill(const QString& tableId)
    {
        const RawReply billed = call("POST", "/invoice?table=" + tableId.toUtf8(),
                                     {"x-request-id: waiter-bill-" + QByteArray::number(++m_requests)}, R"({"type":"cash"})");
        EXPECT_EQ(billed.status, 200) << billed.body.toStdString();
        return parseJson(billed.body.toStdString()).value_or(Json::object());
    }
    // What the cashier is told of a table billed by the waiter's sale.
    static QString billedBy(const Json& bill)
    {
        return BillFollowTexts::of().tableBilledByFormat().arg(isolated(qs(bill.value("invoiceNo", ""))));
    }
    void switchTo(const QString& tabId) { ASSERT_TRUE(tabs().switchToTab(tabs().indexOfTab(tabId))); }
    void press(Qt::Key key) { QTest::keyClick(window().windowHandle(), key); }
    void parcel()
    {
        auto* pill = window().findChild<QPushButton*>(QStringLiteral("orderType_parcel"));
        ASSERT_NE(pill, nullptr);
        QTest::mouseClick(pill, Qt::LeftButton);
        ASSERT_EQ(tabs().activeOrderType(), QStringLiteral("parcel"));
        ASSERT_FALSE(tabs().activeTab()->selectedTable());
    }
    double cartTotal() { return tabs().totals(*tabs().activeTab()).totalDue; }
    // Sales stored since the ids were taken.
    std::vector<Sell> salesSince(const QStringList& before)
    {
        std::vector<Sell> out;
        for (const Sell& sale : service().salesHelper->findSales({}))
            if (sale.status != QLatin1String("open") && !before.contains(*sale.id)) out.push_back(*service().salesHelper->findSale(*sale.id));
        return out;
    }
    QStringList saleIds()
    {
        QStringList ids;
        for (const Sell& sale : service().salesHelper->findSales({})) ids << *sale.id;
        return ids;
    }
    // Installed once the window (whose alert cards take over the stack) is shown.
    void watchCards() { presenter.emplace([this](const MessageData& m, bool) { cards.push_back(m); }); }

    QByteArray m_deviceToken;
    QByteArray m_session;
    int m_requests = 0;
    Account sara;
    std::vector<MessageData> cards;
    std::optional<AlertStack::PresenterScope> presenter;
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

// Croissant and rice bowl (17.75) stored as table 1's order, then Parcel: a waiter
// bills the table, and the parcel tab no longer holds what was paid.
TEST_F(SellTablePeersTest, AParcelTabWhoseTableAWaiterBilledIsEmptiedAndItsCheckoutRefused)
{
    openTill();
    watchCards();
    pickTable(shop::table1);
    scan(QStringLiteral("3001"));
    scan(QStringLiteral("3002"));
    tabs().flushOpenOrders();
    parcel();
    EXPECT_DOUBLE_EQ(cartTotal(), 17.75);

    const Json bill = waiterBill(shop::table1);
    EXPECT_DOUBLE_EQ(bill.value("total", -1.0), 17.75);
    EXPECT_TRUE(lines().empty());
    EXPECT_FALSE(tabs().activeTab()->openSaleId());
    // Told at once which sale took it, and again by its checkout.
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards.back().message, billedBy(bill));

    press(Qt::Key_F7);
    EXPECT_EQ(window().findChild<SellActionDialog*>(), nullptr);
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards.back().message, billedBy(bill));
    EXPECT_EQ(service().salesHelper->countSales({}), 1);
    EXPECT_TRUE(service().salesHelper->findOpenSales().empty());

    // The emptied tab takes the next sale as any other.
    scan(QStringLiteral("3001"));
    payCash();
    EXPECT_EQ(service().salesHelper->countSales({}), 2);
}

// Orange juice and bread (12.50) stored as table 2's order, then Parcel and a croissant
// the cashier scans there: the waiter's plate joins, is shown, and is billed with both.
TEST_F(SellTablePeersTest, AParcelTabShowsAndBillsTheWaitersLineOfItsTable)
{
    openTill();
    const QString table2 = QStringLiteral("table-2");
    pickTable(table2);
    scan(QStringLiteral("3003"));
    scan(QStringLiteral("3004"));
    tabs().flushOpenOrders();
    parcel();
    scan(QStringLiteral("3001"));

    EXPECT_EQ(waiterAdds(table2, R"([{"item":"item-plate","unit":"u-plate","qty":1}])")["itemsCount"], 4);
    EXPECT_EQ(cartItems(), (QStringList{"item-breadx1", "item-croissantx1", "item-orangex1", "item-platex1"}));
    EXPECT_DOUBLE_EQ(cartTotal(), 30.25);

    payCash();
    const std::vector<Sell> sales = salesSince({});
    ASSERT_EQ(sales.size(), 1u);
    EXPECT_DOUBLE_EQ(sales[0].total, 30.25);
    EXPECT_EQ(storedItems(sales[0].items), (QStringList{"item-breadx1", "item-croissantx1", "item-orangex1", "item-platex1"}));
    EXPECT_EQ(sales[0].orderType, QStringLiteral("parcel"));
    EXPECT_TRUE(service().salesHelper->findOpenSales().empty());
}

// The payment dialog of each kind open on table 1's order while a waiter adds a line, or
// bills the table: the dialog shows the new bill, and what is stored is what it showed.
TEST_F(SellTablePeersTest, TheOpenPaymentDialogFollowsTheWaitersLineAndBill)
{
    struct Case {
        const char* name;
        Qt::Key key;
        QString barcode;     // the cashier's line
        double total;        // as the dialog opens
        QString typed;       // the amount typed ("60" is 60.00); none: the save-or-print dialog
        QString before;      // the difference row as typed
        const char* waiterLine;  // none: the waiter bills the table
        double newTotal;
        QString after;       // the difference row once the bill changed
        double cash;         // of the stored sale
    };
    const char* water = R"([{"item":"item-smallwater","unit":"u-smallwater","qty":1}])";
    const char* plate = R"([{"item":"item-plate","unit":"u-plate","qty":1}])";
    const std::vector<Case> cases = {
        {"cash, a line", Qt::Key_F7, "3007", 49, "60", "11.00", water, 50.50, "9.50", 50.50},
        {"cash, 100 tendered", Qt::Key_F7, "3008", 25, "100", "75.00", plate, 36.50, "63.50", 36.50},
        {"deposit, a line", Qt::Key_F8, "3008", 25, {}, {}, plate, 36.50, {}, 0},
        {"dual, a line", Qt::Key_F9, "3007", 49, "20", "29.00", water, 50.50, "30.50", 20},
        {"delayed, a line", Qt::Key_F10, "3008", 25, {}, {}, plate, 36.50, {}, 0},
        {"cash, a bill", Qt::Key_F7, "3007", 49, "60", "11.00", nullptr, 49, "11.00", 0},
        {"deposit, a bill", Qt::Key_F8, "3008", 25, {}, {}, nullptr, 25, {}, 0},
        {"dual, a bill", Qt::Key_F9, "3007", 49, "20", "29.00", nullptr, 49, "29.00", 0},
        {"delayed, a bill", Qt::Key_F10, "3008", 25, {}, {}, nullptr, 25, {}, 0},
    };
    openTill();
    watchCards();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cards.clear();
        pickTable(shop::table1);
        scan(c.barcode);
        if (c.key == Qt::Key_F10) tabs().updateActiveTabCustomer(sara);
        ASSERT_DOUBLE_EQ(cartTotal(), c.total);
        const QStringList before = saleIds();

        press(c.key);
        SellActionDialog* cash = nullptr;
        SellPrintActionDialog* confirm = nullptr;
        if (c.typed.isEmpty()) {
            confirm = waitForCard<SellPrintActionDialog>();
            ASSERT_NE(confirm, nullptr);
        } else {
            cash = waitForCard<SellActionDialog>();
            ASSERT_NE(cash, nullptr);
            EXPECT_TRUE(cash->totalText().contains(DoubleActions::formatCurrency(c.total)));
            cash->amountField()->selectAll();
            QTest::keyClicks(cash->amountField(), c.typed);
            EXPECT_TRUE(cash->differenceText().contains(c.before)) << cash->differenceText().toStdString();
        }

        QString billNote = BillFollowTexts::of().billChangedNoteFormat().arg(DoubleActions::formatCurrency(c.newTotal));
        if (c.waiterLine) {
            waiterAdds(shop::table1, c.waiterLine);
        } else {
            const Json bill = waiterBill(shop::table1);
            EXPECT_DOUBLE_EQ(bill.value("total", -1.0), c.total);
            billNote = billedBy(bill);
        }
        if (cash && c.waiterLine) {
            EXPECT_TRUE(cash->totalText().contains(DoubleActions::formatCurrency(c.newTotal))) << cash->totalText().toStdString();
            EXPECT_TRUE(cash->differenceText().contains(c.after)) << cash->differenceText().toStdString();
            EXPECT_EQ(cash->billNoteText(), billNote);
            QTest::mouseClick(cash->saveButton(), Qt::LeftButton);
        } else if (cash) {
            // Nothing left to pay: no total or change for the bill gone, only closing.
            EXPECT_TRUE(cash->isBillGone());
            EXPECT_EQ(cash->billNoteText(), billNote);
            EXPECT_EQ(cash->totalText(), QString());
            EXPECT_EQ(cash->differenceText(), QString());
            EXPECT_FALSE(cash->saveButton()->isVisible());
            EXPECT_FALSE(cash->printButton()->isVisible());
            QTest::keyClick(cash->amountField(), Qt::Key_Return);  // Enter saves nothing either
            EXPECT_FALSE(cash->isClosing());
            QTest::mouseClick(cash->goneButton(), Qt::LeftButton);
        } else if (c.waiterLine) {
            EXPECT_EQ(confirm->billNoteText(), billNote);
            QTest::mouseClick(confirm->optionCard(SellPrintActionDialog::ActionOption::saveOnly), Qt::LeftButton);
            QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
        } else {
            EXPECT_TRUE(confirm->isBillGone());
            EXPECT_EQ(confirm->billNoteText(), billNote);
            EXPECT_FALSE(confirm->confirmButton()->isVisible());
            QTest::mouseClick(confirm->cancelButton(), Qt::LeftButton);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !screen().isBusy(); }, 3000));

        const std::vector<Sell> stored = salesSince(before);
        if (c.waiterLine) {
            // The cashier's sale, at the total the dialog showed, with the waiter's line.
            ASSERT_EQ(stored.size(), 1u);
            EXPECT_DOUBLE_EQ(stored[0].total, c.newTotal);
            EXPECT_DOUBLE_EQ(stored[0].cash, c.cash);
            EXPECT_EQ(stored[0].items.size(), 2u);
            EXPECT_TRUE(cards.empty()) << cards.back().message.toStdString();
        } else {
            // The waiter's sale alone; the dialog told the cashier why nothing was charged.
            ASSERT_EQ(stored.size(), 1u);
            EXPECT_NE(stored[0].user, cashier.id.value_or(QString()));
            EXPECT_TRUE(cards.empty()) << cards.back().message.toStdString();
            EXPECT_TRUE(lines().empty());
        }
        EXPECT_TRUE(service().salesHelper->findOpenSales().empty());
        tabs().updateActiveTabCustomer(std::nullopt, true);
    }
}

// Two tabs of the till on table 1 and a waiter beside: water on tab A, then tab B takes
// the table's order and adds bread; tab A shows the bread and adds rice; the waiter adds a
// plate. Nothing is dropped: both tabs show all four, and paying one bills all four.
TEST_F(SellTablePeersTest, TwoTabsOfTheTillOnOneTableAndAWaiterLoseNoLine)
{
    openTill();
    watchCards();
    const QString tabA = tabs().activeTab()->id();
    pickTable(shop::table1);
    scan(QStringLiteral("3006"));  // water 1.50
    tabs().flushOpenOrders();

    const std::optional<QString> tabB = tabs().createTab();
    ASSERT_TRUE(tabB);
    pickTable(shop::table1);  // offered as occupied: B holds its order
    EXPECT_EQ(cartItems(), (QStringList{"item-smallwaterx1"}));
    scan(QStringLiteral("3004"));  // bread 4.50

    switchTo(tabA);  // B's bread is stored as it leaves, and A follows it
    EXPECT_EQ(cartItems(), (QStringList{"item-breadx1", "item-smallwaterx1"}));
    scan(QStringLiteral("3002"));  // rice bowl 11.50
    tabs().flushOpenOrders();
    const auto stored = service().salesHelper->findOpenSaleForTable(shop::table1);
    ASSERT_TRUE(stored);
    EXPECT_EQ(storedItems(stored->items), (QStringList{"item-breadx1", "item-ricebowlx1", "item-smallwaterx1"}));

    EXPECT_EQ(waiterAdds(shop::table1, R"([{"item":"item-plate","unit":"u-plate","qty":1}])")["itemsCount"], 4);
    const QStringList all{"item-breadx1", "item-platex1", "item-ricebowlx1", "item-smallwaterx1"};
    EXPECT_EQ(cartItems(), all);
    switchTo(*tabB);
    EXPECT_EQ(cartItems(), all);
    EXPECT_DOUBLE_EQ(cartTotal(), 29.00);
    EXPECT_TRUE(cards.empty()) << cards.back().message.toStdString();

    payCash();
    const std::vector<Sell> sales = salesSince({});
    ASSERT_EQ(sales.size(), 1u);
    EXPECT_EQ(storedItems(sales[0].items), all);
    EXPECT_DOUBLE_EQ(sales[0].total, 29.00);
    EXPECT_TRUE(service().salesHelper->findOpenSales().empty());
    // Tab A held the order just paid: emptied, and told which sale took it.
    switchTo(tabA);
    EXPECT_TRUE(lines().empty());
    ASSERT_FALSE(cards.empty());
    EXPECT_EQ(cards.back().message, BillFollowTexts::of().tableBilledByFormat().arg(isolated(sales[0].invoiceNo)));
}

// A stored line the tab never showed (written by a peer the tab did not hear of) stays
// when the tab saves, and the tab then shows it.
TEST_F(SellTablePeersTest, ATabsSaveKeepsAStoredLineItNeverShowed)
{
    openTill();
    pickTable(shop::table1);
    scan(QStringLiteral("3006"));
    tabs().flushOpenOrders();
    Sell order = *service().salesHelper->findOpenSaleForTable(shop::table1);
    SellItem orange = order.items.front();
    orange.id.reset();
    orange.item = QStringLiteral("item-orange");
    orange.unit = QStringLiteral("u-orange");
    orange.name = QStringLiteral("orange");
    orange.price = 8;
    order.items.push_back(orange);
    ASSERT_TRUE(service().salesHelper->saveOpenOrder(cashier, order));

    scan(QStringLiteral("3001"));  // croissant
    tabs().flushOpenOrders();
    const QStringList all{"item-croissantx1", "item-orangex1", "item-smallwaterx1"};
    EXPECT_EQ(storedItems(service().salesHelper->findOpenSaleForTable(shop::table1)->items), all);
    EXPECT_EQ(cartItems(), all);
    // A line the tab showed and the cashier took off is taken off the order.
    std::vector<SellItem> kept;
    for (const SellItem& line : lines())
        if (line.item != QLatin1String("item-orange")) kept.push_back(line);
    tabs().updateActiveTabItems(kept);
    tabs().flushOpenOrders();
    EXPECT_EQ(storedItems(service().salesHelper->findOpenSaleForTable(shop::table1)->items),
              (QStringList{"item-croissantx1", "item-smallwaterx1"}));
}

// Bread on table 2's tab, stored; the waiter bills the table: the tab is emptied and the
// cashier is told at once which invoice billed it, in either language; the tab's checkout
// says the same.
TEST_F(SellTablePeersTest, AWaitersBillEmptyingTheCashiersTabIsToldWithItsInvoice)
{
    openTill();
    watchCards();
    const QString table2 = QStringLiteral("table-2");
    for (const char* locale : {"en", "ar"}) {
        SCOPED_TRACE(locale);
        app().setLocale(QString::fromLatin1(locale));
        cards.clear();
        pickTable(table2);
        scan(QStringLiteral("3004"));
        tabs().flushOpenOrders();
        const Json bill = waiterBill(table2);
        ASSERT_FALSE(qs(bill.value("invoiceNo", "")).isEmpty());
        EXPECT_TRUE(lines().empty());
        ASSERT_EQ(cards.size(), 1u);
        EXPECT_EQ(cards.back().message, billedBy(bill));
        EXPECT_TRUE(cards.back().message.contains(qs(bill.value("invoiceNo", ""))));
        press(Qt::Key_F7);
        EXPECT_EQ(window().findChild<SellActionDialog*>(), nullptr);
        ASSERT_EQ(cards.size(), 2u);
        EXPECT_EQ(cards.back().message, billedBy(bill));
    }
    EXPECT_EQ(BillFollowTexts::of().tableBilledByFormat().left(10), QStringLiteral("تمت فوترة "));
    EXPECT_EQ(service().salesHelper->countSales({}), 2);
}

}  // namespace
}  // namespace korval::test

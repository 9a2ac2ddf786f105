// Open orders of table-bound tabs: saved once after a burst of changes, every dirty
// bound tab, at once on switching, leaving and quitting, with their fees; and a tab's
// discounted order posts as the receipt and the journal show it.
#include "sell_shop_fixture.h"

#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/services/alert_stack.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_shared/l10n/active_language.h"
#include "korval_shared/utils/extensions.h"
#include "test_fixtures/standard_chart.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

namespace korval::test {
namespace {

// Works on the fixture's real saver and database. Orders are read back through the sales helper,
// so the checks see what was stored and not what the tab holds.
class OpenOrderSaverTest : public SellShopFixture {
protected:
    void SetUp() override
    {
        SellShopFixture::SetUp();
        startServices();
    }
    SalesHelper& sales() { return *service().salesHelper; }
    // Looks the order up anew on each call and returns its own copy; the result is empty when the
    // table has no open order.
    std::optional<Sell> orderAt(const RestaurantTable& table) { return sales().findOpenSaleForTable(*table.id); }
    // A new tab bound to the table, holding the lines.
    void openTabAt(const RestaurantTable& table, const std::vector<SellItem>& lines)
    {
        // Creating a tab also saves whatever the previous one still had waiting. The new tab is
        // bound before it gets its lines, so those count as a change to the table's order.
        tabs().createTab();
        tabs().bindActiveTabToTable(table, std::nullopt);
        tabs().updateActiveTabItems(lines);
    }
    // The account must exist, as the row is dereferenced unchecked. Callers take the absolute
    // value where only the amount matters and not the side it stands on.
    double balanceOf(const char* accountNo)
    {
        return (*db().queryOne(QStringLiteral("SELECT balance FROM accounts WHERE accountNo = ?"), {accountNo}))["balance"]
            .get<double>();
    }
};

// Setting the first line, five more quantities and a customer make seven changes that must end in
// one write holding the last state.
TEST_F(OpenOrderSaverTest, ABurstOfChangesIsSavedOnceAfterTheTabsRest)
{
    StatementCounter statements(db());
    openTabAt(table1, {line(QStringLiteral("tea-piece"), 1)});
    for (int qty = 2; qty <= 6; ++qty) tabs().updateActiveTabItems({line(QStringLiteral("tea-piece"), qty)});
    tabs().updateActiveTabCustomer(customerHuda);
    EXPECT_TRUE(saver().isPending());
    EXPECT_FALSE(orderAt(table1));

    QTest::qWait(OpenOrderSaver::saveDelayMs + 300);
    // Saving an order clears its stored lines once, so this statement stands for the number of
    // saves.
    EXPECT_EQ(statements.count(QStringLiteral("DELETE FROM \"sales_items\"")), 1);
    const std::optional<Sell> order = orderAt(table1);
    ASSERT_TRUE(order);
    // The tab takes over the id of the stored order, which is what lets the next save update it
    // instead of adding a second order for the table.
    EXPECT_EQ(tabs().activeTab()->openSaleId(), order->id);
    ASSERT_EQ(order->items.size(), 1u);
    EXPECT_DOUBLE_EQ(order->items[0].qty, 6);
    EXPECT_EQ(order->customer, customerHuda.id);
    EXPECT_EQ(order->status, QStringLiteral("open"));
    EXPECT_FALSE(saver().isDirty(tabs().activeTab()->id()));

    // The next change updates the same order.
    tabs().updateActiveTabItems({line(QStringLiteral("tea-piece"), 7)});
    // Saves at once, without waiting for the delay.
    tabs().flushOpenOrders();
    EXPECT_EQ(sales().findOpenSales().size(), 1u);
    EXPECT_DOUBLE_EQ(orderAt(table1)->items[0].qty, 7);
}

// Moves between tabs while changes are still waiting, so an order saved from the wrong tab would
// show up as a wrong quantity. The third tab has lines but no table and must leave no order.
TEST_F(OpenOrderSaverTest, EveryBoundTabKeepsItsOwnOrderAndAnUnboundTabNone)
{
    openTabAt(table1, {line(QStringLiteral("tea-piece"), 1)});
    openTabAt(table2, {line(QStringLiteral("coffee-cup"), 2)});  // creating it saved the first
    ASSERT_TRUE(orderAt(table1));
    tabs().switchToTab(0);  // saves the second at once
    ASSERT_TRUE(orderAt(table2));
    tabs().updateActiveTabItems({line(QStringLiteral("tea-piece"), 3)});
    tabs().switchToTab(1);
    tabs().updateActiveTabItems({line(QStringLiteral("coffee-cup"), 4)});
    tabs().createTab();  // an unbound tab: nothing of its own to save
    tabs().updateActiveTabItems({line(QStringLiteral("cake-piece"), 1)});

    QTest::qWait(OpenOrderSaver::saveDelayMs + 300);
    EXPECT_DOUBLE_EQ(orderAt(table1)->items[0].qty, 3);
    EXPECT_DOUBLE_EQ(orderAt(table2)->items[0].qty, 4);
    EXPECT_EQ(sales().findOpenSales().size(), 2u);
}

// Each way of leaving a table within the delay is tried in turn: unbinding, closing the tab and
// quitting. In all of them the last change has to reach the store.
TEST_F(OpenOrderSaverTest, PendingChangesAreSavedBeforeTheTabLeavesItsTableAndWhenTheApplicationQuits)
{
    openTabAt(table1, {line(QStringLiteral("tea-piece"), 1)});
    tabs().unbindActiveTable();  // within the delay: saved, not lost
    ASSERT_TRUE(orderAt(table1));
    // The tab lets go of the order while the table keeps it, so further work in this tab can't
    // alter it.
    EXPECT_FALSE(tabs().activeTab()->openSaleId());

    // A tab without lines saves nothing; a closed tab's last change is kept.
    tabs().createTab();
    tabs().bindActiveTabToTable(table2, std::nullopt);
    tabs().flushOpenOrders();
    EXPECT_FALSE(orderAt(table2));
    tabs().updateActiveTabItems({line(QStringLiteral("cake-piece"), 2)});
    tabs().closeTab(tabs().activeTabIndex());
    ASSERT_TRUE(orderAt(table2));
    EXPECT_DOUBLE_EQ(orderAt(table2)->items[0].qty, 2);

    // Quitting: the start-up wiring saves what the timer has not yet.
    tabs().createTab();
    tabs().bindActiveTabToTable(table2, orderAt(table2));  // the table's order comes back
    EXPECT_DOUBLE_EQ(tabs().activeTab()->sellItems()[0]->qty, 2);
    tabs().updateActiveTabItems({line(QStringLiteral("cake-piece"), 5)});
    ASSERT_TRUE(saver().isPending());
    // Posted to the event loop because quit() has no effect before exec() is running.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    EXPECT_DOUBLE_EQ(orderAt(table2)->items[0].qty, 5);
    EXPECT_EQ(sales().findOpenSales().size(), 2u);
}

TEST_F(OpenOrderSaverTest, AFailedSaveIsShownAndTriedAgain)
{
    QStringList shown;
    AlertStack::PresenterScope capture([&](const MessageData& message, bool) { shown << message.message; });
    // The trigger makes SQLite itself refuse the insert, so the error takes the same path as a
    // real one from the database.
    db().executeScript(QStringLiteral("CREATE TRIGGER refuse_sales BEFORE INSERT ON sales BEGIN"
                                      " SELECT RAISE(ABORT, 'database or disk is full'); END;"));
    openTabAt(table1, {line(QStringLiteral("tea-piece"), 2)});
    saver().flush();
    EXPECT_FALSE(orderAt(table1));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(QStringLiteral("database or disk is full"))) << ss(shown[0]);
    // The tab stays marked as unsaved after the failure. That mark is what makes the second flush
    // write the order although nothing on the tab has changed since.
    EXPECT_TRUE(saver().isDirty(tabs().activeTab()->id()));

    db().executeScript(QStringLiteral("DROP TRIGGER refuse_sales;"));
    saver().flush();
    const std::optional<Sell> order = orderAt(table1);
    ASSERT_TRUE(order);
    EXPECT_DOUBLE_EQ(order->items.at(0).qty, 2);
    EXPECT_FALSE(saver().isDirty(tabs().activeTab()->id()));
    // The successful retry adds no message of its own.
    EXPECT_EQ(shown.size(), 1);
}

// A refusal is a failed save too: said in the screen's language, never taken for a save.
TEST_F(OpenOrderSaverTest, ARefusedSaveIsShownInTheScreensLanguageAndTriedAgain)
{
    QStringList shown;
    AlertStack::PresenterScope capture([&](const MessageData& message, bool isError) {
        EXPECT_TRUE(isError);
        shown << message.message;
    });
    // Kept so that the same tab can be saved under its proper user at the end.
    const User till = *m_services.app->user();
    // A user without roles, so the save is refused for lack of the "sell" right and not through a
    // database error.
    m_services.app->setUser(User{.id = QStringLiteral("u-guest"), .name = QStringLiteral("Guest")});
    openTabAt(table1, {line(QStringLiteral("tea-piece"), 2)});
    for (const UiLanguage language : {UiLanguage::English, UiLanguage::Arabic}) {
        ActiveLanguage::set(language);
        tabs().updateActiveTabItems({line(QStringLiteral("tea-piece"), 3)});
        saver().flush();
        ASSERT_FALSE(shown.isEmpty());
        // Called without a set of texts, so it follows the active language, as the message shown
        // must do.
        EXPECT_EQ(shown.back(), refusalText(Refusal{RefusalCode::MissingRole, {QStringLiteral("sell")}}));
        EXPECT_TRUE(saver().isDirty(tabs().activeTab()->id()));
    }
    // The language is set for the whole program and not for this fixture, so it is put back before
    // the test goes on.
    ActiveLanguage::set(UiLanguage::NoView);
    EXPECT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[1].contains(QStringLiteral("بيع"))) << ss(shown[1]);
    EXPECT_FALSE(orderAt(table1));

    m_services.app->setUser(till);
    saver().flush();
    ASSERT_TRUE(orderAt(table1));
    EXPECT_DOUBLE_EQ(orderAt(table1)->items.at(0).qty, 3);
    EXPECT_EQ(shown.size(), 2);
}

// The order's total leaves the fee out (115.00), while the tab's amount due includes it: 115.00 +
// 10.00 + 1.50 = 126.50.
TEST_F(OpenOrderSaverTest, AnOrderIsStoredWithItsFeesAndItsTotalIsTheLinesAlone)
{
    openTabAt(table1, {line(QStringLiteral("coffee-cup"), 5)});  // 115.00
    tabs().applyFeeToActiveTab(serviceFee);                    // 10.00 + 1.50
    tabs().flushOpenOrders();
    const std::optional<Sell> order = orderAt(table1);
    ASSERT_TRUE(order);
    EXPECT_DOUBLE_EQ(order->total, 115.00);
    ASSERT_EQ(order->fees.size(), 1u);
    EXPECT_DOUBLE_EQ(order->fees[0].amount, 10.00);
    EXPECT_DOUBLE_EQ(order->fees[0].tax, 1.50);

    // Bound again from another tab, the order comes back with its fee, which still
    // follows the lines.
    tabs().createTab();
    tabs().bindActiveTabToTable(table1, order);
    // A reference to the live tab, so the fee read after the next change is the recalculated one.
    const SellTab& again = *tabs().activeTab();
    ASSERT_EQ(again.appliedFees().size(), 1u);
    EXPECT_DOUBLE_EQ(tabs().totals(again).totalDue, 126.50);
    tabs().updateActiveTabItems({line(QStringLiteral("coffee-cup"), 10)});
    // Ten coffees come to 200.00 before tax, and the fee follows from 10.00 to 20.00 with them.
    EXPECT_DOUBLE_EQ(again.appliedFees()[0]->amount, 20.00);
    tabs().flushOpenOrders();
    EXPECT_EQ(orderAt(table1)->fees.size(), 1u);
    // Saving the order again replaced its fee row and did not add another.
    EXPECT_EQ(db().query(QStringLiteral("SELECT id FROM sell_fees")).size(), 1u);
}

TEST_F(OpenOrderSaverTest, ADiscountSpreadOverThreeLinesIsWhatTheOrderTheSaleAndTheJournalCarry)
{
    // 23.00 + 23.00 + 138.00 with 10.00 off: per-unit discounts 0.545, 1.09 and 6.52
    // before tax (8.70 in all, the discount account's debit), lines 21.75 + 21.75 +
    // 130.50 = 174.00.
    openTabAt(table1, {line(QStringLiteral("tea-piece"), 2), line(QStringLiteral("coffee-cup"), 1),
                       line(QStringLiteral("tea-box"), 1)});
    tabs().updateActiveTabDiscount(QStringLiteral("10.00"));
    tabs().flushOpenOrders();
    const std::optional<Sell> order = orderAt(table1);
    ASSERT_TRUE(order);
    ASSERT_EQ(order->items.size(), 3u);
    EXPECT_NEAR(order->items[0].discount, 0.545, 1e-9);
    EXPECT_NEAR(order->items[1].discount, 1.09, 1e-9);
    EXPECT_NEAR(order->items[2].discount, 6.52, 1e-9);
    EXPECT_DOUBLE_EQ(order->total, 174.00);
    // The rounded unit discounts give 8.70 before tax, and 8.70 x 1.15 = 10.005, half a cent away
    // from the 10.00 entered. The tolerance allows for that.
    EXPECT_NEAR(order->discount, 10.00, 0.006);

    const SellTab& tab = *tabs().activeTab();
    Sell sale = tabs().saleFromTab(tab);
    sale.type = QStringLiteral("Cash");
    sale.cash = sale.total;
    sale.user = QStringLiteral("u1");
    // The sale is posted straight through the helper here, so the tab's waiting save is dropped;
    // it must not write the order again behind the sale.
    tabs().discardPendingSave(tab.id());
    const Outcome<Sell> posted = sales().createSale(seller, sale);
    ASSERT_TRUE(posted) << posted.refusals().size();
    // Each line is rounded as it is shown before adding, so the receipt's lines must make up the
    // total exactly.
    double linesShown = 0;
    for (const SellItem& l : posted->items) linesShown += roundMoney(l.totalPrice());
    EXPECT_DOUBLE_EQ(posted->total, 174.00);
    EXPECT_DOUBLE_EQ(roundMoney(linesShown), posted->total);
    EXPECT_NEAR(balanceOf("423"), 8.70, 1e-6);
    EXPECT_NEAR(std::abs(balanceOf("12101")), 174.00, 1e-6);
    // The tax contained in 174.00 is 174 - 174 / 1.15 = 22.696, stored either rounded or not,
    // hence the wider tolerance.
    EXPECT_NEAR(std::abs(balanceOf("216")), 22.70, 0.006);
    EXPECT_NEAR(std::abs(balanceOf("421")), 160.00, 1e-6);  // 174 − 22.70 + 8.70
    // Two single pieces and a box of twelve leave 486 of the 500.
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("tea")), 500 - 2 - 12);
}

}  // namespace
}  // namespace korval::test

// The sell tabs: the tab list's operations, the cart discount spread over the lines,
// fees that follow the lines, and the stored order that follows its tab to another table.
#include "sell_shop_fixture.h"

#include "korval_pos/services/helpers/devices/device_helper.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/widgets/sell/sell_tab_bar.h"
#include "korval_shared/l10n/active_language.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace korval::test {
namespace {

SellItem plainLine(double qty, double discount = 0)
{
    return SellItem{.item = QStringLiteral("i"), .name = QStringLiteral("x"), .unit = QStringLiteral("u"),
                    .qty = qty, .price = 100, .tax = 15, .discount = discount};
}

QStringList ids(const SellTabsProvider& tabs)
{
    QStringList out;
    for (const SellTab& tab : tabs.tabs()) out << tab.id();
    return out;
}

// Which tab carries the active mark; -2 when more than one does.
int markedTab(const SellTabsProvider& tabs)
{
    int marked = -1;
    for (std::size_t i = 0; i < tabs.tabs().size(); ++i) {
        if (!tabs.tabs()[i].isActive()) continue;
        if (marked >= 0) return -2;
        marked = static_cast<int>(i);
    }
    return marked;
}

TEST(SellTabsProviderTest, ClosingATabMovesTheActiveTabAsTheCashierExpects)
{
    struct Case {
        const char* name;
        int open;
        int active;
        int closed;
        int activeAfter;  // index after the close
        int activeTabBefore;  // which of the original tabs is active after, -1 none
    };
    const Case cases[] = {
        {"active middle closed: the next one takes its place", 3, 1, 1, 1, 2},
        {"last closed while the middle is active", 3, 1, 2, 1, 1},
        {"first closed while the middle is active", 3, 1, 0, 0, 1},
        {"active last closed: the new last one", 3, 2, 2, 1, 1},
        {"the only tab closed", 1, 0, 0, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SellTabsProvider tabs;
        for (int i = 0; i < c.open; ++i) tabs.createTab();
        const QStringList before = ids(tabs);
        ASSERT_TRUE(tabs.switchToTab(c.active));
        QSignalSpy switched(&tabs, &SellTabsProvider::activeTabSwitched);
        QSignalSpy changed(&tabs, &SellTabsProvider::changed);

        ASSERT_TRUE(tabs.closeTab(c.closed));
        EXPECT_EQ(tabs.activeTabIndex(), c.activeAfter);
        EXPECT_EQ(markedTab(tabs), c.activeAfter);
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(switched.count(), c.closed == c.active ? 1 : 0);
        if (c.activeTabBefore < 0) {
            EXPECT_EQ(tabs.activeTab(), nullptr);
            EXPECT_FALSE(tabs.hasActiveTabs());
        } else {
            EXPECT_EQ(tabs.activeTab()->id(), before[c.activeTabBefore]);
        }
    }
}

TEST(SellTabsProviderTest, TabsAreNamedNumberedAndLimitedToTen)
{
    ActiveLanguage::set(UiLanguage::English);
    SellTabsProvider tabs;
    EXPECT_EQ(tabs.activeTabIndex(), -1);
    EXPECT_EQ(tabs.activeOrderType(), QStringLiteral("dineIn"));
    const std::optional<QString> first = tabs.createTab(SellTabBar::newTabName());
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->endsWith(QStringLiteral("_0")));
    EXPECT_EQ(tabs.activeTab()->name(), QStringLiteral("Sell"));
    tabs.createTab();
    tabs.createTab();
    EXPECT_TRUE(tabs.createTab()->endsWith(QStringLiteral("_3")));
    ActiveLanguage::set(UiLanguage::Arabic);
    tabs.createTab(SellTabBar::newTabName());
    EXPECT_EQ(tabs.activeTab()->name(), QStringLiteral("بيع"));
    ActiveLanguage::set(UiLanguage::NoView);

    while (tabs.tabs().size() < 10) tabs.createTab();
    ASSERT_TRUE(tabs.switchToTab(4));
    const QStringList before = ids(tabs);
    QSignalSpy changed(&tabs, &SellTabsProvider::changed);
    EXPECT_FALSE(tabs.createTab());
    EXPECT_EQ(ids(tabs), before);
    EXPECT_EQ(tabs.activeTabIndex(), 4);

    // Switching to the active tab, or out of range, changes and tells nothing.
    EXPECT_TRUE(tabs.switchToTab(4));
    EXPECT_FALSE(tabs.switchToTab(10));
    EXPECT_FALSE(tabs.closeTab(-1));
    EXPECT_EQ(changed.count(), 0);
}

TEST(SellTabsProviderTest, ATabMadeRightAfterAnotherClosedNeverTakesAnId)
{
    // Ids name tabs to the open-order saver. Closing the first of three and making one
    // in the same millisecond would give the new tab the id of the last ("_2").
    SellTabsProvider tabs;
    for (int i = 0; i < 3; ++i) tabs.createTab();
    const QStringList first = ids(tabs);
    QSet<QString> seen(first.cbegin(), first.cend());
    for (int i = 0; i < 50; ++i) {
        tabs.closeTab(0);
        const QString id = *tabs.createTab();
        EXPECT_EQ(ids(tabs).count(id), 1);
        EXPECT_TRUE(id.endsWith(QStringLiteral("_2")));
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 53);
}

TEST(SellTabsProviderTest, LineChangesRewriteTheDiscountTextAndRefuseEmptyQuantities)
{
    SellTabsProvider tabs;
    tabs.createTab();
    tabs.updateActiveTabItems({plainLine(2, 1.0), plainLine(1)});
    EXPECT_EQ(tabs.activeTab()->discount(), QStringLiteral("2.30"));

    QSignalSpy changed(&tabs, &SellTabsProvider::changed);
    EXPECT_THROW(tabs.updateActiveTabItems({plainLine(1), plainLine(0)}), std::invalid_argument);
    EXPECT_EQ(tabs.activeTab()->sellItems().size(), 2u);
    EXPECT_EQ(changed.count(), 0);

    tabs.clearActiveTab();
    EXPECT_TRUE(tabs.activeTab()->sellItems().empty());
    EXPECT_EQ(tabs.activeTab()->discount(), QStringLiteral("0.00"));
}

TEST(SellTabsProviderTest, OrderTypesAndTableBindings)
{
    SellTabsProvider tabs;
    tabs.createTab();
    const RestaurantTable t1{.id = QStringLiteral("t1"), .name = QStringLiteral("T1")};
    tabs.updateActiveTabItems({plainLine(1)});

    // An order without lines keeps the tab's own; one with lines replaces them.
    Sell empty{.id = QStringLiteral("o-empty"), .tableId = QStringLiteral("t1")};
    tabs.bindActiveTabToTable(t1, empty);
    EXPECT_EQ(tabs.activeTab()->sellItems().size(), 1u);
    EXPECT_EQ(tabs.activeTab()->openSaleId(), QStringLiteral("o-empty"));

    Sell three{.id = QStringLiteral("o-3"), .tableId = QStringLiteral("t1"),
               .items = {plainLine(1), plainLine(2), plainLine(3)}};
    tabs.bindActiveTabToTable(t1, three);
    EXPECT_EQ(tabs.activeTab()->sellItems().size(), 3u);
    EXPECT_EQ(tabs.activeTab()->openSaleId(), QStringLiteral("o-3"));

    // A refused order leaves the tab exactly as it was.
    Sell bad{.id = QStringLiteral("o-bad"), .items = {plainLine(1), plainLine(0)}};
    const RestaurantTable t2{.id = QStringLiteral("t2"), .name = QStringLiteral("T2")};
    EXPECT_THROW(tabs.bindActiveTabToTable(t2, bad), std::invalid_argument);
    EXPECT_EQ(tabs.activeTab()->selectedTable()->id, QStringLiteral("t1"));
    EXPECT_EQ(tabs.activeTab()->openSaleId(), QStringLiteral("o-3"));
    EXPECT_EQ(tabs.activeTab()->sellItems().size(), 3u);

    tabs.setActiveOrderType(QStringLiteral("dineIn"));
    EXPECT_TRUE(tabs.activeTab()->selectedTable());
    QSignalSpy leaving(&tabs, &SellTabsProvider::tabLeavingTable);
    tabs.setActiveOrderType(QStringLiteral("parcel"));
    EXPECT_FALSE(tabs.activeTab()->selectedTable());
    // Still the table's order: paying the tab closes it.
    EXPECT_EQ(tabs.activeTab()->openSaleId(), QStringLiteral("o-3"));
    EXPECT_EQ(tabs.activeOrderType(), QStringLiteral("parcel"));
    EXPECT_EQ(leaving.count(), 1);

    QSignalSpy changed(&tabs, &SellTabsProvider::changed);
    tabs.unbindActiveTable();  // no table: nothing
    EXPECT_EQ(changed.count(), 0);
}

TEST(SellTabsProviderTest, TheCartDiscountIsSpreadOverTheLinesInWholeCentsOfTheirTotals)
{
    // Lines of 23.00, 23.00 and 138.00; a discount of 10 gives each its share of the
    // lines' totals in cents, 1.25, 1.25 and 7.50, as the per-unit discount before tax
    // that makes the line come to exactly that less: 21.75 is 18.91 + 2.84 for two units
    // at a unit net between 9.4525 and 9.4575 (0.545 off each), 18.91 + 2.84 for one at
    // 18.905 to 18.915 (1.09 off), 130.50 is 113.48 + 17.02 (6.52 off).
    SellTabsProvider tabs;
    tabs.createTab();
    tabs.updateActiveTabItems({SellShopFixture::line(QStringLiteral("tea-piece"), 2),
                               SellShopFixture::line(QStringLiteral("coffee-cup"), 1),
                               SellShopFixture::line(QStringLiteral("tea-box"), 1)});
    tabs.updateActiveTabDiscount(QStringLiteral("10.00"));
    const SellTab& tab = *tabs.activeTab();
    const std::vector<SellItem> priced = tabs.pricedLines(tab);
    ASSERT_EQ(priced.size(), 3u);
    EXPECT_NEAR(priced[0].discount, 0.545, 1e-9);
    EXPECT_NEAR(priced[1].discount, 1.09, 1e-9);
    EXPECT_NEAR(priced[2].discount, 6.52, 1e-9);
    // The tab's own lines keep their own discounts.
    EXPECT_EQ(tab.sellItems()[0]->discount, 0);

    const TabTotals t = tabs.totals(tab);
    EXPECT_DOUBLE_EQ(t.net, 160.00);
    EXPECT_DOUBLE_EQ(t.tax, 22.70);             // 2.838 + 2.8365 + 17.0205, each to the cent
    EXPECT_DOUBLE_EQ(t.linesTotal, 174.00);     // 21.75 + 21.75 + 130.50
    EXPECT_DOUBLE_EQ(t.totalDue, 174.00);
    EXPECT_DOUBLE_EQ(t.discount, 10.00);
    EXPECT_FALSE(t.exceedsTotal);
    EXPECT_EQ(tab.discount(), QStringLiteral("10.00"));

    // It stays when the lines change and is spread again.
    tabs.updateActiveTabItems({SellShopFixture::line(QStringLiteral("tea-piece"), 2),
                               SellShopFixture::line(QStringLiteral("coffee-cup"), 1)});
    EXPECT_DOUBLE_EQ(tabs.totals(tab).discount, 10.00);
    EXPECT_DOUBLE_EQ(tabs.totals(tab).linesTotal, 36.00);
    EXPECT_EQ(tab.discount(), QStringLiteral("10.00"));

    // Beyond what the lines come to it is cut down, and said so.
    tabs.updateActiveTabItems({SellShopFixture::line(QStringLiteral("cake-piece"), 1)});
    const TabTotals cut = tabs.totals(tab);
    EXPECT_TRUE(cut.exceedsTotal);
    EXPECT_DOUBLE_EQ(cut.cartDiscount, 5.75);
    EXPECT_DOUBLE_EQ(cut.totalDue, 0.00);
    EXPECT_EQ(tab.discount(), QStringLiteral("5.75"));

    // A line's own discount counts inside the whole discount typed.
    tabs.updateActiveTabItems({SellShopFixture::line(QStringLiteral("tea-box"), 1, 10.0)});
    tabs.updateActiveTabDiscount(QStringLiteral("20.00"));
    EXPECT_DOUBLE_EQ(tabs.cartDiscount(tab), 8.50);  // 20 − 10 × 1.15
    EXPECT_DOUBLE_EQ(tabs.totals(tab).totalDue, 118.00);
    EXPECT_FALSE(tabs.totals(tab).exceedsTotal);

    tabs.clearActiveTab();
    EXPECT_DOUBLE_EQ(tabs.cartDiscount(tab), 0);
}

class SellTabsShopTest : public SellShopFixture {};

TEST_F(SellTabsShopTest, PercentFeesFollowTheLinesFixedFeesDoNot)
{
    startServices();
    const FeeDefinition packing = addFee({.name = QStringLiteral("تغليف"), .calcMode = QStringLiteral("fixed"),
                                          .fixedAmount = 5, .isDiscount = true, .sortOrder = 2});
    tabs().createTab();
    tabs().updateActiveTabItems({line(QStringLiteral("coffee-cup"), 5)});  // 100 + 15
    QSignalSpy changed(&tabs(), &SellTabsProvider::changed);
    tabs().applyFeeToActiveTab(serviceFee);
    tabs().applyFeeToActiveTab(packing);
    EXPECT_EQ(changed.count(), 2);
    const SellTab& tab = *tabs().activeTab();
    ASSERT_EQ(tab.appliedFees().size(), 2u);
    EXPECT_DOUBLE_EQ(tab.appliedFees()[0]->amount, 10.00);
    EXPECT_DOUBLE_EQ(tab.appliedFees()[0]->tax, 1.50);
    EXPECT_DOUBLE_EQ(tabs().totals(tab).totalDue, 115.00 + 11.50 - 5.00);

    tabs().updateActiveTabItems({line(QStringLiteral("coffee-cup"), 10)});  // 200 + 30
    ASSERT_EQ(tab.appliedFees().size(), 2u);
    EXPECT_DOUBLE_EQ(tab.appliedFees()[0]->amount, 20.00);
    EXPECT_DOUBLE_EQ(tab.appliedFees()[0]->tax, 3.00);
    EXPECT_DOUBLE_EQ(tab.appliedFees()[1]->amount, 5.00);
    EXPECT_TRUE(tab.appliedFees()[1]->isDiscount);
    EXPECT_DOUBLE_EQ(tabs().totals(tab).totalDue, 230.00 + 23.00 - 5.00);

    EXPECT_TRUE(tabs().removeFeeFromActiveTab(tab.appliedFees()[0]));
    EXPECT_EQ(tab.appliedFees().size(), 1u);
    EXPECT_EQ(changed.count(), 4);
}

// The shop's tax rate comes from the device record as last saved, not as it was when the
// tabs were made.
TEST_F(SellTabsShopTest, AFeeIsTaxedAtTheShopsRateAsLastSaved)
{
    startServices();
    Device shop = *service().deviceHelper->getDevice();
    shop.taxPerc = 5;
    ASSERT_TRUE(service().deviceHelper->updateDevice(User{.roles = {QStringLiteral("settingsManage")}}, shop));
    tabs().createTab();
    tabs().updateActiveTabItems({line(QStringLiteral("coffee-cup"), 5)});  // 100 + 15
    tabs().applyFeeToActiveTab(serviceFee);
    const SellTab& tab = *tabs().activeTab();
    ASSERT_EQ(tab.appliedFees().size(), 1u);
    EXPECT_DOUBLE_EQ(tab.appliedFees()[0]->amount, 10.00);
    EXPECT_DOUBLE_EQ(tab.appliedFees()[0]->tax, 0.50);
}

TEST_F(SellTabsShopTest, FeesForEveryInvoiceComeWithEachNewTabAndAfterClearing)
{
    addFee({.name = QStringLiteral("رسوم"), .nameEn = QStringLiteral("Bag"), .calcMode = QStringLiteral("fixed"),
            .fixedAmount = 2, .autoApply = true, .sortOrder = 3});
    addFee({.name = QStringLiteral("قديم"), .fixedAmount = 7, .autoApply = true, .isActive = false});
    startServices();
    tabs().createTab();
    tabs().createTab();
    for (const SellTab& tab : tabs().tabs()) {
        ASSERT_EQ(tab.appliedFees().size(), 1u);
        EXPECT_EQ(tab.appliedFees()[0]->nameEn, QStringLiteral("Bag"));
    }
    tabs().clearActiveTab();
    EXPECT_EQ(tabs().activeTab()->appliedFees().size(), 1u);
}

TEST_F(SellTabsShopTest, ABoundTabMovedToAFreeTableTakesItsStoredOrderAlong)
{
    startServices();
    SalesHelper& sales = *service().salesHelper;
    tabs().createTab();
    tabs().bindActiveTabToTable(table1, std::nullopt);
    tabs().updateActiveTabItems({line(QStringLiteral("tea-piece"), 2)});
    saver().flush();
    const std::optional<QString> order = tabs().activeTab()->openSaleId();
    ASSERT_TRUE(order);

    tabs().bindActiveTabToTable(table2, std::nullopt);
    EXPECT_EQ(tabs().activeTab()->openSaleId(), order);
    EXPECT_FALSE(sales.findOpenSaleForTable(*table1.id));
    const std::optional<Sell> moved = sales.findOpenSaleForTable(*table2.id);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->id, order);
    EXPECT_EQ(moved->tableName, QStringLiteral("T2"));
    EXPECT_EQ(moved->items.size(), 1u);

    // A table taken meanwhile (a waiter's order) refuses the move; the tab stays where it was.
    ASSERT_TRUE(sales.saveOpenOrder(seller, {.type = QStringLiteral("sell"), .tableId = table1.id,
                                             .items = {line(QStringLiteral("cake-piece"), 1)}}));
    ASSERT_TRUE(sales.moveOpenOrder(seller, *order, table2));  // in place: allowed
    EXPECT_FALSE(sales.moveOpenOrder(seller, *order, table1));
    EXPECT_THROW(
        {
            // Binding to the taken table without its order would move this tab's order onto it.
            tabs().bindActiveTabToTable(table1, std::nullopt);
        },
        std::invalid_argument);
    EXPECT_EQ(tabs().activeTab()->selectedTable()->id, table2.id);
    EXPECT_EQ(sales.findOpenSaleForTable(*table2.id)->id, order);
}

}  // namespace
}  // namespace korval::test

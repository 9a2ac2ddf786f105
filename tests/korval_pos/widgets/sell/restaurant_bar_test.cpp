// The restaurant bar over the real shop's tables and tab list: shown only with tables,
// the order-type pills, binding through the picker (an occupied table brings its order's
// lines, a free one keeps the tab's), unbinding, and a refused binding that changes
// nothing.
#include "../../providers/sell_shop_fixture.h"
#include "test_fixtures/shop_owner.h"

#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/l10n/sell_texts.h"
#include "korval_pos/services/alert_stack.h"
#include "korval_pos/services/helpers/sales/restaurant_table_helper.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/widgets/sell/restaurant_bar.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace korval::test {
namespace {

class RestaurantBarTest : public SellShopFixture {
protected:
    void SetUp() override
    {
        SellShopFixture::SetUp();
        startServices();
        tabs().createTab();
    }
    // A bar whose picker answers with the given table and its stored order, if any.
    std::unique_ptr<RestaurantBar> makeBar()
    {
        auto bar = std::make_unique<RestaurantBar>(
            *service().restaurantTableHelper, tabs(), [this](RestaurantBar::Picked answer) {
                ++pickerOpened;
                if (!pick) return;  // closed without a choice
                answer(*pick, service().salesHelper->findOpenSaleForTable(*pick->id));
            });
        bar->resize(1000, RestaurantBar::kHeight);
        bar->show();
        bar->load();
        return bar;
    }
    std::vector<QString> lineUnits()
    {
        std::vector<QString> units;
        for (const SellTab::Line& l : tabs().activeTab()->sellItems()) units.push_back(l->unit);
        return units;
    }

    std::optional<RestaurantTable> pick;
    int pickerOpened = 0;
};

TEST_F(RestaurantBarTest, WithoutActiveTablesTheBarTakesNoRoom)
{
    db().executeScript(QStringLiteral("UPDATE restaurant_tables SET active = 0;"));
    auto bar = makeBar();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(bar->hasTables());
    EXPECT_EQ(tabs().activeOrderType(), QStringLiteral("dineIn"));
}

TEST_F(RestaurantBarTest, PillsSetTheOrderTypeAndOnlyDineInOffersATable)
{
    auto bar = makeBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->tableLabelText(), SellTexts::of().barSelectTable());
    EXPECT_TRUE(bar->selectButton()->isVisible());
    EXPECT_TRUE(bar->selectButton()->text().contains(QStringLiteral("اختر من القائمة")));

    pick = table1;
    QTest::mouseClick(bar->selectButton(), Qt::LeftButton);
    ASSERT_TRUE(tabs().activeTab()->selectedTable());
    EXPECT_EQ(bar->tableLabelText(), SellTexts::of().barTable());
    EXPECT_EQ(bar->tablePill()->text(), QStringLiteral("T1"));
    EXPECT_FALSE(bar->selectButton()->isVisible());

    // Parcel drops the table and its controls; dine-in again does not bring it back.
    QTest::mouseClick(bar->orderTypePill(QStringLiteral("parcel")), Qt::LeftButton);
    EXPECT_EQ(tabs().activeOrderType(), QStringLiteral("parcel"));
    EXPECT_FALSE(tabs().activeTab()->selectedTable());
    EXPECT_FALSE(bar->selectButton()->isVisibleTo(bar.get()));
    EXPECT_FALSE(bar->tablePill()->isVisibleTo(bar.get()));
    QTest::mouseClick(bar->orderTypePill(QStringLiteral("dineIn")), Qt::LeftButton);
    EXPECT_FALSE(tabs().activeTab()->selectedTable());
    EXPECT_TRUE(bar->selectButton()->isVisible());
}

// A table named in both languages reads its English name on an English screen and its
// Arabic name on an Arabic one; a table without an English name reads its Arabic name.
TEST_F(RestaurantBarTest, TheBoundTableIsNamedInTheScreensLanguage)
{
    RestaurantTable named = table1;
    named.name = QStringLiteral("طاولة 1");
    named.nameEn = QStringLiteral("Table 1");
    ASSERT_TRUE(service().restaurantTableHelper->updateRestaurantTable(shopOwner(), named));
    auto bar = makeBar();
    pick = named;
    QTest::mouseClick(bar->selectButton(), Qt::LeftButton);
    ASSERT_TRUE(tabs().activeTab()->selectedTable());
    for (const auto& [language, expected] :
         {std::pair{UiLanguage::English, "Table 1"}, std::pair{UiLanguage::Arabic, "طاولة 1"}}) {
        ActiveLanguage::set(language);
        QEvent change(QEvent::LanguageChange);
        QApplication::sendEvent(bar.get(), &change);
        EXPECT_EQ(bar->tablePill()->text(), QString::fromUtf8(expected));
    }
    RestaurantTable plain = table2;
    plain.nameEn = QString();
    ActiveLanguage::set(UiLanguage::English);
    EXPECT_EQ(plain.displayName(), table2.name);
    ActiveLanguage::set(UiLanguage::NoView);
}

TEST_F(RestaurantBarTest, AnOccupiedTableBringsItsLinesAFreeOneKeepsTheTabs)
{
    ASSERT_TRUE(service().salesHelper->saveOpenOrder(
        seller, {.type = QStringLiteral("sell"), .tableId = table2.id, .tableName = table2.name,
         .items = {line(QStringLiteral("cake-piece"), 1), line(QStringLiteral("coffee-cup"), 2),
                   line(QStringLiteral("tea-box"), 1)}}));
    tabs().updateActiveTabItems({line(QStringLiteral("tea-piece"), 3)});
    auto bar = makeBar();
    std::vector<std::optional<QString>> told;
    bar->onTableChanged = [&told](const std::optional<RestaurantTable>& t) { told.push_back(t ? t->id : std::nullopt); };

    pick = table1;  // free
    QTest::mouseClick(bar->selectButton(), Qt::LeftButton);
    EXPECT_EQ(lineUnits(), std::vector<QString>{QStringLiteral("tea-piece")});

    // A click on the table's pill opens the picker again, to move to another table.
    pick = table2;  // occupied
    QTest::mouseClick(bar->tablePill(), Qt::LeftButton);
    EXPECT_EQ(pickerOpened, 2);
    EXPECT_EQ(tabs().activeTab()->selectedTable()->id, table2.id);
    EXPECT_EQ(lineUnits().size(), 3u);

    // Closed without a choice: nothing changes.
    pick.reset();
    QTest::mouseClick(bar->tablePill(), Qt::LeftButton);
    EXPECT_EQ(tabs().activeTab()->selectedTable()->id, table2.id);

    QTest::mouseClick(bar->unbindButton(), Qt::LeftButton);
    EXPECT_FALSE(tabs().activeTab()->selectedTable());
    EXPECT_EQ(bar->tableLabelText(), SellTexts::of().barSelectTable());
    // The stored order stays with its table.
    EXPECT_TRUE(service().salesHelper->findOpenSaleForTable(*table2.id));
    EXPECT_EQ(told, (std::vector<std::optional<QString>>{table1.id, table2.id, std::nullopt}));
}

TEST_F(RestaurantBarTest, ARefusedBindingKeepsTheTabAndSaysSo)
{
    // A stored order with a line of no quantity cannot be taken into a tab. The store
    // refuses to save such a line, so the row is spoiled after it was saved.
    ASSERT_TRUE(service().salesHelper->saveOpenOrder(seller, {.type = QStringLiteral("sell"), .tableId = table1.id,
                                                              .tableName = table1.name,
                                                              .items = {line(QStringLiteral("cake-piece"), 1)}}));
    db().executeScript(QStringLiteral("UPDATE sales_items SET qty = 0;"));
    tabs().updateActiveTabItems({line(QStringLiteral("tea-piece"), 1)});
    auto bar = makeBar();
    std::vector<QString> shown;
    AlertStack::PresenterScope presenter([&shown](const MessageData& m, bool) { shown.push_back(m.message); });
    pick = table1;
    QTest::mouseClick(bar->selectButton(), Qt::LeftButton);
    EXPECT_FALSE(tabs().activeTab()->selectedTable());
    EXPECT_EQ(lineUnits(), std::vector<QString>{QStringLiteral("tea-piece")});
    EXPECT_EQ(shown, std::vector<QString>{SellTexts::of().barBindFailed()});
}

TEST_F(RestaurantBarTest, AStoredOrderTheStoreWillNotMoveStaysAndTheCashierReadsWhy)
{
    ASSERT_TRUE(service().salesHelper->saveOpenOrder(seller, {.type = QStringLiteral("sell"), .tableId = table2.id,
                                                              .tableName = table2.name,
                                                              .items = {line(QStringLiteral("cake-piece"), 1)}}));
    auto bar = makeBar();
    pick = table2;
    QTest::mouseClick(bar->selectButton(), Qt::LeftButton);
    ASSERT_EQ(tabs().activeTab()->selectedTable()->id, table2.id);

    // Nobody acting who may sell: the move is refused.
    tabs().setActorSource([] { return std::optional<User>(); });
    std::vector<QString> shown;
    AlertStack::PresenterScope presenter([&shown](const MessageData& m, bool) { shown.push_back(m.message); });
    pick = table1;
    QTest::mouseClick(bar->tablePill(), Qt::LeftButton);
    EXPECT_EQ(tabs().activeTab()->selectedTable()->id, table2.id);
    EXPECT_TRUE(service().salesHelper->findOpenSaleForTable(*table2.id));
    EXPECT_EQ(shown, std::vector<QString>{refusalText(Refusal{RefusalCode::MissingRole, {QStringLiteral("sell")}})});
}

}  // namespace
}  // namespace korval::test

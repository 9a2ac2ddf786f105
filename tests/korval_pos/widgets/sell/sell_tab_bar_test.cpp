// The tab strip over a real tab list: adding up to ten, switching and closing by
// clicks, and the question before a tab holding a table's open order is closed.
#include "korval_pos/providers/sell_tabs_provider.h"
#include "korval_shared/models/sell.h"
#include "korval_pos/widgets/sell/close_tab_confirm.h"
#include "korval_pos/widgets/sell/sell_tab_bar.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_shared/l10n/active_language.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

namespace korval::test {
namespace {

class SellTabBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root.resize(900, 600);
        root.show();
    }
    QString activeId() const { return tabs.activeTab() ? tabs.activeTab()->id() : QString(); }
    QString idAt(int i) const { return tabs.tabs()[static_cast<std::size_t>(i)].id(); }
    // Lets the strip lay out its new chips.
    static void settle() { QCoreApplication::processEvents(); }
    void hoverAndClose(int index)
    {
        settle();
        SellTabChip* chip = bar.chips()[static_cast<std::size_t>(index)];
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(chip, &enter);
        ASSERT_TRUE(chip->hovered());
        ASSERT_TRUE(chip->closeButton()->isVisible());
        QTest::mouseClick(chip->closeButton(), Qt::LeftButton);
    }

    QWidget root;
    ModalHost modals{&root};
    SellTabsProvider tabs;
    SellTabBar bar{tabs, &modals, &root};
};

TEST_F(SellTabBarTest, PlusMakesTabsUntilTenThenIsDisabled)
{
    for (int i = 0; i < 9; ++i) tabs.createTab();
    EXPECT_TRUE(bar.addButton()->isEnabled());
    QTest::mouseClick(bar.addButton(), Qt::LeftButton);
    ASSERT_EQ(tabs.tabs().size(), 10u);
    EXPECT_EQ(tabs.activeTabIndex(), 9);
    EXPECT_FALSE(bar.addButton()->isEnabled());
    QTest::mouseClick(bar.addButton(), Qt::LeftButton);
    EXPECT_EQ(tabs.tabs().size(), 10u);
    EXPECT_EQ(bar.chips().size(), 10u);
    EXPECT_TRUE(bar.chips()[9]->isActive());
    EXPECT_FALSE(bar.chips()[0]->closeButton()->isVisible());  // only under the pointer

    settle();
    QTest::mouseClick(bar.chips()[2], Qt::LeftButton);
    EXPECT_EQ(tabs.activeTabIndex(), 2);
    hoverAndClose(0);
    EXPECT_TRUE(bar.addButton()->isEnabled());
}

// The tab list words nothing: the strip names a new tab in the screen's language.
TEST_F(SellTabBarTest, PlusNamesTheNewTabInTheScreensLanguage)
{
    for (const auto& [language, name] : {std::pair{UiLanguage::English, "Sell"}, std::pair{UiLanguage::Arabic, "بيع"}}) {
        ActiveLanguage::set(language);
        QTest::mouseClick(bar.addButton(), Qt::LeftButton);
        EXPECT_EQ(tabs.activeTab()->name(), QString::fromUtf8(name));
        EXPECT_EQ(bar.chips().back()->name(), QString::fromUtf8(name));
    }
    ActiveLanguage::set(UiLanguage::NoView);
}

TEST_F(SellTabBarTest, ClosingMovesTheActiveTabAsExpected)
{
    struct Case {
        int active;
        int closed;
        int expectedIndex;
        int expectedTab;  // position in A, B, C before closing; -1: none
    };
    const std::vector<Case> cases = {
        {1, 1, 1, 2},  // the active one: the next takes its place
        {1, 2, 1, 1},  // after the active one
        {1, 0, 0, 1},  // before it: the same tab stays active
        {2, 2, 1, 1},  // the active last one: the new last
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "active " << c.active << " closed " << c.closed);
        while (!tabs.tabs().empty()) tabs.closeTab(0);
        QStringList ids;
        for (int i = 0; i < 3; ++i) ids << *tabs.createTab();
        tabs.switchToTab(c.active);
        hoverAndClose(c.closed);
        EXPECT_EQ(tabs.tabs().size(), 2u);
        EXPECT_EQ(tabs.activeTabIndex(), c.expectedIndex);
        EXPECT_EQ(activeId(), ids[c.expectedTab]);
        EXPECT_TRUE(bar.chips()[static_cast<std::size_t>(c.expectedIndex)]->isActive());
    }
    while (tabs.tabs().size() > 1) tabs.closeTab(0);
    hoverAndClose(0);
    EXPECT_EQ(tabs.activeTabIndex(), -1);
    EXPECT_TRUE(bar.chips().empty());
}

TEST_F(SellTabBarTest, ATabHoldingATablesOpenOrderIsClosedOnlyAfterAsking)
{
    tabs.createTab();
    const QString bound = *tabs.createTab();
    RestaurantTable table;
    table.id = QStringLiteral("table-1");
    table.name = QStringLiteral("T1");
    tabs.bindActiveTabToTable(table, std::nullopt);
    tabs.activeTab()->setOpenSaleId(QStringLiteral("sale-open-1"));

    hoverAndClose(1);
    auto* question = qobject_cast<CloseTabConfirm*>(modals.topCard());
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(question->question().contains(QStringLiteral("T1")));
    QTest::mouseClick(question->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !modals.isOpen(); }, 2000));
    EXPECT_EQ(tabs.tabs().size(), 2u);

    hoverAndClose(1);
    question = qobject_cast<CloseTabConfirm*>(modals.topCard());
    ASSERT_NE(question, nullptr);
    tabs.switchToTab(0);  // the list may change while the question is open
    QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !modals.isOpen(); }, 2000));
    ASSERT_EQ(tabs.tabs().size(), 1u);
    EXPECT_NE(tabs.tabs()[0].id(), bound);

    // A tab without a table closes at once.
    hoverAndClose(0);
    EXPECT_FALSE(modals.isOpen());
    EXPECT_TRUE(tabs.tabs().empty());
}

}  // namespace
}  // namespace korval::test

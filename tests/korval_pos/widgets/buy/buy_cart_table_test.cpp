// The buy cart's rows as drawn over carts of the shop's real items: digits, money and
// expiry badges in both languages, taps handing the line's index to the screen, and the
// return to the top only when a line comes or goes.
#include "../../screens/buy/buy_shop_fixture.h"
#include "../list_table_probe.h"

#include "korval_pos/widgets/buy/buy_cart_table.h"
#include "korval_pos/widgets/list/list_table.h"
#include "korval_pos/widgets/list/list_table_view.h"
#include "korval_shared/l10n/active_language.h"

#include <QLabel>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace korval::test {
namespace {

// Hands carts to a BuyCartTable and reads back what its inner ListTable, view and scroll bar show.
// Row r stands for cart.items[r], and cartOf puts the last id listed on top, so the first id is
// the bottom row; cell checks and taps both rely on this. Texts follow the static ActiveLanguage,
// which is why TearDown puts it back. The table tests reuse one widget over several setCart calls,
// since the scroll rule depends on how the new cart differs from the one before.
class BuyCartTableTest : public BuyShopFixture {
protected:
    void TearDown() override
    {
        ActiveLanguage::set(UiLanguage::NoView);
        BuyShopFixture::TearDown();
    }
    // Mouse events of an item view go to its viewport, and visualRect gives the cell in the
    // viewport's coordinates. The table must be shown and sized first, and the row scrolled into
    // view, or the point misses the cell.
    static void click(BuyCartTable& table, int row, BuyCartTable::Column column)
    {
        ListTableView* view = table.table()->view();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(row, column)).center());
    }
};

TEST_F(BuyCartTableTest, AnEmptyCartShowsTheHeaderAndTheInvitation)
{
    ActiveLanguage::set(UiLanguage::English);
    BuyCartTable table;
    table.setCart(BuyCart{});
    EXPECT_EQ(table.rowCount(), 0);
    EXPECT_EQ(table.table()->body(), ListTable::Body::Empty);
    EXPECT_EQ(table.table()->headerLabels(),
              (QStringList{"#", "Product", "Quantity", "Price", "Tax", "Expires", "Total", ""}));
    // Gathers the texts of the labels inside the empty state, so the check holds wherever in it
    // the two sentences stand.
    QStringList texts;
    for (const QLabel* label : table.table()->emptyState()->findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Start scanning or picking a product")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Items you add will appear here")));
}

TEST_F(BuyCartTableTest, CellsShowArabicIndicCountsMoneyBeforeTaxAndExpiryBadges)
{
    // Bottom to top: tea by the piece, yogurt (expiry reminders), coffee.
    BuyCart cart = cartOf({{"tea-piece", 2}, {"yogurt-cup", 1.5}, {"coffee-cup", 1}});
    BuyCartTable table;
    struct Case {
        const char* name;
        UiLanguage language;
        // Edits the shared cart before it is handed over; an empty function means the cart stays
        // as the case before left it.
        std::function<void()> change;
        int row;
        BuyCartTable::Column column;
        // Counts and dates are expected in Arabic-Indic digits even when the language is English,
        // money in Latin digits with two decimals.
        const char* text;
    };
    // One cart runs through these cases and edits last, so their order matters. The Arabic dated
    // case relies on the date set just before it, and the case that clears itemsByKey comes last
    // because it takes the item, and with it the expiry badge, away from the dated line. The first
    // total is (100 + 15) × 2 = 230.00.
    const std::vector<Case> cases = {
        {"whole quantity", UiLanguage::English, {}, 2, BuyCartTable::QuantityColumn, "٢"},
        {"fraction", UiLanguage::English, {}, 1, BuyCartTable::QuantityColumn, "١.٥"},
        {"number", UiLanguage::English, {}, 2, BuyCartTable::NumberColumn, "٣"},
        {"price before tax", UiLanguage::English, {}, 2, BuyCartTable::PriceColumn, "100.00"},
        {"tax of one unit", UiLanguage::English, {}, 2, BuyCartTable::TaxColumn, "15.00"},
        {"total", UiLanguage::English, {}, 2, BuyCartTable::TotalColumn, "230.00"},
        {"total of 10 + 1.5 three times", UiLanguage::English,
         [&] {
             // One unit then costs 10 + 1.50 = 11.50, and three cost 34.50.
             cart.setPrice(2, 10);  // the tea's 15 % follows: 1.50
             cart.setQuantity(2, 3);
         },
         2, BuyCartTable::TotalColumn, "34.50"},
        {"no reminders", UiLanguage::English, {}, 0, BuyCartTable::ExpiryColumn, "-"},
        {"no date, English", UiLanguage::English, {}, 1, BuyCartTable::ExpiryColumn, "Set Expiry Date"},
        {"no date, Arabic", UiLanguage::Arabic, {}, 1, BuyCartTable::ExpiryColumn, "تعيين تاريخ الانتهاء"},
        {"dated", UiLanguage::English,
         [&] { cart.items[1].expiryDate = DateTime::fromQDateTime(QDateTime(QDate(2026, 3, 5), QTime(0, 0))); }, 1,
         BuyCartTable::ExpiryColumn, "٥/٣/٢٠٢٦"},
        {"dated, Arabic", UiLanguage::Arabic, {}, 1, BuyCartTable::ExpiryColumn, "٥/٣/٢٠٢٦"},
        {"item no longer known", UiLanguage::English, [&] { cart.itemsByKey.clear(); }, 1, BuyCartTable::ExpiryColumn,
         "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ActiveLanguage::set(c.language);
        // The table outlives the change of language, so it is told to take up the new one before
        // its cells are read.
        table.retranslate();
        if (c.change) c.change();
        table.setCart(cart);
        EXPECT_EQ(table.cellText(c.row, c.column), QString::fromUtf8(c.text));
    }
}

TEST_F(BuyCartTableTest, TapsHandTheLinesIndexOver)
{
    BuyCartTable table;
    // The size and the exposed window give the cells real rectangles to click in.
    table.resize(1000, 400);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    table.setCart(cartOf({{"tea-piece", 1}, {"yogurt-cup", 1}}));  // yogurt on top
    QStringList taps;
    table.onChangeQuantity = [&](int i) { taps << QStringLiteral("qty %1").arg(i); };
    table.onChangePrice = [&](int i) { taps << QStringLiteral("price %1").arg(i); };
    table.onChangeExpiry = [&](int i) { taps << QStringLiteral("expiry %1").arg(i); };
    table.onRemove = [&](int i) { taps << QStringLiteral("remove %1").arg(i); };

    click(table, 1, BuyCartTable::QuantityColumn);
    click(table, 0, BuyCartTable::PriceColumn);
    click(table, 0, BuyCartTable::ExpiryColumn);
    click(table, 1, BuyCartTable::ExpiryColumn);  // the tea keeps no dates
    click(table, 0, BuyCartTable::TotalColumn);
    // An ASSERT, so that a missing delete button is not mistaken for a tap that went unreported.
    ASSERT_TRUE(clickAction(table.table(), 1, QStringLiteral("delete")));
    // Six taps, four reports: the tea's expiry cell and the total column stay silent. The numbers
    // are the rows tapped, and the order is that of the taps.
    EXPECT_EQ(taps, (QStringList{"qty 1", "price 0", "expiry 0", "remove 1"}));
}

TEST_F(BuyCartTableTest, OnlyANewOrRemovedLineScrollsBackToTheTop)
{
    BuyCartTable table;
    // Kept low so that four rows do not fit and the bar has somewhere to go.
    table.resize(1000, 160);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    QScrollBar* bar = table.table()->view()->verticalScrollBar();
    // Gives false when the rows fit and there is nothing to scroll; without that the checks for a
    // return to the top would pass on a bar that never moved.
    const auto scrolledDown = [&] {
        bar->setValue(bar->maximum());
        return bar->value() > 0;
    };
    // Waits longer than the scroll takes. A check for no scroll made earlier could catch a wrong
    // one still on its way and pass.
    const auto settle = [] { QTest::qWait(BuyCartTable::kScrollMs + 100); };

    BuyCart cart;
    table.setCart(cart);
    cart = cartOf({{"tea-piece", 1}});
    table.setCart(cart);  // the first line after an empty cart
    cart = cartOf({{"tea-piece", 1}, {"tea-box", 1}, {"coffee-cup", 1}, {"cake-piece", 1}});
    table.setCart(cart);
    ASSERT_TRUE(scrolledDown());

    // The newest unit again: more of it, same place, no scroll.
    const Item coffee = *cart.itemOf(cart.items[0]);
    // The top line is the last id listed, the cake. Adding its first unit again returns 0, the
    // index of the line already there, and raises its quantity from 1 to 2 without a new line.
    EXPECT_EQ(cart.addUnit(coffee, coffee.units.front()), 0);
    table.setCart(cart);
    settle();
    EXPECT_GT(bar->value(), 0);
    EXPECT_EQ(table.cellText(0, BuyCartTable::QuantityColumn), QStringLiteral("٢"));
    EXPECT_EQ(table.cellText(0, BuyCartTable::ProductColumn), cart.items[0].displayName());

    // A price change keeps the place too.
    cart.setPrice(3, 50);
    // Index 3 is the bottom line, so this edits a row other than the newest.
    table.setCart(cart);
    settle();
    EXPECT_GT(bar->value(), 0);

    const BuyCart withYogurt = cartOf({{"tea-piece", 1}, {"tea-box", 1}, {"coffee-cup", 1}, {"cake-piece", 1}, {"yogurt-cup", 1}});
    table.setCart(withYogurt);
    // The scroll is animated, so the bar is polled for up to two seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() == 0; }, 2000));

    // The bar is at the top after the check above, so it is moved down again; otherwise the next
    // check would pass at once.
    ASSERT_TRUE(scrolledDown());
    cart = withYogurt;
    // Takes a line from the middle, the coffee. Four remain, still too many to fit, so the bar
    // reaches 0 by scrolling and not for lack of rows.
    cart.removeLine(2);
    table.setCart(cart);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() == 0; }, 2000));
}

}  // namespace
}  // namespace korval::test

// The cart's rows as drawn: digits, money, discount and add-on marks, taps handing the
// line to the screen, deleting by the row's button, and the return to the top.
#include "korval_pos/widgets/sell/cart_table.h"

#include "../list_table_probe.h"
#include "korval_pos/widgets/list/list_table.h"
#include "korval_pos/widgets/list/list_table_view.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>

namespace korval::test {
namespace {

// Feeds hand-made sale lines to a CartTable through a SellTab, then checks what the table makes of
// them: cell text, callbacks fired by real mouse clicks, and scroll position. Lines are built in
// memory with no shop or database behind them, and the unit is derived from the item name so that
// a signature such as "200|i0|i0-u" can be predicted. The table takes the tab by pointer, and
// after each change to a tab the tests call setTab again before looking at the result.
SellItem line(const QString& item, double qty, double price = 10, double tax = 0, double discount = 0,
              QStringList extras = {})
{
    SellItem l;
    l.item = item;
    l.unit = item + QStringLiteral("-u");
    l.name = item;
    l.nameEn = item;
    l.unitName = QStringLiteral("piece");
    l.unitNameEn = QStringLiteral("piece");
    l.qty = qty;
    l.price = price;
    l.tax = tax;
    l.discount = discount;
    l.extras = std::move(extras);
    return l;
}

TEST(CartTableTest, CellsShowDigitsMoneyDiscountsAndAddOns)
{
    struct Case {
        SellItem line;
        CartTable::Column column;
        const char* text;
    };
    // Quantities, row numbers and a zero discount use Arabic digits, while money uses Latin digits
    // with two decimals and a thousands comma. Price includes tax, so 100 + 15 gives 115.00, and
    // the total multiplies that by the quantity: 2 × 115 = 230.00. A negative discount of -1 reads
    // as zero, the same as no discount; a real one of 1.5 gets a minus sign.
    const std::vector<Case> cases = {
        {line("a", 2), CartTable::QuantityColumn, "٢"},
        {line("a", 0.5), CartTable::QuantityColumn, "٠.٥"},
        {line("a", 1.25), CartTable::QuantityColumn, "١.٢٥"},
        {line("a", 1, 100, 15), CartTable::PriceColumn, "115.00"},
        {line("a", 2, 100, 15), CartTable::TotalColumn, "230.00"},
        {line("a", 1, 1000, 0), CartTable::PriceColumn, "1,000.00"},
        {line("a", 1, 10, 0, 0), CartTable::DiscountColumn, "٠"},
        {line("a", 1, 10, 0, -1), CartTable::DiscountColumn, "٠"},
        {line("a", 1, 10, 0, 1.5), CartTable::DiscountColumn, "-1.50"},
        {line("a", 1), CartTable::NumberColumn, "١"},
    };
    CartTable table;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SellTab tab(QStringLiteral("t"), QStringLiteral("Sell"), {c.line});
        table.setTab(&tab);
        EXPECT_EQ(table.cellText(0, c.column), QString::fromUtf8(c.text));
    }
    // Without extras the mark is a plain word; with extras it becomes their count, so three give a
    // plus sign and an Arabic three.
    EXPECT_EQ(CartTable::addOnsText(line("a", 1)), QStringLiteral("إضافات"));
    EXPECT_EQ(CartTable::addOnsText(line("a", 1, 10, 0, 0, {"x", "y", "z"})), QStringLiteral("+٣"));

    std::vector<SellItem> ten;
    for (int i = 0; i < 10; ++i) ten.push_back(line(QStringLiteral("i%1").arg(i), 1));
    SellTab tab(QStringLiteral("t"), QStringLiteral("Sell"), ten);
    table.setTab(&tab);
    // Rows count from 0 but the number shown counts from 1, so row 9 must show a two-digit ten.
    EXPECT_EQ(table.cellText(9, CartTable::NumberColumn), QStringLiteral("١٠"));
    table.setTab(nullptr);
    EXPECT_EQ(table.table()->body(), ListTable::Body::Empty);
}

TEST(CartTableTest, TapsHandTheLineOverAndDeleteNamesItsRow)
{
    CartTable table;
    table.resize(900, 500);
    table.show();
    SellTab tab(QStringLiteral("t"), QStringLiteral("Sell"), {line("first", 1), line("second", 3)});
    table.setTab(&tab);
    QStringList taps;
    // Every handler writes its own prefix into one shared list, so a single comparison proves
    // which callback ran, for which line and in what order.
    table.onChangeQuantity = [&](const SellItem& l) { taps << QStringLiteral("qty ") + l.item; };
    table.onChangePrice = [&](const SellItem& l) { taps << QStringLiteral("price ") + l.item; };
    table.onChangeDiscount = [&](const SellItem& l) { taps << QStringLiteral("discount ") + l.item; };
    table.onManageAdditives = [&](const SellItem& l) { taps << QStringLiteral("addons ") + l.item; };
    std::vector<int> removed;
    table.onRemoveItem = [&](int index) { removed.push_back(index); };

    ListTableView* view = table.table()->view();
    // visualRect answers in viewport coordinates, so the click must go to the viewport and not to
    // the view itself.
    const auto click = [&](int row, int column) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(row, column)).center());
    };
    click(1, CartTable::QuantityColumn);
    click(0, CartTable::PriceColumn);
    click(0, CartTable::DiscountColumn);
    click(1, CartTable::ProductColumn);
    click(1, CartTable::TotalColumn);  // not a tap target
    // Five clicks but four entries: the one on the total adds nothing.
    EXPECT_EQ(taps, (QStringList{"qty second", "price first", "discount first", "addons second"}));
    ASSERT_TRUE(clickAction(table.table(), 1, QStringLiteral("delete")));
    // The handler gets a row index, not the line, and here it just records it, so the tab still
    // holds both lines.
    EXPECT_EQ(removed, std::vector<int>{1});
}

TEST(CartTableTest, ANewOrRemovedLineScrollsBackToTheTop)
{
    CartTable table;
    table.resize(900, 400);
    table.show();
    // 200 rows are far more than a 400 pixel high table can show, which gives the scroll bar a
    // range to move in.
    std::vector<SellItem> many;
    for (int i = 0; i < 200; ++i) many.push_back(line(QStringLiteral("i%1").arg(i), 1));
    SellTab tab(QStringLiteral("t"), QStringLiteral("Sell"), many);
    table.setTab(&tab);
    // The signature is the line count, then the first line's item and unit.
    EXPECT_EQ(CartTable::signature(&tab), QStringLiteral("200|i0|i0-u"));
    QScrollBar* bar = table.table()->view()->verticalScrollBar();
    // Returns false when everything fits. Without that check the later waits for position 0 would
    // pass on a bar that never moved.
    const auto scrolledDown = [&] {
        bar->setValue(bar->maximum());
        return bar->value() > 0;
    };
    ASSERT_TRUE(scrolledDown());

    tab.updateQuantity(0, 5);  // more of the newest line: stays where it is
    table.setTab(&tab);
    // Waits past kScrollMs, so a scroll started by mistake would have had time to show.
    QTest::qWait(CartTable::kScrollMs + 100);
    EXPECT_GT(bar->value(), 0);

    tab.addItem(line(QStringLiteral("new"), 1));
    table.setTab(&tab);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() == 0; }, 2000));

    ASSERT_TRUE(scrolledDown());
    // Takes a line from the middle: the count falls from 201 to 200 while the first line stays,
    // and that alone must bring the table back to the top.
    tab.removeItem(100);
    table.setTab(&tab);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() == 0; }, 2000));
    EXPECT_EQ(CartTable::signature(nullptr), QStringLiteral("empty"));
}

}  // namespace
}  // namespace korval::test

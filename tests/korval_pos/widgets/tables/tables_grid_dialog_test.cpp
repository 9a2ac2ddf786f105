// The table picker over a restaurant of twelve tables, three occupied, driven by mouse
// and keys.
#include "../../screens/screen_pixels.h"
#include "../../screens/shell_fixture.h"
#include "../../services/helpers/sales/restaurant_shop.h"
#include "../checkout/typed_text.h"
#include "korval_pos/widgets/fields/app_search_field.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_pos/widgets/tables/tables_grid_dialog.h"
#include "korval_shared/utils/extensions.h"
#include "test_fixtures/shop_owner.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace korval::test {
namespace {

// Drives the table picker through real clicks and key presses over a seeded restaurant, and checks
// both what it draws and what it answers. A test seeds the shop first, then calls ask(), which
// opens the dialog on the window's modal host; the callback stores the outcome in the two fields
// that the tests wait on and read. Names and counter texts are read back from the live dialog, so
// they reflect the filter, search and language in force at that moment. Two tests go further and
// inspect the rendered pixels.
class TablesGridDialogTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        openWindow(QStringLiteral("/device-mode"));
    }
    // Opens the picker; the choice lands in `picked`.
    TablesGridDialog* ask()
    {
        // Both are cleared on each call because one test opens the picker several times; a
        // leftover true would end the next wait before the new dialog had answered.
        answered = false;
        picked.reset();
        return TablesGridDialog::ask(window().modals(), *service().restaurantTableHelper, *service().salesHelper, [this](std::optional<TablePickResult> result) {
            answered = true;
            picked = std::move(result);
        });
    }
    static QStringList shownNames(const TablesGridDialog* dialog)
    {
        QStringList names;
        for (const TableTile* tile : dialog->shownTiles()) names << tile->table().table.name;
        return names;
    }
    static QStringList counters(const TablesGridDialog* dialog)
    {
        return {dialog->counter(0)->text(), dialog->counter(1)->text(), dialog->counter(2)->text()};
    }
    TableTile* tileOf(const TablesGridDialog* dialog, const QString& name)
    {
        // Gives null when no tile carries the name, so assert the pointer before reading through
        // it.
        for (TableTile* tile : dialog->tiles())
            if (tile->table().table.name == name) return tile;
        return nullptr;
    }

    // Kept apart from `picked` because closing the dialog also answers, with an empty result;
    // `picked` alone could not tell "closed" from "not answered yet".
    bool answered = false;
    std::optional<TablePickResult> picked;
};

TEST_F(TablesGridDialogTest, CountersStayWhileTheFilterAndTheSearchNarrowTheTiles)
{
    seedRestaurantShop(service());
    TablesGridDialog* dialog = ask();
    // The baseline that each case below is compared with: 9 available and 3 occupied make up the
    // 12.
    const QStringList all = counters(dialog);
    EXPECT_EQ(all, (QStringList{"12 Total tables", "9 Available", "3 Occupied"}));
    EXPECT_EQ(dialog->shownTiles().size(), 12u);

    const auto table = [](int n) { return QStringLiteral("طاولة %1").arg(n); };
    // `empty` is a piece of the message expected when no tile is left; "" means that no message
    // may show at all.
    struct Case {
        TablesGridDialog::StateFilter filter;
        const char* search;
        QStringList names;
        const char* empty;
    };
    // The cases share one dialog, so each starts from the filter and search left by the one
    // before. The fourth shows that both conditions apply together: the occupied tables are 2, 5
    // and 9, and none of those names contains the searched text.
    const std::vector<Case> cases{
        {TablesGridDialog::StateFilter::Busy, "", {table(2), table(5), table(9)}, ""},
        {TablesGridDialog::StateFilter::Free, "", {table(1), table(3), table(4), table(6), table(7), table(8), table(10), table(11), table(12)}, ""},
        // Trimmed; "1" is in 1, 10, 11 and 12.
        {TablesGridDialog::StateFilter::All, "  طاولة 1  ", {table(1), table(10), table(11), table(12)}, ""},
        {TablesGridDialog::StateFilter::Busy, "طاولة 1", {}, "No Search Results"},
        // Only the Arabic name is searched.
        {TablesGridDialog::StateFilter::All, "Table", {}, "No Search Results"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        QTest::mouseClick(dialog->filterTab(c.filter), Qt::LeftButton);
        EXPECT_EQ(dialog->filter(), c.filter);
        EXPECT_TRUE(dialog->filterTab(c.filter)->isChecked());
        QLineEdit* field = dialog->searchField()->input();
        // Removes the previous case's search through key events, as a user would; without it the
        // new text would be added to the old.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        typeText(field, QString::fromUtf8(c.search));
        EXPECT_EQ(shownNames(dialog), c.names);
        // Containing "" is true for any text, so this line proves something only for cases with a
        // message. The next one covers the rest: `!*c.empty` is true for "", which then demands an
        // empty text.
        EXPECT_EQ(dialog->emptyText().contains(QString::fromUtf8(c.empty)), true);
        EXPECT_EQ(dialog->emptyText().isEmpty(), !*c.empty);
        EXPECT_EQ(counters(dialog), all);
    }

    // The language changes while the dialog is open, so retranslate() has to rewrite the texts of
    // existing widgets; the numbers stay 12, 9 and 3.
    app().setLocale(QStringLiteral("ar"));
    dialog->retranslate();
    EXPECT_EQ(counters(dialog), (QStringList{"12 إجمالي الطاولات", "9 متاح", "3 مشغولة"}));
}

// With the application's look (white button text), the close mark is still drawn: dark
// ink on the white card, and a click on it answers nothing.
TEST_F(TablesGridDialogTest, TheCloseMarkIsDrawnAndClosesWithoutAnAnswer)
{
    seedRestaurantShop(service());
    TablesGridDialog* dialog = ask();
    // Lets pending layout and paint events run before the button is checked and grabbed.
    QApplication::processEvents();
    ASSERT_TRUE(dialog->closeButton()->isVisible());
    const QImage drawn = dialog->closeButton()->grab().toImage();
    // Each comparison adds 0 or 1, so `ink` counts pixels with a grey value below 160 on a scale
    // where white is 255. More than 10 are required, so a few stray dark pixels do not pass for a
    // mark.
    int ink = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) ink += qGray(drawn.pixel(x, y)) < 160;
    EXPECT_GT(ink, 10);
    QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 2000));
    EXPECT_FALSE(picked);
}

TEST_F(TablesGridDialogTest, AnOccupiedTileShowsItsOrderAndPickingItBringsTheOrderBack)
{
    // The returned shop is kept for its ids, which the answers are compared with further down.
    const RestaurantShop shop = seedRestaurantShop(service());
    TablesGridDialog* dialog = ask();
    TableTile* two = tileOf(dialog, QStringLiteral("طاولة 2"));
    TableTile* nine = tileOf(dialog, QStringLiteral("طاولة 9"));
    TableTile* one = tileOf(dialog, QStringLiteral("طاولة 1"));
    ASSERT_TRUE(two && nine && one);
    // The expected text goes through the same formatter call, so the test pins the amount, not the
    // currency's notation.
    EXPECT_EQ(two->statusText(), DoubleActions::formatCurrency(57.5));
    EXPECT_EQ(two->linesText(), QStringLiteral("2 Items"));
    // An order without lines still occupies its table.
    EXPECT_EQ(nine->statusText(), DoubleActions::formatCurrency(0));
    EXPECT_EQ(nine->linesText(), QStringLiteral("0 Items"));
    EXPECT_EQ(one->statusText(), QStringLiteral("Available"));
    EXPECT_EQ(one->linesText(), QString());

    QTest::mouseClick(tileOf(dialog, QStringLiteral("طاولة 5")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 2000));
    ASSERT_TRUE(picked);
    // The shop's lists count from zero: tables[4] is table 5, and its open order is orders[1],
    // with a total of 120 and three lines.
    EXPECT_EQ(picked->table.id, shop.tables[4].id);
    ASSERT_TRUE(picked->openSale);
    EXPECT_EQ(picked->openSale->id, shop.orders[1].id);
    EXPECT_DOUBLE_EQ(picked->openSale->total, 120);
    EXPECT_EQ(picked->openSale->items.size(), 3u);
    // The answer can arrive before the dialog has left the modal host; waiting here keeps the next
    // picker from opening over the old one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window().modals().isOpen(); }, 2000));

    dialog = ask();
    QTest::mouseClick(tileOf(dialog, QStringLiteral("طاولة 1")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 2000));
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->table.id, shop.tables[0].id);
    // A free table answers with the table and no sale, unlike the close button, which gives no
    // result at all.
    EXPECT_FALSE(picked->openSale);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window().modals().isOpen(); }, 2000));

    // The close button answers nothing.
    dialog = ask();
    QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 2000));
    EXPECT_FALSE(picked);
}

TEST_F(TablesGridDialogTest, WithoutActiveTablesItSaysSo)
{
    // The only table added is inactive, so the picker has to leave it out of the tiles and of the
    // counters too.
    ASSERT_TRUE(service().restaurantTableHelper->createRestaurantTable(shopOwner(), RestaurantTable{.name = QStringLiteral("Hidden"), .active = false}));
    TablesGridDialog* dialog = ask();
    EXPECT_TRUE(dialog->tiles().empty());
    EXPECT_TRUE(dialog->emptyText().endsWith(QStringLiteral("No tables")));
    EXPECT_EQ(counters(dialog), (QStringList{"0 Total tables", "0 Available", "0 Occupied"}));
    // Even with a filter chosen the message stays "No tables", not the "No Search Results" used
    // when tables exist but none match.
    QTest::mouseClick(dialog->filterTab(TablesGridDialog::StateFilter::Busy), Qt::LeftButton);
    EXPECT_TRUE(dialog->emptyText().endsWith(QStringLiteral("No tables")));
}

// A count reads number first in both languages, as the display shows it: at the left of
// its word on an English screen, at the right (where an Arabic line starts) on an Arabic
// one. Found in the screen's pixels: the place along the line that looks like the number.
TEST_F(TablesGridDialogTest, CountsShowTheirNumberWhereTheLineStartsInBothLanguages)
{
    seedRestaurantShop(service());
    window().resize(1366, 768);
    window().show();
    // Pixels are read below, so the window needs a fixed size and must really be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        // Set before ask(), so the dialog is built in the language being tested.
        app().setLocale(QString::fromLatin1(code));
        const bool rtl = QLatin1String(code) == QLatin1String("ar");
        TablesGridDialog* dialog = ask();
        QTest::qWait(300);
        const Qt::LayoutDirection reading = rtl ? Qt::RightToLeft : Qt::LeftToRight;
        // In the order of counter(0) to counter(2): total, available, occupied.
        const char* counts[] = {"12", "9", "3"};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(dialog->counter(i)->text().toStdString());
            expectRunAtLineStart(dialog->counter(i), QString::fromLatin1(counts[i]), dialog->counter(i)->font(), reading);
        }
        // An occupied tile's line count, painted under its total.
        TableTile* five = tileOf(dialog, QStringLiteral("طاولة 5"));
        ASSERT_TRUE(five);
        // The search for the number needs the font it is painted in: the tile's own at 12 pixels.
        // The area passed below starts 10 pixels in from either side and 102 down, and is 20 high;
        // a change to the tile's painting has to be repeated here.
        QFont small = five->font();
        small.setPixelSize(12);
        SCOPED_TRACE(five->linesText().toStdString());
        expectRunAtLineStart(five, QString::number(five->table().lineCount), small, reading,
                             QRect(10, 102, five->width() - 20, 20));
        // Closes the picker and leaves it time to go before the next language opens another.
        dialog->done();
        QTest::qWait(200);
    }
    app().setLocale(QStringLiteral("en"));
}

}  // namespace
}  // namespace korval::test

// Pictures of the product pane (category rail, search bar, product grid) and of the
// search bar's list of suggestions, in both languages, at the size the pane takes
// beside the cart on a 1366 × 768 screen.
#include "../../widgets/sell/sell_search_shop.h"
#include "../screenshot_support.h"

#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/widgets/sell/product_grid.h"
#include "korval_pos/widgets/sell/product_pane.h"
#include "korval_pos/widgets/sell/product_search_bar.h"

#include <QLineEdit>
#include <QListWidget>

namespace korval::test {
namespace {

// Builds a product pane on its own, without the sell screen around it, and photographs it twice
// per language: first with the grid filled, then with the suggestions open after typing in the
// search field. The items are added once, and the language is chosen before each pane is
// constructed. The counts checked before each picture make sure it shows the expected content.
class ProductPaneScreenshotsTest : public SellSearchShop {};

TEST_F(ProductPaneScreenshotsTest, PaneAndSuggestionsInBothLanguages)
{
    const QString drinks = *categories[0].id;
    const std::vector<std::pair<const char*, const char*>> more = {
        {"عصير برتقال طازج", "Fresh Orange Juice"}, {"مياه معدنية", "Mineral Water"}, {"شاي بالنعناع", "Mint Tea"},
        {"كابتشينو", "Cappuccino"}, {"عصير مانجو", "Mango Juice"}, {"مشروب غازي", "Soft Drink"},
        {"حليب بالشوكولاتة كبير الحجم", "Large Chocolate Milk Shake"}, {"شاي كرك", "Karak Tea"}};
    int n = 0;
    // ++n runs before the later 3.5 * n in the same braced list, so the first item gets "411" and
    // 3.5, the eighth "418" and 28.
    for (const auto& [ar, en] : more)
        addItem(QString::fromUtf8(ar), QString::fromLatin1(en), drinks,
                {{QStringLiteral("حبة"), QStringLiteral("41%1").arg(++n), 1, 3.5 * n}});

    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        useLanguage(code);
        ProductPane pane(appWithRoles({QStringLiteral("sell"), QStringLiteral("inventoryManage")}),
                         ItemLookup::of(*service().itemHelper), true);
        pane.setStyleSheet(QStringLiteral("QWidget#productPane { background: #FAFBFB; }"));
        // A QWidget subclass does not paint a style sheet background by itself; without this
        // attribute the colour set above would not show.
        pane.setAttribute(Qt::WA_StyledBackground);
        // 1366 / 2 by 768 - 130 gives 683 × 638.
        pane.resize(kScreen.width() / 2, kScreen.height() - 130);
        pane.setCategories(categories);
        pane.setSelectedCategory(categories[0]);
        pane.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
        QTest::qWait(100);
        EXPECT_EQ(pane.layoutDirection(), qstrcmp(code, "ar") == 0 ? Qt::RightToLeft : Qt::LeftToRight);
        // The eight items added above and two the shop already has in this category.
        EXPECT_EQ(pane.grid()->items().size(), 10u);
        EXPECT_TRUE(saveScreenshot(pane, QStringLiteral("product-pane"), QString::fromLatin1(code)));

        // Keyboard focus only takes effect in the active window, so activation is awaited before
        // setFocus.
        pane.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&pane));
        pane.searchBar()->field()->setFocus();
        QTest::keyClicks(pane.searchBar()->field(), QStringLiteral("tea"));  // the English names are searched in both
        ASSERT_TRUE(QTest::qWaitFor([&] { return pane.searchBar()->isListShown(); }, 1000));
        // Mint Tea and Karak Tea from the list above, and one item the shop already had.
        EXPECT_EQ(pane.searchBar()->suggestionList()->count(), 3);
        // When the pane is wholly on the screen the pixels come from the display, so a list
        // standing over it is in the picture.
        EXPECT_TRUE(saveScreenshot(pane, QStringLiteral("product-search-list"), QString::fromLatin1(code)));
    }
}

}  // namespace
}  // namespace korval::test

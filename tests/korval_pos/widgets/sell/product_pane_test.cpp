// The product pane driven by the mouse over the small shop: the category rail choosing
// what the grid shows (at most 1000 items, an empty category's text, an older
// category's late answer dropped), a card click choosing its item, "New Product" by
// role, and pictures read only from the images folder.
#include "sell_search_shop.h"

#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/services/sqlite_database.h"
#include "korval_pos/widgets/sell/category_rail.h"
#include "korval_pos/widgets/item_picture.h"
#include "korval_pos/widgets/sell/product_grid.h"
#include "korval_pos/widgets/sell/product_pane.h"
#include "korval_pos/widgets/sell/product_search_bar.h"
#include "korval_shared/utils/app_paths.h"

#include <QDir>
#include <QImage>
#include <QListView>
#include <QPushButton>

namespace korval::test {
namespace {

// Runs a real ProductPane over the shop's three categories and records the items and categories it
// reports. A test first calls makePane with a lookup, then picks categories by mouse or by
// setSelectedCategory and reads the result back from the grid. The lookup decides what can be
// observed: the plain one answers from the store, the counting one tallies the questions, and the
// held one keeps its answers until the test releases them. The other helpers use the pane
// directly, so none of them may run before makePane.
class ProductPaneTest : public SellSearchShop {
protected:
    // Replaces any earlier pane, whose connections end with it, but leaves chosen and selected as
    // they were. The signals are connected before the categories are set, so nothing reported from
    // then on is missed. The default role is "sell" alone, which leaves "New Product" disabled.
    ProductPane& makePane(ItemLookup lookup, const QStringList& roles = {QStringLiteral("sell")})
    {
        pane = std::make_unique<ProductPane>(appWithRoles(roles), std::move(lookup), true);
        pane->resize(760, 640);
        QObject::connect(pane.get(), &ProductPane::itemChosen, [this](const Item& item) { chosen.push_back(item); });
        QObject::connect(pane.get(), &ProductPane::categorySelected,
                         [this](const Category& category) { selected << category.nameEn.value_or(QString()); });
        pane->setCategories(categories);
        pane->show();
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this method
        // must return a reference.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
        return *pane;
    }
    // Goes through a real click on the tile, so it also tests the categorySelected signal, which
    // setSelectedCategory does not raise.
    void clickCategory(int row)
    {
        CategoryRail* rail = pane->rail();
        QTest::mouseClick(rail->view()->viewport(), Qt::LeftButton, {}, rail->tileRect(row).center());
    }
    // Keeps the grid's order, so comparisons check order as well as content. An item without an
    // English name gives an empty string.
    QStringList shownNames() const
    {
        QStringList out;
        for (const Item& i : pane->grid()->items()) out << i.nameEn.value_or(QString());
        return out;
    }

    std::unique_ptr<ProductPane> pane;
    std::vector<Item> chosen;
    QStringList selected;
};

TEST_F(ProductPaneTest, TheRailChoosesWhatTheGridShowsAndACardClickChoosesItsItem)
{
    CountingLookup counting;
    makePane(counting.wrap(ItemLookup::of(*service().itemHelper)));
    EXPECT_EQ(pane->rail()->view()->model()->rowCount(), 3);
    EXPECT_TRUE(pane->grid()->showsEmptyText());  // nothing selected yet

    pane->setSelectedCategory(categories[0]);
    EXPECT_EQ(shownNames(), (QStringList{"Green Tea", "Arabic Coffee"}));
    // One entry means one load so far, and it asked for no more than 1000 items.
    EXPECT_EQ(counting.limits, std::vector<int>{1000});

    clickCategory(1);
    // Just the clicked category is listed; the earlier one, set from code, was not reported.
    EXPECT_EQ(selected, QStringList{"Bakery"});
    EXPECT_EQ(shownNames(), QStringList{"Brown Bread"});
    EXPECT_TRUE(pane->rail()->view()->model()->index(1, 0).data(CategoryRail::SelectedRole).toBool());
    EXPECT_FALSE(pane->rail()->view()->model()->index(0, 0).data(CategoryRail::SelectedRole).toBool());
    // The selected one again: reported, nothing loaded again.
    clickCategory(1);
    EXPECT_EQ(selected, (QStringList{"Bakery", "Bakery"}));
    // Two loads: the first category set from code and the first click on Bakery. The repeated
    // click adds none.
    EXPECT_EQ(counting.byCategory, 2);

    // The shop has no items in this category, so the grid must drop the bread and show its empty
    // text.
    clickCategory(2);
    EXPECT_TRUE(pane->grid()->items().empty());
    EXPECT_TRUE(pane->grid()->showsEmptyText());

    // A card shows its first unit's price; a click chooses its item with every unit.
    clickCategory(0);
    ProductGrid* grid = pane->grid();
    EXPECT_EQ(grid->view()->model()->index(0, 0).data(ProductGrid::PriceTextRole).toString(), QStringLiteral("2.50 SDG"));
    const QRect card = grid->tileRect(1);
    // The tile's rectangle may take in the gap between cards, hence the spacing added to the
    // widest allowed card.
    EXPECT_LE(card.width(), ProductGrid::kMaxTileWidth + ProductGrid::kSpacing);
    EXPECT_GE(card.height(), ProductGrid::kTileHeight);
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, card.center());
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].nameEn, QStringLiteral("Arabic Coffee"));
    // The clicked card flashes for a moment; -1 means that no card is flashing.
    EXPECT_EQ(grid->flashingRow(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return grid->flashingRow() == -1; }, 1000));

    // No category at all: the grid empties.
    pane->setSelectedCategory(std::nullopt);
    EXPECT_TRUE(grid->showsEmptyText());
}

TEST_F(ProductPaneTest, ACategoryOfManyItemsShowsItsFirstThousandAndAnOlderAnswerIsDropped)
{
    {
        SqliteDatabase::Transaction tx(db());
        // 1200 rows go past the limit of 1000, so the cut can be seen. The ids are padded to four
        // digits, which makes their text order match the order of insertion: bulk-0002 comes
        // before bulk-0010.
        for (int i = 0; i < 1200; ++i)
            db().execute(QStringLiteral("INSERT INTO items (id, name, nameEn, unit, category) VALUES (?, ?, ?, 'u', ?)"),
                         {jText(QStringLiteral("bulk-%1").arg(i, 4, 10, QLatin1Char('0'))), jText(QStringLiteral("صنف %1").arg(i)),
                          jText(QStringLiteral("Bulk %1").arg(i)), jText(*categories[2].id)});
        tx.commit();
    }
    HeldLookup held;
    makePane(held.wrap(ItemLookup::of(*service().itemHelper)));
    // Held questions are numbered in the order asked: this click is question 0 and the Bakery
    // click is question 1. Answering 1 before 0 makes the older answer arrive last.
    clickCategory(2);
    clickCategory(1);
    EXPECT_TRUE(pane->grid()->isLoading());
    held.answer(1);
    EXPECT_EQ(shownNames(), QStringList{"Brown Bread"});
    held.answer(0);  // the many items answer after bakery was chosen
    EXPECT_EQ(shownNames(), QStringList{"Brown Bread"});

    // Choosing the category again asks a new question, number 2, since its first answer was thrown
    // away.
    clickCategory(2);
    held.answer(2);
    // Fatal on a wrong size, because front() on an empty list is undefined.
    ASSERT_EQ(pane->grid()->items().size(), 1000u);
    EXPECT_EQ(pane->grid()->items().front().nameEn, QStringLiteral("Bulk 0"));
    EXPECT_FALSE(pane->grid()->isLoading());
    // The view draws the cards in sight, not a widget per product.
    EXPECT_TRUE(pane->grid()->view()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size() < 10);
}

TEST_F(ProductPaneTest, NewProductNeedsTheCatalogueRoleAndANewProductShowsAfterReload)
{
    struct Case {
        QStringList roles;
        bool enabled;
    };
    // The same pane is built once without and once with inventoryManage. The second stays in place
    // after the loop, with its button enabled, for the role change below.
    for (const Case& c : {Case{{QStringLiteral("sell")}, false}, Case{{QStringLiteral("sell"), QStringLiteral("inventoryManage")}, true}}) {
        SCOPED_TRACE(ss(c.roles.join(',')));
        makePane(ItemLookup::of(*service().itemHelper), c.roles);
        QPushButton* button = pane->newProductButton();
        EXPECT_EQ(button->isEnabled(), c.enabled);
        EXPECT_EQ(button->toolTip(), QStringLiteral("Add New Product"));
        int asked = 0;
        QObject::connect(pane.get(), &ProductPane::newProductRequested, [&] { ++asked; });
        // Qt raises no click from a disabled button, so the count stays 0 in the first case. The
        // tooltip is the same in both.
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(asked, c.enabled ? 1 : 0);
    }
    // The role taken away while the pane is shown.
    m_app->setUser(addUser(QStringLiteral("X"), QStringLiteral("x"), QStringLiteral("pw"), {QStringLiteral("sell")}));
    // The pane was not rebuilt, so the button has to follow the app's change of user by itself.
    EXPECT_FALSE(pane->newProductButton()->isEnabled());

    pane->setSelectedCategory(categories[1]);
    addItem(QStringLiteral("كعك"), QStringLiteral("Cake"), *categories[1].id, {{QStringLiteral("حبة"), QStringLiteral("8101"), 1, 4}});
    // The grid does not watch the store: the cake was saved after the category loaded and stays
    // unseen until reloadItems asks again for the selected category.
    EXPECT_EQ(shownNames(), QStringList{"Brown Bread"});
    pane->reloadItems();
    EXPECT_EQ(shownNames(), (QStringList{"Brown Bread", "Cake"}));
}

TEST_F(ProductPaneTest, PicturesAreReadOnlyFromTheImagesFolder)
{
    // A red picture outside the folder, a green one inside it.
    QDir().mkpath(imagesDir());
    // Plain fills in two colours let a single pixel tell which file was drawn.
    QImage red(64, 64, QImage::Format_RGB32);
    red.fill(Qt::red);
    QImage green(64, 64, QImage::Format_RGB32);
    green.fill(Qt::green);
    const QString outside = appSupportPath(QStringLiteral("x.png"));
    ASSERT_TRUE(red.save(outside));
    ASSERT_TRUE(green.save(imagesDir() + QStringLiteral("/tea.png")));
    ASSERT_TRUE(QFile::link(outside, imagesDir() + QStringLiteral("/link.png")));

    struct Case {
        QString image;
        bool opened;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("tea.png"), true},
        {QStringLiteral("../x.png"), false},
        {outside, false},  // an absolute path
        {QStringLiteral("link.png"), false},  // a link leading out of the folder
        {QStringLiteral("..\\x.png"), false},
        {QStringLiteral("missing.png"), false},
        {QString(), false},
    };
    // All cases go into the category that starts empty, so grid row i is expected to be case i.
    for (const Case& c : cases) addItem(QStringLiteral("صورة ") + c.image, QStringLiteral("Pictured ") + c.image,
                                        *categories[2].id, {}, QStringLiteral("item"), c.image);
    makePane(ItemLookup::of(*service().itemHelper));
    pane->setSelectedCategory(categories[2]);
    ProductGrid* grid = pane->grid();
    // Must hold before the loop below, which uses one index for both the cases and the grid rows.
    ASSERT_EQ(grid->items().size(), cases.size());
    // Lets the event loop run so that the cards are painted before the grab.
    QTest::qWait(50);
    // One grab serves all cards: tileRect and the grabbed image share the viewport's coordinates.
    const QImage drawn = grid->view()->viewport()->grab().toImage();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(ss(cases[i].image));
        const QString file = grid->view()->model()->index(int(i), 0).data(ProductGrid::PictureFileRole).toString();
        // A refused or missing picture shows as an empty path in the model, so this holds for
        // cards out of sight too.
        EXPECT_EQ(!file.isEmpty(), cases[i].opened);
        const QRect card = grid->tileRect(int(i));
        // A card not fully in the grab has no reliable pixel to read, so just its path is checked.
        if (!drawn.rect().contains(card)) continue;
        // The middle of the picture area: green from the folder, never the red outside.
        const QColor middle = drawn.pixelColor(card.center().x(), card.top() + 50);
        EXPECT_NE(middle, QColor(Qt::red));
        // Works both ways: the good file must be drawn, and a card whose picture was refused must
        // not show green either.
        EXPECT_EQ(middle == QColor(Qt::green), cases[i].opened);
    }

    // Categories follow the same rule.
    std::vector<Category> pictured = categories;
    // One category each for a file inside the folder, a path climbing out of it and an absolute
    // path; only the first may yield a file.
    pictured[0].image = QStringLiteral("tea.png");
    pictured[1].image = QStringLiteral("../x.png");
    pictured[2].image = outside;
    pane->setCategories(pictured);
    QAbstractItemModel* rail = pane->rail()->view()->model();
    EXPECT_FALSE(rail->index(0, 0).data(CategoryRail::PictureFileRole).toString().isEmpty());
    EXPECT_TRUE(rail->index(1, 0).data(CategoryRail::PictureFileRole).toString().isEmpty());
    EXPECT_TRUE(rail->index(2, 0).data(CategoryRail::PictureFileRole).toString().isEmpty());
}

}  // namespace
}  // namespace korval::test

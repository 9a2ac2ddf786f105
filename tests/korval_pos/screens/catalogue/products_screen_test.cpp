// The products list over a real database, driven by keys and mouse: pages, the search
// over names, category and barcodes, the sorts, the cells, and who may add and delete.
#include "products_shop.h"
#include "../painted_text.h"
#include "../screen_pixels.h"
#include "korval_pos/l10n/kit_texts.h"

#include "../../widgets/list_table_probe.h"
#include "../screenshot_support.h"
#include "korval_pos/screens/catalogue/products_screen.h"
#include "korval_pos/services/printing/print_service.h"
#include "korval_pos/services/helpers/catalogue/stock_movement_helper.h"
#include "korval_pos/services/stores.h"
#include "korval_pos/widgets/catalogue/item_form.h"
#include "korval_pos/widgets/catalogue/unit_variation_card.h"
#include "korval_pos/widgets/dialogs/delete_alert.h"
#include "korval_pos/widgets/fields/app_search_field.h"
#include "korval_pos/widgets/list/list_filter_bar.h"
#include "korval_pos/widgets/list/list_page_shell.h"
#include "korval_pos/widgets/list/list_table.h"
#include "korval_pos/widgets/paginator.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_pos/widgets/theme.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace korval::test {
namespace {

// Every test starts with a stocked shop and the list open for a manager, showing 25 products.
// Reads finish after the call that starts them, so the helpers wait for the total and the loading
// flag before a test looks at the rows. The pointer to the screen normally names the one on the
// navigator; a test can switch it to a screen built directly, which the fixture then owns and must
// release before the shop closes.
class ProductsScreenTest : public ProductsShop {
protected:
    void SetUp() override
    {
        ProductsShop::SetUp();
        stockTheShop();
        openAs(manager);
    }
    // 25 is the number of products the list shows in the shop as stocked; services and add-ons are
    // not in it.
    void openAs(const User& user) { openAsIn(user, 25); }
    // The number must be what the list will show in total, not on one page, or the wait runs out.
    // A failed assertion in this helper ends only the helper, not the test that called it.
    void openAsIn(const User& user, long long products)
    {
        openWindow(QStringLiteral("/device-mode"));
        app().setUser(user);
        ASSERT_TRUE(navigator().push(QStringLiteral("/products")));
        screen = topAs<ProductsScreen>();
        ASSERT_NE(screen, nullptr);
        // Both conditions are needed: the total tells that the right data came, the flag that no
        // read is still going on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen->total() == products && !screen->isLoading(); }, 20000));
    }
    // The route lets only stock managers in; the screen itself must hold for anyone.
    void openDirectlyAs(const User& user)
    {
        app().setUser(user);
        // Built without the navigator, so the route's check on roles is never run and the screen's
        // own limits can be seen. From here on, the screen pointer names this one.
        m_direct = std::make_unique<ProductsScreen>(window().context(), *service().itemHelper,
                                                    ItemFormStores::of(storesOf(service())), m_labels);
        m_direct->show();
        screen = m_direct.get();
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen->total() > 0; }, 20000));
    }
    void TearDown() override
    {
        // The direct screen refers to the service's helpers and the window's context, so it must
        // go before the base class takes those down.
        m_direct.reset();
        ProductsShop::TearDown();
    }
    // Labels asked for on a screen made directly go nowhere.
    class NoLabelPrinter final : public PrinterProgram {
        PrintRun print(const QString&, const QString&) override { return {}; }
    } m_noLabelPrinter;
    // Takes the printer declared above, and the direct screen below takes this service; members
    // are built in that order, so each finds what it needs.
    PrintService m_labels{m_noLabelPrinter};
    std::unique_ptr<ProductsScreen> m_direct;
    QString cell(int row, ProductsScreen::Column column) const { return cellText(screen->table(), row, column); }
    // Empties the field and then types as a user would, so the search runs through the key
    // handling. Callers can read the rows as soon as it returns.
    void search(const QString& text)
    {
        screen->search()->setText(QString());
        typeText(screen->search()->input(), text);
        // Keystrokes in a burst read once, after the event.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->isLoading(); }, 20000));
    }

    ProductsScreen* screen = nullptr;
};

TEST_F(ProductsScreenTest, PagesOfTwelveAndASearchOverNamesCategoryAndBarcodes)
{
    Paginator* bar = screen->shell()->paginator();
    ASSERT_NE(bar, nullptr);
    // 25 products at 12 a page give pages of 12, 12 and 1, which is why page 3 below has a single
    // row.
    EXPECT_EQ(bar->shownPages(), (QList<int>{1, 2, 3}));
    EXPECT_EQ(screen->rows().size(), 12u);
    QTest::mouseClick(bar->pageButton(3), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->currentPage() == 3 && screen->rows().size() == 1; }, 20000));

    struct Case {
        const char* typed;
        long long total;
        const char* first;  // the only row's name, when one
    };
    const Case cases[] = {
        {"صنف 07", 1, "صنف 07"},          // Arabic name
        {"orange", 1, "عصير برتقال"},      // English name, any case
        {"وجبات", 12, nullptr},             // category name: the even goods and the salt
        {"70000", 1, "عصير برتقال"},       // part of one unit's barcode, not the first unit's
        {"00000000015", 1, "صنف 15"},       // the inside of a barcode
        {" ", 25, nullptr},                 // not trimmed: every name or category with a space
        {"%", 0, nullptr},                  // literal, no wildcard
        {"توصيل", 0, nullptr},              // a service never shows
        {"إضافة", 0, nullptr},              // nor an add-on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        search(QString::fromUtf8(c.typed));
        // The list stands on page 3 when the first search begins, so this shows that a search goes
        // back to the first page.
        EXPECT_EQ(screen->currentPage(), 1);
        EXPECT_EQ(screen->total(), c.total);
        if (c.first) {
            // Checked with an assertion that stops, since front() on an empty list would be
            // undefined.
            ASSERT_EQ(screen->rows().size(), 1u);
            EXPECT_EQ(screen->rows().front().name, QString::fromUtf8(c.first));
            // The item comes with all its units, not just the matching one.
            if (screen->rows().front().id == juice.id) {
                // The juice is found once by its English name and once by a barcode of one unit;
                // both times all three units must be there.
                EXPECT_EQ(screen->rows().front().units.size(), 3u);
            }
        }
    }
}

TEST_F(ProductsScreenTest, SortsAsLabelledFromNewestFirst)
{
    // Looks the chip up anew on each call, so the test holds no pointer to one that a new sort may
    // have replaced.
    const auto chip = [&] { return screen->findChild<MenuChip*>(); };
    ASSERT_NE(chip(), nullptr);
    EXPECT_EQ(chip()->shownLabel(), QStringLiteral("Newest First"));
    EXPECT_EQ(screen->rows().front().name, QStringLiteral("ملح"));  // the last one stored
    struct Case {
        int option;
        const char* label;
        const char* first;
    };
    // The list opens on option 0, so that one comes last; each step is then a real change, and the
    // last one shows the way back.
    for (const Case c : {Case{1, "Oldest First", "صنف 01"}, Case{2, "Name A-Z", "صنف 01"}, Case{3, "Name Z-A", "ملح"},
                         Case{0, "Newest First", "ملح"}}) {
        MenuChip* current = chip();
        QTest::mouseClick(current, Qt::LeftButton);
        QMenu* menu = current->openMenu();
        ASSERT_NE(menu, nullptr) << c.label;
        // The menu must be on the display before it is clicked, as the click goes to the place
        // where the entry is drawn.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        QAction* action = menu->actions().at(c.option);
        EXPECT_EQ(action->text(), QString::fromUtf8(c.label));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        // The label alone could change before the new rows arrive, so the wait also asks that
        // loading has ended.
        ASSERT_TRUE(QTest::qWaitFor([&] { return chip()->shownLabel() == QString::fromUtf8(c.label) && !screen->isLoading(); },
                                    1000))
            << c.label;
        EXPECT_EQ(screen->rows().front().name, QString::fromUtf8(c.first)) << c.label;
        const auto& rows = screen->rows();
        // Checks each neighbouring pair on the first page. Ids are unique and grow with each
        // product added, so they must strictly rise or fall; names may be equal, so those
        // comparisons allow it.
        for (size_t i = 1; i < rows.size(); ++i) {
            if (c.option == 0) {
                EXPECT_GT(*rows[i - 1].id, *rows[i].id);
            }
            if (c.option == 1) {
                EXPECT_LT(*rows[i - 1].id, *rows[i].id);
            }
            if (c.option == 2) {
                EXPECT_LE(rows[i - 1].name, rows[i].name);
            }
            if (c.option == 3) {
                EXPECT_GE(rows[i - 1].name, rows[i].name);
            }
        }
    }
}

// The product added last, whose name sorts in the middle, opens the list under "Newest
// First", before the one added before it: the list is in the order of adding, not of
// names, in both languages as the display shows it.
TEST_F(ProductsScreenTest, NewestFirstIsTheOrderOfAddingNotOfNames)
{
    // This is the 26th product, added after the salt. By name it would stand between goods 12 and
    // 13, so only the order of adding puts it first.
    addGoods(QStringLiteral("صنف 12 ب"), QStringLiteral("Goods 12 b"), snacks, {unitOf(piece, QStringLiteral("4000000000999"), 1, 7)});
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        // The language is stored before the window is opened again, so the new window starts in
        // it.
        settings().setString(QStringLiteral("locale"), QString::fromLatin1(code));
        openAsIn(manager, 26);
        window().setGeometry(QRect(QPoint(0, 0), QSize(1366, 768)));
        QTest::qWait(100);
        auto* chip = screen->findChild<MenuChip*>();
        ASSERT_NE(chip, nullptr);
        // The expected label comes from the texts of the active language, so one line serves both
        // passes.
        EXPECT_EQ(chip->shownLabel(), KitTexts::of().newestFirst());
        ASSERT_GE(screen->rows().size(), 3u);
        // The three rows are in reverse order of adding: this product, the salt, then the juice.
        EXPECT_EQ(screen->rows()[0].name, QStringLiteral("صنف 12 ب"));
        EXPECT_EQ(screen->rows()[1].name, QStringLiteral("ملح"));
        EXPECT_EQ(screen->rows()[2].name, QStringLiteral("عصير برتقال"));
        ASSERT_FALSE(shownOnScreen(screen->table()).isNull());
        const QStringList painted = paintedLines(screen->table());
        const QString all = painted.join(QLatin1Char('|'));
        // The rows above were checked as data; this checks the order in which their names are
        // painted.
        EXPECT_LT(all.indexOf(QStringLiteral("صنف 12 ب")), all.indexOf(QStringLiteral("ملح"))) << all.toStdString();
    }
}

TEST_F(ProductsScreenTest, CellsShowStockTaxUnitsAndMissingValues)
{
    struct Case {
        const char* typed;
        const char* englishName;
        const char* units;
        const char* stock;
        QColor stockColour;
        const char* category;  // in English: the category's English name
    };
    // Each text finds exactly one product. The salt covers the missing values: no English name
    // gives a dash, no barcode gives NONE, and no stock gives 0.0 in the error colour.
    const Case cases[] = {
        {"صنف 01", "Goods 01", "4000000000001", "2.5", QColor(0x2E, 0x7D, 0x32), "Drinks"},
        {"صنف 02", "Goods 02", "4000000000002", "0.0", theme::kError, "Snacks"},
        {"عصير", "Orange juice", "6281007000011", "12.0", QColor(0x2E, 0x7D, 0x32), "Drinks"},
        {"ملح", "-", "NONE", "0.0", theme::kError, "Snacks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        search(QString::fromUtf8(c.typed));
        ASSERT_EQ(screen->rows().size(), 1u);
        EXPECT_EQ(cell(0, ProductsScreen::EnglishNameColumn), QString::fromUtf8(c.englishName));
        EXPECT_EQ(cell(0, ProductsScreen::UnitsColumn), QString::fromUtf8(c.units));
        EXPECT_EQ(cell(0, ProductsScreen::StockColumn), QString::fromUtf8(c.stock));
        EXPECT_EQ(cell(0, ProductsScreen::TaxColumn), QStringLiteral("15.0%"));
        EXPECT_EQ(cell(0, ProductsScreen::CategoryColumn), QString::fromUtf8(c.category));
        const ListTableRow row = screen->model().row(0);
        // The colour is read from the model's cell, as the text alone does not carry it.
        EXPECT_EQ(row.cells[ProductsScreen::StockColumn].color, c.stockColour);
        // Only an item of several units says how many.
        EXPECT_EQ(row.cells[ProductsScreen::UnitsColumn].detail.isEmpty(), screen->rows().front().units.size() < 2);
    }
    search(QStringLiteral("عصير"));
    EXPECT_TRUE(screen->model().row(0).cells[ProductsScreen::UnitsColumn].detail.endsWith(QStringLiteral("3")));
    app().setLocale(QStringLiteral("ar"));
    // The language changes while the list is open. The Arabic name stands between U+2068 and
    // U+2069, the Unicode marks that isolate a run of text so that its direction does not disturb
    // its surroundings.
    EXPECT_EQ(cell(0, ProductsScreen::CategoryColumn), QStringLiteral("\u2068مشروبات\u2069"));
    app().setLocale(QStringLiteral("en"));
}

TEST_F(ProductsScreenTest, DeleteGoesThroughTheDialogKeepsTheMovementsAndNeedsTheRole)
{
    // Narrows the list to the juice, so that row 0 in the steps below is surely that item.
    search(QStringLiteral("عصير"));
    ASSERT_EQ(screen->rows().size(), 1u);
    ASSERT_TRUE(clickAction(screen->table(), 0, QStringLiteral("delete")));
    auto* alert = qobject_cast<DeleteAlert*>(window().context().modals.topCard());
    ASSERT_NE(alert, nullptr);
    // The item leaves every till of the shop, and the dialog says so in either language.
    for (const auto& [locale, notice] :
         {std::pair{"en", "This cannot be undone: the item leaves every till of the shop, also where it is in stock."},
          std::pair{"ar", "لا يمكن التراجع عن هذا: يُحذف الصنف من كل نقاط البيع في المتجر، حتى حيث له مخزون."}}) {
        // The language is changed with the dialog open, so the notice has to follow without the
        // dialog being opened again.
        app().setLocale(QString::fromLatin1(locale));
        EXPECT_EQ(alert->noticeText(), QString::fromUtf8(notice));
        window().resize(kScreen);
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("delete-item"), QString::fromLatin1(locale)));
    }
    app().setLocale(QStringLiteral("en"));
    QTest::mouseClick(alert->deleteButton(), Qt::LeftButton);
    // The total is 0 because the search for the juice still applies, not because the shop is
    // empty. The wait allows for the time the dialog shows its result, plus a margin.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->total() == 0; }, DeleteAlert::kResultMs + 1500));
    EXPECT_FALSE(service().itemHelper->findItemById(*juice.id));
    // The item is gone, but its one stock movement stays. The itemUnit column is matched with the
    // id of the item here, not of one of its units.
    EXPECT_EQ(service().stockMovementHelper->countStockMovements(Filter{"itemUnit = ?", {jText(*juice.id)}}), 1);

    // A cashier who reaches the list can neither add nor delete; the store refuses too.
    openDirectlyAs(cashier);
    // This is the screen built directly, since the route would not let the cashier in.
    EXPECT_FALSE(screen->addButton()->isEnabled());
    EXPECT_FALSE(rowAction(screen->table(), 0, QStringLiteral("delete"))->enabled);
    // Calls the helper past the disabled button, to show that the refusal does not rest on the
    // screen alone. The outcome must be known to be a refusal before its code is read.
    const Outcome<int> refused = service().itemHelper->deleteItem(cashier, screen->rows().front());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.refusal().code, RefusalCode::MissingRole);
}

TEST_F(ProductsScreenTest, AnItemSavedInTheFormReloadsTheListAndAFailedReadSaysSo)
{
    QTest::mouseClick(screen->addButton(), Qt::LeftButton);
    auto* form = qobject_cast<ItemForm*>(window().context().modals.topCard());
    ASSERT_NE(form, nullptr);
    // The form loads its choices after opening, so typing and choosing a category wait until that
    // is done.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->isLoading(); }, 20000));
    typeText(form->nameField(), QStringLiteral("قهوة"));
    form->categoryField()->setCurrentIndex(0);
    // Setting the index in code does not count as a user's choice in Qt, so the signal is sent by
    // hand.
    emit form->categoryField()->activated(0);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->total() == 26; }, 20000));
    // The list is still sorted newest first, so the item just saved must be on top.
    EXPECT_EQ(screen->rows().front().name, QStringLiteral("قهوة"));

    // With the table renamed, the next read fails in the database itself. It gets its name back at
    // the end of the test.
    db().executeScript(QStringLiteral("ALTER TABLE items RENAME TO items_away;"));
    screen->loadData();
    ASSERT_TRUE(QTest::qWaitFor([&] { return messages().contains(QStringLiteral("Error loading data")); }, 20000));
    // The loading flag must be cleared after a failure too, or the list would look busy for good.
    EXPECT_FALSE(screen->isLoading());
    EXPECT_TRUE(messages().contains(QStringLiteral("Error loading data")));
    db().executeScript(QStringLiteral("ALTER TABLE items_away RENAME TO items;"));
}

// The route hands the form the shop's one item writer: the item, its units, its
// category and its opening stock are stored together, or nothing is.
TEST_F(ProductsScreenTest, TheFormStoresAnItemWithItsUnitsCategoryAndStockWholeOrNotAtAll)
{
    // Empties the field with keys before typing, so a value already in it cannot become part of
    // the new one.
    const auto retype = [](QLineEdit* field, const QString& text) {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        typeText(field, text);
    };
    // Opens the form and fills in an item with a first unit at 5 and a carton of six at 27,
    // without saving it. It returns null when the form does not open or load, because GoogleTest's
    // stopping assertions cannot be used where a value is returned; callers check for it.
    const auto openFilled = [&](const QString& name, const QString& stock) -> ItemForm* {
        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        auto* form = qobject_cast<ItemForm*>(window().context().modals.topCard());
        if (!form || !QTest::qWaitFor([&] { return !form->isLoading(); }, 20000)) return nullptr;
        typeText(form->nameField(), name);
        // The category is found by its id, so its place in the list does not matter.
        const int snacksAt = form->categoryField()->findData(*snacks.id);
        form->categoryField()->setCurrentIndex(snacksAt);
        emit form->categoryField()->activated(snacksAt);
        retype(form->stockField(), stock);
        UnitVariationCard* first = form->cards().front();
        retype(first->priceField(), QStringLiteral("5"));
        retype(first->purchaseField(), QStringLiteral("46"));
        QTest::mouseClick(form->addVariationButton(), Qt::LeftButton);
        // The new card is appended, so the last one is the carton, while the first still holds the
        // unit filled in above.
        UnitVariationCard* box = form->cards().back();
        box->setUnit(carton);
        retype(box->factorField(), QStringLiteral("6"));
        retype(box->priceField(), QStringLiteral("27"));
        return form;
    };

    ItemForm* form = openFilled(QStringLiteral("بسكويت"), QStringLiteral("12"));
    ASSERT_NE(form, nullptr);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->total() == 26; }, 20000));
    const auto found = service().itemHelper->findItems(Filter{"name = ?", {jText(QStringLiteral("بسكويت"))}});
    ASSERT_EQ(found.size(), 1u);
    const Item& stored = found.front();
    EXPECT_EQ(stored.category, snacks.id);
    EXPECT_EQ(stored.categoryName, snacks.name);
    EXPECT_EQ(stored.qty, 12);
    ASSERT_EQ(stored.units.size(), 2u);
    // The item's own unit is the first card's, so the order of the cards matters when saving.
    EXPECT_EQ(stored.unit, stored.units[0].id);
    EXPECT_EQ(stored.units[0].unitId, piece.id);
    EXPECT_EQ(stored.units[1].unitId, carton.id);
    EXPECT_EQ(stored.units[1].qty, 6);
    EXPECT_EQ(stored.units[1].price, 27);
    const auto moves =
        service().stockMovementHelper->findStockMovements(Filter{"itemUnit = ?", {jText(*stored.id)}}, 0);
    // One movement for the whole item, though it has two units: 12 in, the stock typed in the
    // form.
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].type, QStringLiteral("IN"));
    EXPECT_EQ(moves[0].quantity, 12);
    EXPECT_EQ(moves[0].reference, QStringLiteral("Opening stock"));
    // The purchase price is typed with tax and recorded without it: 46 / 1.15 = 40. The division
    // need not be exact in binary, hence the comparison with a tolerance.
    EXPECT_DOUBLE_EQ(*moves[0].priceAtTransaction, 40);  // 46 with 15 % tax

    // The opening stock's movement fails after the item and its units were written:
    // all of it goes back, the form stays open with what was typed and says so.
    const auto formOpen = [&] { return window().context().modals.isOpen(); };
    (void)QTest::qWaitFor([&] { return !formOpen(); }, 20000);
    // The first form must have closed by now, or the top card could still be that one.
    form = openFilled(QStringLiteral("كعك"), QStringLiteral("3"));
    ASSERT_NE(form, nullptr);
    // RAISE(ABORT) undoes only the insert that fired it and leaves earlier statements of a
    // transaction in place. The item and units therefore disappear only if the writer rolls the
    // whole transaction back.
    db().executeScript(QStringLiteral("CREATE TRIGGER fail_moves BEFORE INSERT ON stock_movements "
                                      "BEGIN SELECT RAISE(ABORT, 'disk full'); END;"));
    // Taken after the form is filled and the trigger made, so the comparison covers just what the
    // failed save does.
    const auto before = digestTables(db());
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return messages().contains(QStringLiteral("Error saving data")); }, 20000));
    EXPECT_EQ(digestTables(db()), before);
    EXPECT_TRUE(formOpen());
    EXPECT_EQ(form->nameField()->text(), QStringLiteral("كعك"));
    // Both unit cards are kept, so the user can try again without entering them anew.
    EXPECT_EQ(form->cards().size(), 2u);
    db().executeScript(QStringLiteral("DROP TRIGGER fail_moves;"));
}

}  // namespace
}  // namespace korval::test

// The item form over a real database, driven by keys and mouse: what it loads, the
// values it keeps, what a save writes (stock only through movements), the checks that
// stop a save, and who may save.
#include "../../screens/catalogue/products_shop.h"
#include "../../screens/screenshot_support.h"
#include "../../screens/screen_pixels.h"

#include "korval_pos/services/helpers/catalogue/stock_movement_helper.h"
#include "korval_pos/widgets/catalogue/category_form.h"
#include "korval_pos/services/stores.h"
#include "korval_pos/widgets/catalogue/item_form.h"
#include "korval_pos/widgets/catalogue/unit_form.h"
#include "korval_pos/widgets/catalogue/unit_variation_card.h"
#include "korval_pos/widgets/fields/number_field.h"
#include "korval_pos/widgets/shell/modal_host.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <QToolButton>
#include <QWheelEvent>

#include <functional>

namespace korval::test {
namespace {

// Opens the form in the modal host over the shop fixture's database, works it through keys, clicks
// and a few direct setters, then reads back both the widgets and the stored rows. The host's
// callback fills result when a form closes: with the item's id after a save, with an invalid value
// after a failed load. An empty result thus means that the form is still open. Tests of a refused
// save count the rows before the click and compare them afterwards, and a form left open is closed
// with done() before the next one is opened.
class ItemFormTest : public ProductsShop {
protected:
    void SetUp() override
    {
        ProductsShop::SetUp();
        openWindow(QStringLiteral("/device-mode"));
        app().setUser(manager);
    }
    ItemForm* open(std::optional<Item> item)
    {
        result.reset();
        auto* form = new ItemForm(app(), ItemFormStores::of(storesOf(service())), std::move(item));
        window().context().modals.open(form, [this](const QVariant& r) { result = r; });
        // The form is handed out only after the wait for its loading, because the tests read its
        // categories, units and cards at once. EXPECT rather than ASSERT, since a googletest
        // ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isLoading(); }, 2000));
        return form;
    }
    void chooseCategory(ItemForm* form, int index)
    {
        form->categoryField()->setCurrentIndex(index);
        // QComboBox sends activated only for a choice made by the user, not for setCurrentIndex,
        // so the signal is sent by hand. An index of -1 takes the choice away.
        emit form->categoryField()->activated(index);
    }
    static void retype(QLineEdit* field, const QString& text)
    {
        // Selecting and deleting first empties the field, so the text replaces a preset such as
        // "0" or "15.0" instead of joining it.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        typeText(field, text);
    }
    std::vector<StockMovement> movementsOf(const QString& id)
    {
        // The callers pass the id of the item, not that of one of its units, although the column
        // is called itemUnit.
        return service().stockMovementHelper->findStockMovements(Filter{"itemUnit = ?", {jText(id)}}, 0);
    }

    std::optional<QVariant> result;
};

TEST_F(ItemFormTest, AddOpensWithTheShopTaxAFreshCardAndSavesTheOpeningStockAsAMovement)
{
    ItemForm* form = open(std::nullopt);
    EXPECT_EQ(form->title()->text(), QStringLiteral("Add Item"));
    EXPECT_EQ(form->taxField()->text(), QStringLiteral("15.0"));
    EXPECT_EQ(form->stockField()->text(), QStringLiteral("0"));
    // Goods categories only, never the services' own.
    ASSERT_EQ(form->categories().size(), 2u);
    ASSERT_EQ(form->cards().size(), 1u);
    UnitVariationCard* card = form->cards().front();
    EXPECT_TRUE(card->isPrimary());
    // The fresh card already has a unit, so an item sold by the piece needs no choice here.
    EXPECT_EQ(card->unit()->id, piece.id);
    EXPECT_EQ(form->stockSuffix()->text(), QStringLiteral("Piece"));
    const QString barcode = card->serialField()->text();
    EXPECT_EQ(barcode.size(), 13);
    // The barcode is made up by the form. EAN-13 sets a leading 2 aside for codes used inside a
    // shop, and the new code keeps out of that range.
    EXPECT_NE(barcode.front(), QLatin1Char('2'));
    // The factor of a new item's primary card cannot be typed; the carton added below gets its
    // factor of 12 by hand.
    EXPECT_TRUE(card->factorField()->isReadOnly());

    // The spaces around the name are there to be dropped: the stored name is compared without
    // them.
    typeText(form->nameField(), QStringLiteral(" شاي "));
    chooseCategory(form, 0);
    retype(form->stockField(), QStringLiteral("5"));
    retype(card->priceField(), QStringLiteral("11.5"));
    // A purchase price far above the sell price, 115 against 11.5, does not stop the save.
    retype(card->purchaseField(), QStringLiteral("115"));
    // A second card: a carton of 12.
    QTest::mouseClick(form->addVariationButton(), Qt::LeftButton);
    // ASSERT, because back() below must be the new card and not the primary one.
    ASSERT_EQ(form->cards().size(), 2u);
    EXPECT_EQ(form->variationCount()->text(), QStringLiteral("2 variations"));
    UnitVariationCard* box = form->cards().back();
    box->setUnit(carton);
    retype(box->factorField(), QStringLiteral("12"));
    retype(box->priceField(), QStringLiteral("100"));
    // Enter on the last card's purchase price saves.
    QTest::keyClick(box->purchaseField(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 2000));

    // Read again from the database by the id in the answer, so the checks below see what was
    // written and not what the form holds.
    const auto stored = service().itemHelper->findItemById(result->toString());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name, QStringLiteral("شاي"));
    EXPECT_EQ(stored->category, drinks.id);
    EXPECT_EQ(stored->categoryName, drinks.name);
    // The stock counts the primary unit: 5 typed is 5 pieces, and the carton's 12 does not enter
    // into it.
    EXPECT_EQ(stored->qty, 5);
    ASSERT_EQ(stored->units.size(), 2u);
    // The item points at its primary unit by the id which that unit got in the save.
    EXPECT_EQ(stored->unit, stored->units[0].id);
    EXPECT_EQ(stored->units[0].serialNo, barcode);
    EXPECT_EQ(stored->units[1].qty, 12);
    EXPECT_EQ(stored->units[1].price, 100);
    const auto moves = movementsOf(*stored->id);
    // One movement for the item, not one for each of its two units.
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].type, QStringLiteral("IN"));
    EXPECT_EQ(moves[0].quantity, 5);
    EXPECT_EQ(moves[0].user, manager.id.value_or(QString()));
}

TEST_F(ItemFormTest, EditShowsStoredNumbersAndSavesUntouchedOnesExactly)
{
    // The numbers are picked to suffer from a detour through the shown text. Prices are shown with
    // two decimals, so 2.675 read back from its field would no longer be 2.675, and 0.125 and
    // 1.005 would change in the same way; 1234.5 is large enough for a grouping mark.
    ItemUnit loose = unitOf(piece, QStringLiteral("6281000000100"), 1, 1234.5, 0.125);
    ItemUnit eighth = unitOf(carton, QStringLiteral("6281000000101"), 0.125, 2.675, 1.005);
    const Item nuts = addGoods(QStringLiteral("مكسرات"), QStringLiteral("Nuts"), snacks, {loose, eighth}, 4);
    // The second unit is the primary one.
    db().execute(QStringLiteral("UPDATE items SET unit = ? WHERE id = ?"), {jText(*eighth.id), jText(*nuts.id)});

    ItemForm* form = open(nuts);
    EXPECT_EQ(form->title()->text(), QStringLiteral("Edit Item"));
    // Entering several items in a row makes no sense for one stored item, so the switch is hidden
    // when editing.
    EXPECT_FALSE(form->multiEntrySwitch()->isVisibleTo(form));
    EXPECT_EQ(form->nameField()->text(), QStringLiteral("مكسرات"));
    EXPECT_EQ(form->stockField()->text(), QStringLiteral("4.0"));
    EXPECT_EQ(form->categoryField()->currentText(), QStringLiteral("Snacks"));
    ASSERT_EQ(form->cards().size(), 2u);
    EXPECT_FALSE(form->cards()[0]->isPrimary());
    // Which card is primary follows the unit named by the item, not the order of the cards.
    EXPECT_TRUE(form->cards()[1]->isPrimary());
    // As the number field takes it: no grouping mark, which it would refuse.
    EXPECT_EQ(form->cards()[0]->priceField()->text(), QStringLiteral("1234.50"));
    // A factor keeps its third decimal where a price is shown with two; cut to 0.13 it would be
    // another factor.
    EXPECT_EQ(form->cards()[1]->factorField()->text(), QStringLiteral("0.125"));

    // A sale of one meanwhile; the clerk types 10: six more come in, the sale stays.
    db().execute(QStringLiteral("UPDATE items SET qty = 3 WHERE id = ?"), {jText(*nuts.id)});
    retype(form->stockField(), QStringLiteral("10"));
    // Below the price of 1234.5, so the check of the minimum lets it pass.
    retype(form->cards()[0]->minPriceField(), QStringLiteral("1000"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 2000));

    const auto stored = service().itemHelper->findItemById(*nuts.id);
    ASSERT_TRUE(stored && stored->units.size() == 2);
    // Compared exactly, without a tolerance: a field the clerk did not touch has to give back the
    // very number that was stored.
    EXPECT_EQ(stored->units[0].price, 1234.5);
    EXPECT_EQ(stored->units[0].minSellPrice, 1000);
    EXPECT_EQ(stored->units[0].purchasePrice, 0.125);
    EXPECT_EQ(stored->units[1].qty, 0.125);
    EXPECT_EQ(stored->units[1].price, 2.675);
    EXPECT_EQ(stored->units[1].purchasePrice, 1.005);
    // The form opened at 4 and 10 was typed, a difference of 6. That difference goes onto the 3
    // now in the database, giving 9; writing the typed 10 would have wiped out the sale.
    EXPECT_EQ(stored->qty, 9);
    const auto moves = movementsOf(*nuts.id);
    // The sale made by SQL left no movement, so these are the one from the first stock of 4 and
    // the adjustment. The newest comes first, hence front() below.
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves.front().reference, QStringLiteral("Stock adjustment"));
    EXPECT_EQ(moves.front().quantity, 6);

    // Removing a card deletes its unit only when saved.
    form = open(*stored);
    // The first card is not the primary one here, so the item keeps its primary unit when this one
    // goes.
    QTest::mouseClick(form->cards()[0]->deleteButton(), Qt::LeftButton);
    // Up to the save the form just remembers the id.
    EXPECT_EQ(form->removedUnitIds(), QStringList{*loose.id});
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 2000));
    EXPECT_FALSE(service().itemHelper->findItemUnit(*loose.id));
    // Dropping a unit leaves the stock as it was.
    EXPECT_EQ(service().itemHelper->findItemById(*nuts.id)->qty, 9);
}

// An item sold into minus opens for Update without a word against its stock, and Update
// saves it as it stands; a minus typed by hand is still refused with its word. In both
// languages, the field as the display shows it.
TEST_F(ItemFormTest, AnItemSoldIntoMinusUpdatesWithoutAWordAgainstItsStock)
{
    const Item nuts = addGoods(QStringLiteral("مكسرات"), QStringLiteral("Nuts"), snacks,
                               {unitOf(piece, QStringLiteral("6281000000100"), 1, 12, 5)}, 4);
    // Set by SQL, because the form itself refuses a minus that is typed.
    db().execute(QStringLiteral("UPDATE items SET qty = -2.5 WHERE id = ?"), {jText(*nuts.id)});
    window().resize(1366, 768);
    for (const char* locale : {"en", "ar"}) {
        SCOPED_TRACE(locale);
        // Set before the form is opened, so that the form is built in the language under test.
        app().setLocale(QString::fromLatin1(locale));
        const bool arabic = qstrcmp(locale, "ar") == 0;
        ItemForm* form = open(service().itemHelper->findItemById(*nuts.id));
        // Time for the form to be drawn before its pixels are read.
        QTest::qWait(100);
        EXPECT_EQ(form->stockField()->text(), QStringLiteral("-2.5"));
        EXPECT_TRUE(form->stockField()->faultText().isEmpty());
        // The field's own fault and the message the form shows for it are asked separately; both
        // must be empty.
        EXPECT_TRUE(form->shownMessage(form->stockField()).isEmpty()) << form->shownMessage(form->stockField()).toStdString();
        // No red outline on the display either.
        expectOnDisplayAsDrawn(form->stockField());
        const QImage field = shownOnScreen(form->stockField());
        // An image without pixels would count no red at all and pass the check below for nothing.
        ASSERT_FALSE(field.isNull());
        int red = 0;
        for (int y = 0; y < field.height(); ++y)
            for (int x = 0; x < field.width(); ++x) {
                const QColor c(field.pixel(x, y));
                // A pixel counts when it is strongly red and little else: (200, 30, 30) does,
                // (200, 120, 120) does not. The comparison adds 1 or 0.
                red += c.red() > 150 && c.green() < 80 && c.blue() < 80;
            }
        // An outline around the whole field would give far more than ten such pixels, while a few
        // stray ones are let through.
        EXPECT_LT(red, 10);
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("item-form-minus-stock"), QString::fromLatin1(locale)));
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 2000));
        // The untouched stock is neither raised to 0 nor adjusted.
        EXPECT_DOUBLE_EQ(service().itemHelper->findItemById(*nuts.id)->qty, -2.5);

        // A minus typed by hand is no stock count.
        form = open(service().itemHelper->findItemById(*nuts.id));
        // Differs from the stored -2.5, so it is a new count by the clerk and not the old stock
        // left alone.
        retype(form->stockField(), QStringLiteral("-5"));
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QTest::qWait(20);
        EXPECT_FALSE(result.has_value());
        EXPECT_EQ(form->errorOf(form->stockField()),
                  arabic ? QStringLiteral("لا تقبل الأرقام السالبة") : QStringLiteral("No negative numbers"));
        EXPECT_DOUBLE_EQ(service().itemHelper->findItemById(*nuts.id)->qty, -2.5);
        // The refused form is still open. It has to be gone before the next language opens its
        // own.
        form->done();
        (void)QTest::qWaitFor([&] { return !window().context().modals.isOpen(); }, 1000);
    }
    // The loop ends in Arabic, so the language is set back to English.
    app().setLocale(QStringLiteral("en"));
}

TEST_F(ItemFormTest, EachFailingCheckStopsTheSaveAndKeepsTheForm)
{
    // The name and the barcode which the last two cases of the table run into.
    addGoods(QStringLiteral("قهوة"), std::nullopt, drinks, {unitOf(piece, QStringLiteral("6281000000200"), 1, 9)});
    struct Case {
        const char* what;
        // Spoils one thing in a form that could otherwise be saved.
        std::function<void(ItemForm*)> change;
        std::function<QString(ItemForm*)> shown;  // the message of the failing field, or the floating one
        const char* expected;
    };
    // Takes a getter instead of a field, since no form exists yet when the table is built; the
    // field is looked up when the case runs.
    const auto fieldError = [](auto field) {
        return [field](ItemForm* f) { return f->errorOf(field(f)); };
    };
    // A card keeps the errors of its own fields, so they are asked from the card and not from the
    // form.
    const auto cardError = [](auto field) {
        return [field](ItemForm* f) { return f->cards().front()->errorOf(field(f->cards().front())); };
    };
    // The newest message. With no message at all the index is -1, for which value() gives an empty
    // string, so the case fails by comparison and does not crash.
    const auto floating = [this](ItemForm*) { return messages().value(messages().size() - 1); };
    const std::vector<Case> cases = {
        {"a name of spaces", [](ItemForm* f) { retype(f->nameField(), QStringLiteral("   ")); },
         fieldError([](ItemForm* f) { return f->nameField(); }), "Field is required"},
        {"no tax", [](ItemForm* f) { f->taxField()->clear(); }, fieldError([](ItemForm* f) { return f->taxField(); }),
         "Tax % is required"},
        {"a factor of 0", [](ItemForm* f) {
             // The factor is spoiled on a second card, as the primary card's is read-only.
             QTest::mouseClick(f->addVariationButton(), Qt::LeftButton);
             f->cards().back()->setUnit(f->units().front());
             retype(f->cards().back()->factorField(), QStringLiteral("0"));
         },
         [](ItemForm* f) { return f->cards().back()->errorOf(f->cards().back()->factorField()); }, "Invalid"},
        {"a minimum above the price", [](ItemForm* f) { retype(f->cards().front()->minPriceField(), QStringLiteral("10")); },
         cardError([](UnitVariationCard* c) { return c->minPriceField(); }), "Cannot exceed sell price"},
        {"no sell price", [](ItemForm* f) { f->cards().front()->priceField()->clear(); },
         cardError([](UnitVariationCard* c) { return c->priceField(); }), "Required"},
        {"no category", [this](ItemForm* f) { chooseCategory(f, -1); }, floating, "Select Category"},
        {"another item's name", [](ItemForm* f) { retype(f->nameField(), QStringLiteral("قهوة")); }, floating,
         "Item name already exists"},
        {"another item's barcode",
         [](ItemForm* f) { retype(f->cards().front()->serialField(), QStringLiteral("6281000000200")); }, floating,
         "Serial number already exists: 6281000000200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ItemForm* form = open(std::nullopt);
        typeText(form->nameField(), QStringLiteral("شاي"));
        chooseCategory(form, 0);
        // The 5 also serves the case of the minimum, whose 10 must be above the price.
        retype(form->cards().front()->priceField(), QStringLiteral("5"));
        // With an opening stock, a save that got through would leave a movement too, so the three
        // counts below have something to catch.
        retype(form->stockField(), QStringLiteral("3"));
        // Comes after the valid entries, so that the case's own change is what stops the save.
        c.change(form);
        const long long items = rows("items"), units = rows("item_units"), moves = rows("stock_movements");
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QTest::qWait(20);
        EXPECT_EQ(c.shown(form), QString::fromUtf8(c.expected));
        EXPECT_FALSE(result.has_value());
        EXPECT_EQ(window().context().modals.topCard(), form);
        EXPECT_EQ(rows("items"), items);
        EXPECT_EQ(rows("item_units"), units);
        // The three tables are counted separately, so a save that stops halfway, with the item
        // written but not its units or stock, would show as well.
        EXPECT_EQ(rows("stock_movements"), moves);
        form->done();
        (void)QTest::qWaitFor([&] { return !window().context().modals.isOpen(); }, 1000);
    }
}

TEST_F(ItemFormTest, OnlyAStockManagerSavesAndAFailedLoadCloses)
{
    app().setUser(cashier);
    ItemForm* form = open(std::nullopt);
    typeText(form->nameField(), QStringLiteral("شاي"));
    chooseCategory(form, 0);
    EXPECT_FALSE(form->saveButton()->isEnabled());
    const long long items = rows("items");
    // A disabled button stops just the click. Calling save() and pressing Enter go around it, so
    // the refusal has to hold in the save as well.
    form->save();
    QTest::keyClick(form, Qt::Key_Return);
    EXPECT_EQ(rows("items"), items);
    EXPECT_FALSE(result.has_value());
    form->done();
    (void)QTest::qWaitFor([&] { return !window().context().modals.isOpen(); }, 1000);

    app().setUser(manager);
    // With the table gone under that name, reading the categories fails while the form loads.
    db().executeScript(QStringLiteral("ALTER TABLE categories RENAME TO categories_away;"));
    result.reset();
    // Not through open(), which would go on asking the form whether it is loading although the
    // form closes itself here.
    window().context().modals.open(new ItemForm(app(), ItemFormStores::of(storesOf(service())), std::nullopt),
                                   [this](const QVariant& r) { result = r; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 2000));
    // The form closes without an id, so the caller cannot take it for a save.
    EXPECT_FALSE(result->isValid());
    EXPECT_TRUE(messages().contains(QStringLiteral("Error loading data")));
    db().executeScript(QStringLiteral("ALTER TABLE categories_away RENAME TO categories;"));
}

TEST_F(ItemFormTest, MultiEntryClearsTheItemAndKeepsCategoryTaxAndStaysOpen)
{
    ItemForm* form = open(std::nullopt);
    QTest::mouseClick(form->multiEntrySwitch(), Qt::LeftButton);
    ASSERT_TRUE(form->multiEntrySwitch()->isChecked());
    // Kept to compare with the barcode of the next item.
    const QString firstBarcode = form->cards().front()->serialField()->text();
    typeText(form->nameField(), QStringLiteral("شاي"));
    // The second category and a tax other than the shop's 15.0, so that values kept after the save
    // can be told from a form reset to its start.
    chooseCategory(form, 1);
    retype(form->taxField(), QStringLiteral("5"));
    QTest::mouseClick(form->quantityReminder(), Qt::LeftButton);
    // No price was typed: the zero of a fresh card is accepted, whereas an emptied price field is
    // refused.
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    // The form stays open and gives no answer, so the emptied name is the sign that the save went
    // through.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->nameField()->text().isEmpty(); }, 2000));
    EXPECT_FALSE(result.has_value());
    EXPECT_TRUE(service().itemHelper->itemExists(QStringLiteral("شاي")));
    EXPECT_EQ(form->categoryField()->currentIndex(), 1);
    EXPECT_EQ(form->taxField()->text(), QStringLiteral("5"));
    EXPECT_FALSE(form->quantityReminder()->isChecked());
    // Cleared means back to the starting values, which for the threshold is 10 and not an empty
    // field.
    EXPECT_EQ(form->thresholdField()->text(), QStringLiteral("10"));
    ASSERT_EQ(form->cards().size(), 1u);
    // A barcode carried over would make the next item fail as a duplicate of the one just saved.
    EXPECT_NE(form->cards().front()->serialField()->text(), firstBarcode);
}


// What is typed into the form's number fields is stored exactly, or refused with the
// field's word under it and nothing stored, in either language.
TEST_F(ItemFormTest, NumbersAreStoredAsTypedOrRefusedWithTheirWord)
{
    struct Case {
        const char* what;
        // Finds the field in the form opened for the case, since each round has a new form.
        std::function<NumberField*(ItemForm*)> field;
        QString typed;
        std::optional<double> stored;  // the sell price or stock saved; none: refused
        const char* english;
        const char* arabic;
    };
    const auto price = [](ItemForm* f) { return f->cards().front()->priceField(); };
    const auto stock = [](ItemForm* f) { return f->stockField(); };
    const auto tax = [](ItemForm* f) { return f->taxField(); };
    // Accepted numbers have empty words, so the same comparison checks that nothing is shown under
    // them. In the Arabic limit, U+2068 and U+2069 set the number apart, so that its digits and
    // commas keep their order inside a line that runs from right to left.
    const std::vector<Case> cases = {
        {"an Arabic price", price, QStringLiteral("١٢٫٥"), 12.5, "", ""},
        {"a comma in the price", price, QStringLiteral("1,5"), {}, "Use . for decimals", "استخدم . أو ٫ للكسور"},
        {"a price of sixteen digits", price, QStringLiteral("1234567890123456"), {}, "At most 999,999,999.99",
         "الحد الأقصى \u2068999,999,999.99\u2069"},
        {"a negative stock", stock, QStringLiteral("-2"), {}, "No negative numbers", "لا تقبل الأرقام السالبة"},
        {"a stock of 500", stock, QStringLiteral("500"), 500.0, "", ""},
        {"an exponent for the tax", tax, QStringLiteral("1e15"), {}, "Digits only", "أرقام فقط"},
    };
    // Gives each form its own name, as a name already stored is refused. It also counts refused
    // rounds: six cases in two languages use up 1 to 12.
    int saved = 0;
    for (const char* locale : {"en", "ar"}) {
        app().setLocale(QString::fromLatin1(locale));
        const bool arabic = qstrcmp(locale, "ar") == 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " " + locale);
            ItemForm* form = open(std::nullopt);
            const QString name = QStringLiteral("صنف %1").arg(++saved);
            typeText(form->nameField(), name);
            chooseCategory(form, 0);
            NumberField* field = c.field(form);
            retype(field, c.typed);
            EXPECT_EQ(field->text(), c.typed);  // never rewritten
            const QString word = QString::fromUtf8(arabic ? c.arabic : c.english);
            // The price belongs to a card, so the card shows its word; stock and tax belong to the
            // form.
            const QString shown = field == form->cards().front()->priceField()
                                      ? form->cards().front()->shownMessage(field)
                                      : form->shownMessage(field);
            // The word is there while typing, before any save is tried.
            EXPECT_EQ(shown, word);
            const long long items = rows("items");
            QTest::mouseClick(form->saveButton(), Qt::LeftButton);
            if (!c.stored) {
                QTest::qWait(20);
                EXPECT_FALSE(result.has_value());
                EXPECT_EQ(rows("items"), items);
                // The error is held by the form or by the card, depending on the field, so the
                // form is asked first and the card if it has none.
                EXPECT_EQ(form->errorOf(field).isEmpty() ? form->cards().front()->errorOf(field) : form->errorOf(field), word);
                form->done();
                (void)QTest::qWaitFor([&] { return !window().context().modals.isOpen(); }, 1000);
                // A refused case has no stored item to look at.
                continue;
            }
            ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 2000));
            const auto item = service().itemHelper->findItemById(result->toString());
            ASSERT_TRUE(item && !item->units.empty());
            // The accepted cases are prices and one stock, so the value is found either in the
            // item's quantity or in its first unit's price.
            EXPECT_EQ(field == form->stockField() ? item->qty : item->units.front().price, *c.stored);
        }
    }
}

// The add buttons beside the category and a card's unit open their forms; what they add
// comes first in its list and is chosen where it was asked for.
TEST_F(ItemFormTest, TheAddButtonsAddACategoryAndAUnitAndChooseThem)
{
    ItemForm* form = open(std::nullopt);
    // With two cards it can be seen that the new unit goes to the card whose button was pressed.
    QTest::mouseClick(form->addVariationButton(), Qt::LeftButton);
    UnitVariationCard* second = form->cards().back();
    second->setUnit(carton);

    QTest::mouseClick(form->addCategoryButton(), Qt::LeftButton);
    // The cast gives null if another kind of card is on top, so the check after it also proves
    // that the right form opened.
    auto* categoryForm = qobject_cast<CategoryForm*>(window().context().modals.topCard());
    ASSERT_NE(categoryForm, nullptr);
    // "Sell & Purchase" reads with its "&", not as a shortcut mark.
    EXPECT_TRUE(categoryForm->typeTile(QStringLiteral("sellAndPurchase"))->text().contains(QStringLiteral("Sell && Purchase")));
    typeText(categoryForm->nameField(), QStringLiteral("ألبان"));
    QTest::mouseClick(categoryForm->saveButton(), Qt::LeftButton);
    // Back on top means that the category form has closed; the new category is looked for after
    // that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window().context().modals.topCard() == form; }, 2000));
    ASSERT_FALSE(form->categories().empty());
    EXPECT_EQ(form->categories().front().name, QStringLiteral("ألبان"));
    // The new category is at the front, so index 0 means that it has been chosen without a click.
    EXPECT_EQ(form->categoryField()->currentIndex(), 0);

    QTest::mouseClick(second->addUnitButton(), Qt::LeftButton);
    auto* unitForm = qobject_cast<UnitForm*>(window().context().modals.topCard());
    ASSERT_NE(unitForm, nullptr);
    typeText(unitForm->nameField(), QStringLiteral("لتر"));
    typeText(unitForm->englishNameField(), QStringLiteral("Litre"));
    QTest::mouseClick(unitForm->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window().context().modals.topCard() == form; }, 2000));
    EXPECT_EQ(form->units().front().name, QStringLiteral("لتر"));
    ASSERT_TRUE(second->unit());
    EXPECT_EQ(second->unit()->name, QStringLiteral("لتر"));
    // The drop-down shows the English name in an English window, while the unit itself keeps "لتر"
    // as its name.
    EXPECT_EQ(second->unitField()->currentText(), QStringLiteral("Litre"));
    // The other card keeps its unit and is offered the new one too.
    EXPECT_EQ(form->cards().front()->unit()->id, piece.id);
    // findText gives -1 for a text it does not find, so 0 or more means that the entry is offered.
    EXPECT_GE(form->cards().front()->unitField()->findText(QStringLiteral("Litre")), 0);

    typeText(form->nameField(), QStringLiteral("حليب"));
    retype(form->cards().front()->priceField(), QStringLiteral("4"));
    // The factor is typed for the new unit on this card, here six pieces to the litre unit.
    retype(second->factorField(), QStringLiteral("6"));
    retype(second->priceField(), QStringLiteral("22"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 2000));
    const auto stored = service().itemHelper->findItemById(result->toString());
    // Checks the count first, as units[1] is read below.
    ASSERT_TRUE(stored && stored->units.size() == 2);
    EXPECT_EQ(stored->categoryName, QStringLiteral("ألبان"));
    EXPECT_EQ(stored->units[1].name, QStringLiteral("لتر"));
}

// A fresh card's zeros give way to what is typed, however the field is reached: typing
// after "0.00" would read "0.0012.5", a number the field refuses.
TEST_F(ItemFormTest, AFreshZeroGivesWayToWhatIsTyped)
{
    window().resize(1366, 768);
    ItemForm* form = open(std::nullopt);
    QTest::mouseClick(form->addVariationButton(), Qt::LeftButton);
    UnitVariationCard* card = form->cards().back();
    struct Case {
        const char* name;
        // Takes no form, unlike the getters of the other tables: a single form serves all the
        // cases here, and the lambdas hold on to it or its card.
        std::function<NumberField*()> field;
        bool byMouse;
    };
    const std::vector<Case> cases = {
        {"price, clicked", [card] { return card->priceField(); }, true},
        {"minimum, clicked", [card] { return card->minPriceField(); }, true},
        {"purchase, focused", [card] { return card->purchaseField(); }, false},
        {"opening stock, clicked", [form] { return form->stockField(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NumberField* field = c.field();
        ASSERT_NE(field, nullptr);
        // The case says something only if the field starts from an untouched zero.
        ASSERT_EQ(field->value(), std::optional<double>(0));
        // Takes the focus away first, so that the field is entered anew and is not already focused
        // from the case before.
        form->nameField()->setFocus();
        if (c.byMouse) {
            // Walks up through the parents and scrolls each area on the way, since a card further
            // down may lie outside the visible part of the form.
            for (QWidget* w = field->parentWidget(); w; w = w->parentWidget())
                if (auto* scroll = qobject_cast<QScrollArea*>(w)) scroll->ensureWidgetVisible(field);
            // Six pixels from the right edge and halfway down: a click there would normally put
            // the cursor behind the digits, the place where typing would give "0.0012.5".
            QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(field->width() - 6, field->height() / 2));
        } else {
            // Focus without a click, so the zero must give way for this route too and not just in
            // the mouse handling.
            field->setFocus(Qt::OtherFocusReason);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 1000));
        QTest::keyClicks(field, QStringLiteral("12.5"));
        EXPECT_EQ(field->text(), QStringLiteral("12.5"));
        EXPECT_EQ(field->value(), std::optional<double>(12.5));
        EXPECT_TRUE(field->faultText().isEmpty());
    }
    // A number of its own is not thrown away by the next click.
    NumberField* price = card->priceField();
    QTest::mouseClick(price, Qt::LeftButton, {}, QPoint(price->width() - 6, price->height() / 2));
    // The 0 joins the 12.5 and makes "12.50"; had the click marked the number for replacing, "0"
    // alone would be left.
    QTest::keyClicks(price, QStringLiteral("0"));
    EXPECT_EQ(price->text(), QStringLiteral("12.50"));
}

// A wheel turned over a closed drop-down, as the window system sends it, scrolls the
// cards and leaves the choice; once the drop-down has the focus the wheel steps it.
TEST_F(ItemFormTest, TheWheelOverAClosedDropDownScrollsThePageNotTheChoice)
{
    window().resize(1366, 768);
    ItemForm* form = open(std::nullopt);
    // Five more cards make six, enough to overflow the pane at this window size.
    for (int i = 0; i < 5; ++i) {
        QTest::mouseClick(form->addVariationButton(), Qt::LeftButton);
        form->cards().back()->setUnit(carton);
    }
    // Lets the layout take in the new cards before the scroll area is looked up and measured.
    QApplication::processEvents();
    UnitVariationCard* card = form->cards()[1];
    // In a QScrollArea the card's parent is the page, the page's parent the viewport, and the
    // viewport's parent the area itself. Another widget put in between would break this climb,
    // which the check below reports.
    auto* scroll = qobject_cast<QScrollArea*>(card->parentWidget()->parentWidget()->parentWidget());
    ASSERT_NE(scroll, nullptr);
    // The cards overflow their pane once the form has its size.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scroll->verticalScrollBar()->maximum() > 0; }, 2000))
        << form->cards().size() << " cards in " << scroll->height() << " px";
    // A turn that would change the choice, were the wheel taken: onwards unless at the end.
    const auto stepFor = [](const QComboBox* box) { return box->currentIndex() + 1 < box->count() ? 1 : -1; };
    const auto turn = [](QWidget* over, int notches) {
        const QPointF at = QRectF(over->rect()).center();
        // Qt counts one notch as 120. A turn towards the user is negative and scrolls down, so a
        // positive notches value means downwards, or on to the next entry of a drop-down.
        QWheelEvent wheel(at, over->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        QApplication::sendEvent(over, &wheel);
    };
    for (QComboBox* dropDown : {card->unitField(), form->categoryField()}) {
        const int choice = dropDown->currentIndex();
        // With a single entry the choice could not change anyway, and the check would prove
        // nothing.
        ASSERT_GT(dropDown->count(), 1);
        turn(dropDown, stepFor(dropDown));
        EXPECT_EQ(dropDown->currentIndex(), choice);
        // The wheel must not give the drop-down the focus either, or the next notch would change
        // the choice.
        EXPECT_FALSE(dropDown->hasFocus());
    }
    // A turn downwards over a card's drop-down moves the cards instead.
    const int unitChoice = card->unitField()->currentIndex();
    turn(card->unitField(), 1);
    EXPECT_EQ(card->unitField()->currentIndex(), unitChoice);
    EXPECT_GT(scroll->verticalScrollBar()->value(), 0);

    QComboBox* unit = form->cards().back()->unitField();
    unit->setFocus(Qt::MouseFocusReason);
    const int before = unit->currentIndex();
    // The same kind of turn as before, now with the focus. At index 0 of 3 stepFor goes on to 1,
    // at index 2 it goes back to 1, so there is an entry to reach either way.
    turn(unit, stepFor(unit));
    EXPECT_NE(unit->currentIndex(), before);
}

// The count of unit variations reads number first on the display in both languages: left
// of its word in English, right of it (where an Arabic line starts) in Arabic; a card
// added with the mouse counts at once.
TEST_F(ItemFormTest, TheVariationCountShowsItsNumberWhereTheLineStarts)
{
    window().resize(1366, 768);
    window().show();
    // The check reads what is on the display, so the window has to be really shown and not just
    // marked visible.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        app().setLocale(QString::fromLatin1(code));
        ItemForm* form = open(std::nullopt);
        QTest::mouseClick(form->addVariationButton(), Qt::LeftButton);
        ASSERT_EQ(form->cards().size(), 2u);
        QTest::qWait(300);
        QLabel* count = form->variationCount();
        SCOPED_TRACE(count->text().toStdString());
        // The digit is looked for at the left end in English and at the right end in Arabic, by
        // the direction passed in.
        expectRunAtLineStart(count, QStringLiteral("2"), count->font(),
                             QLatin1String(code) == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
        form->done();
        // Time for the form to close before the next language is set and another form opened.
        QTest::qWait(200);
    }
    app().setLocale(QStringLiteral("en"));
}

}  // namespace
}  // namespace korval::test

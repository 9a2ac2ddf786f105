// The production line editor driven by mouse and keys over the bakery: a new line built
// with the pickers costs what a run would post and starts manual, a second save
// rewrites the same bill, quantities that do not do stop the save, a gone material
// stays as a red row until removed, and a failed read never leads to a save.
#include "production_shop.h"
#include "../screen_pixels.h"
#include "../screenshot_support.h"

#include "korval_pos/l10n/production_screen_texts.h"
#include "korval_pos/widgets/fields/number_field.h"
#include "korval_pos/widgets/production/material_picker_dialog.h"
#include "korval_pos/widgets/production/material_unit_picker_dialog.h"
#include "korval_pos/widgets/production/production_line_editor.h"
#include "korval_shared/l10n/active_language.h"
#include "korval_shared/utils/extensions.h"

#include <QHash>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <cmath>

namespace korval::test {
namespace {

// How far apart, as a contrast ratio (1 to 21), a widget's ground (its commonest colour on
// the display) and its strongest ink stand.
double unitInkContrast(QWidget* widget)
{
    const QImage shown = shownOnScreen(widget);
    // 0 lies below the lowest real ratio of 1, so a widget that is not on the display fails any
    // threshold.
    if (shown.isNull()) return 0;
    // Counts how many pixels each colour has. Alpha is forced to full, so pixels that differ only
    // in alpha count as one colour.
    QHash<QRgb, int> counts;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) ++counts[shown.pixel(x, y) | 0xFF000000u];
    // 0 has no alpha and so cannot be a key in the table; its count reads as 0 and the first
    // colour met replaces it.
    QRgb ground = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(ground)) ground = it.key();
    // Relative luminance of an sRGB colour: each channel is made linear, then weighted by how
    // bright it looks to the eye, giving 0 for black and 1 for white.
    const auto luminance = [](QRgb c) {
        const auto linear = [](int v) {
            const double s = v / 255.0;
            return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(qRed(c)) + 0.7152 * linear(qGreen(c)) + 0.0722 * linear(qBlue(c));
    };
    const double back = luminance(ground);
    // The ink is the colour whose luminance lies farthest from the ground, lighter or darker, so
    // dark text on light and light text on dark are both measured.
    double farthest = back;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (std::abs(luminance(it.key()) - back) > std::abs(farthest - back)) farthest = luminance(it.key());
    // The lighter one goes on top, so the result is at least 1. Black on white gives (1 + 0.05) /
    // (0 + 0.05) = 21, and a widget of one colour gives 1.
    return (std::max(back, farthest) + 0.05) / (std::min(back, farthest) + 0.05);
}

// Drives the editor and the pickers it opens as a user would. The pickers are reached as the top
// card of the window's modals, so a step works only while the expected dialog is in front.
class ProductionLineEditorTest : public ProductionShop {
protected:
    // Returns once the bill has been read, or has failed to be, since rows and buttons mean
    // nothing before that. The wait is an EXPECT because an ASSERT cannot stand in a function that
    // returns a value.
    ProductionLineEditor* openEditor(const Item& item)
    {
        auto* editor = new ProductionLineEditor(app(), window().context().modals, items(), boms(), production(), item);
        window().context().modals.open(editor, [this](const QVariant& result) { closedWith = result; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return !editor->isLoading(); }, 2000));
        return editor;
    }
    // Add, the material by name, and its unit by position when it has several.
    void pickMaterial(ProductionLineEditor* editor, const QString& name, int unitTile = -1)
    {
        QTest::mouseClick(editor->addButton(), Qt::LeftButton);
        // The cast gives null when another card, or none, is on top. The ASSERT then leaves only
        // this helper, so tests check the row count after calling it.
        auto* picker = qobject_cast<MaterialPickerDialog*>(window().context().modals.topCard());
        ASSERT_TRUE(picker);
        type(picker->searchField(), name);
        // The search must leave exactly this material, otherwise the loop below would click more
        // than one row.
        ASSERT_EQ(picker->shownNames(), QStringList{name});
        // Rows that do not match stay in the list and are only hidden, so the visible one has to
        // be looked for. It is clicked through the viewport because a list item is not a widget.
        QListWidget* list = picker->list();
        for (int row = 0; row < list->count(); ++row)
            if (!list->item(row)->isHidden())
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
        // The default of −1 says that the material has one unit and no unit picker is expected to
        // follow.
        if (unitTile < 0) return;
        auto* units = qobject_cast<MaterialUnitPickerDialog*>(window().context().modals.topCard());
        ASSERT_TRUE(units);
        QTest::mouseClick(units->tiles().at(static_cast<std::size_t>(unitTile)), Qt::LeftButton);
    }
    static void setQty(ProductionLineEditor* editor, int row, const QString& text)
    {
        retype(editor->rowView(row).qty, text);
    }

    // Holds the word "open" until an editor closes; then true if it saved something and false if
    // it did not.
    QVariant closedWith{QStringLiteral("open")};
};

TEST_F(ProductionLineEditorTest, ANewLineCostsWhatARunPostsStartsAutoAsListedAndASecondSaveRewritesTheSameBill)
{
    // Cake: no bill yet; its own name is not offered as a material.
    const Item cake = stockItem("cake", "كعكة", "Cake", 0, {{"cake-pc", "قطعة", 1, 0}}, true);
    const Item milk = stockItem("milk", "حليب", "Milk", 50, {{"milk-l", "لتر", 1, 10.0}});
    auto* editor = openEditor(cake);
    // Without a bill the lines list calls it "Auto": so does the editor.
    EXPECT_EQ(editor->mode(), QStringLiteral("auto"));
    EXPECT_TRUE(editor->modeButton(QStringLiteral("auto"))->isChecked());
    // Choosing manual does not bring the note by itself: it is still away after the click below
    // and shows only once the bill has been saved.
    EXPECT_FALSE(editor->manualNoteShown());  // no bill yet
    QTest::mouseClick(editor->modeButton(QStringLiteral("manual")), Qt::LeftButton);
    EXPECT_FALSE(editor->manualNoteShown());

    pickMaterial(editor, QStringLiteral("دقيق"));  // one unit: no unit picker
    pickMaterial(editor, QStringLiteral("حليب"));
    ASSERT_EQ(editor->rowCount(), 2);
    EXPECT_FALSE(editor->rowView(0).unitChip->isEnabled());  // a single unit cannot be changed
    setQty(editor, 0, QStringLiteral("2"));
    setQty(editor, 1, QStringLiteral("0.5"));
    // Scrap is stored with the line but leaves the cost alone: the 10 is found again in the saved
    // bill, while the cost is still 3.00 + 5.00 = 8.00.
    retype(editor->rowView(0).scrap, QStringLiteral("10"));
    EXPECT_EQ(editor->costText(), QStringLiteral("8.00"));  // 2 × 1.50 + 0.5 × 10.00, scrap aside

    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    EXPECT_EQ(floating(FloatingMessage::Kind::Success), QStringList{QStringLiteral("✓  Production line saved.")});
    // Read back through the repository, so that the checks below see what was stored and not what
    // the editor holds.
    const std::optional<BOM> first = boms().findCurrentBomForItem(*cake.id);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->productionMode, QStringLiteral("manual"));
    ASSERT_EQ(first->items.size(), 2u);
    EXPECT_EQ(first->items[0].itemId, *flour.id);
    EXPECT_EQ(first->items[0].qty, 2);
    EXPECT_EQ(first->items[0].scrapPerc, 10);
    EXPECT_EQ(first->items[1].unitId, QStringLiteral("milk-l"));
    EXPECT_TRUE(editor->manualNoteShown());

    // The second save rewrites that bill: one bill, the new quantity and mode.
    setQty(editor, 1, QStringLiteral("1"));
    QTest::mouseClick(editor->modeButton(QStringLiteral("auto")), Qt::LeftButton);
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    const std::optional<BOM> second = boms().findCurrentBomForItem(*cake.id);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->id, first->id);
    EXPECT_EQ(second->productionMode, QStringLiteral("auto"));
    EXPECT_EQ(second->items.at(1).qty, 1);
    // Counted in the table itself: the repository returns one current bill and would not show
    // whether a second one had been left beside it.
    EXPECT_EQ(db().queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM boms WHERE itemId = 'cake'"))->at("n").get<int>(), 1);

    QTest::mouseClick(editor->closeButton(), Qt::LeftButton);
    // Closing reports true because a save took place while the editor was open.
    EXPECT_EQ(closedWith, QVariant(true));
    (void)milk;
}

TEST_F(ProductionLineEditorTest, TheCostShownIsTheCostPostedAndTheUnitPickerChangesIt)
{
    auto* editor = openEditor(bread);
    ASSERT_EQ(editor->rowCount(), 2);
    EXPECT_EQ(editor->mode(), QStringLiteral("manual"));
    EXPECT_EQ(editor->costText(), QStringLiteral("8.50"));  // 6.00 materials, 2.00 labour, 0.50 overhead
    // Ties the editor to the service: the figure on the screen has to equal the unit cost that
    // production works out for the stored bill.
    EXPECT_EQ(editor->costText(), fixedDecimals(production().unitCost(*bread.id).unitCost(), 2));
    // Sugar by the gram (0.50) instead of the box (6.00): half a gram.
    ASSERT_TRUE(editor->rowView(1).unitChip->isEnabled());
    QTest::mouseClick(editor->rowView(1).unitChip, Qt::LeftButton);
    auto* units = qobject_cast<MaterialUnitPickerDialog*>(window().context().modals.topCard());
    ASSERT_TRUE(units);
    // Each unit is readable with the pointer away: dark letters on the white tile.
    QTest::mouseMove(&window(), QPoint(2, 2));
    QTest::qWait(300);
    for (QPushButton* tile : units->tiles()) {
        const QImage shown = shownOnScreen(tile);
        ASSERT_FALSE(shown.isNull());
        // Counts the pixels darker than a grey of 120. A pale text on the white tile would leave
        // few of them or none, and the limit below asks for more than 40.
        int ink = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) ink += qGray(shown.pixel(x, y)) < 120;
        EXPECT_GT(ink, 40) << tile->text().toStdString();
    }
    QTest::mouseClick(units->tiles().at(0), Qt::LeftButton);
    EXPECT_EQ(editor->rowView(1).unitChip->text(), QStringLiteral("جرام"));
    // Flour 3.00, sugar 0.5 × 0.50 = 0.25, labour and overhead 2.50, together 5.75. The quantity
    // stays 0.5 when the unit changes; only its price does.
    EXPECT_EQ(editor->costText(), QStringLiteral("5.75"));
}

TEST_F(ProductionLineEditorTest, AQuantityThatDoesNotDoShowsTheMarkAndSavesNothing)
{
    for (const char* text : {"0", "", "1.2.3", "-1", "abc"}) {
        SCOPED_TRACE(text);
        // A fresh editor for each text, so every case starts from the stored bill with no mark
        // left over from the one before.
        auto* editor = openEditor(bread);
        const auto before = digestTables(db());
        setQty(editor, 0, QString::fromLatin1(text));
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        // isHidden() asks for the mark's own state, whether or not its parents are on the display.
        // Only the row at fault may carry the mark; the second row's stays hidden.
        EXPECT_FALSE(editor->rowView(0).qtyMark->isHidden());
        EXPECT_EQ(editor->rowView(0).qtyMark->text(), QStringLiteral("✗"));
        EXPECT_TRUE(editor->rowView(1).qtyMark->isHidden());
        EXPECT_EQ(digestTables(db()), before);
        EXPECT_FALSE(editor->hasSaved());
        QTest::mouseClick(editor->closeButton(), Qt::LeftButton);
        // False tells the caller that nothing was saved.
        EXPECT_EQ(closedWith, QVariant(false));
        QTest::qWait(50);
    }
}

TEST_F(ProductionLineEditorTest, AGoneMaterialStaysAsARedRowAndBlocksTheSaveUntilRemoved)
{
    // Written straight into the table: a save through the editor refuses a material that is not
    // stored, as shown further down.
    db().insert(QStringLiteral("bom_items"),
                BOMItem{.id = QStringLiteral("gone-line"), .bomId = QStringLiteral("bom-bread"),
                        .itemId = QStringLiteral("yeast-gone"), .qty = 0.1}
                    .toMap());
    // Arabic comes first so that the loop ends in English and the rest of the test runs in it.
    for (const char* code : {"ar", "en"}) {
        app().setLocale(QString::fromLatin1(code));
        auto* editor = openEditor(bread);
        ASSERT_EQ(editor->rowCount(), 3);
        EXPECT_TRUE(editor->rowView(2).missing);
        // The Arabic text wraps the id in direction marks so that its Latin letters keep their
        // order within a right-to-left sentence; the English one needs none.
        EXPECT_EQ(editor->rowView(2).name, QString::fromLatin1(code) == QLatin1String("en")
                                               ? QStringLiteral("Material not found: yeast-gone")
                                               : QStringLiteral("المادة غير موجودة: ") + QStringLiteral("\u2068yeast-gone\u2069"));
        // The same 8.50 as for the two good lines alone.
        EXPECT_EQ(editor->costText(), QStringLiteral("8.50"));  // it costs nothing
        QTest::mouseClick(editor->closeButton(), Qt::LeftButton);
        QTest::qWait(50);
    }
    // A bill may name no material that is not stored: the save is refused, nothing written.
    auto* editor = openEditor(bread);
    const auto before = digestTables(db());
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    EXPECT_FALSE(editor->hasSaved());
    EXPECT_EQ(digestTables(db()), before);
    // Read again after the refused save: all three lines must still be there, so the missing one
    // was not quietly dropped.
    std::optional<BOM> kept = boms().findCurrentBomForItem(*bread.id);
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->items.size(), 3u);
    EXPECT_EQ(kept->items[2].itemId, QStringLiteral("yeast-gone"));

    // Removing the row changes only the editor; the stored bill loses the line with the save that
    // follows. This also shows that the editor stays usable after a refusal.
    QTest::mouseClick(editor->rowView(2).remove, Qt::LeftButton);
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(editor->hasSaved());
    kept = boms().findCurrentBomForItem(*bread.id);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->items.size(), 2u);
}

TEST_F(ProductionLineEditorTest, AFailedReadSaysSoAndKeepsSaveDisabled)
{
    // Without its table the lines of a bill cannot be read, which forces the failure. An editor
    // that took this for an empty bill could write over the real one.
    db().execute(QStringLiteral("DROP TABLE bom_items"));
    for (const char* code : {"en", "ar"}) {
        app().setLocale(QString::fromLatin1(code));
        auto* editor = openEditor(bread);
        EXPECT_TRUE(editor->loadFailed());
        EXPECT_EQ(editor->messageText(), QString::fromLatin1(code) == QLatin1String("en")
                                             ? QStringLiteral("Error loading data")
                                             : QStringLiteral("خطأ في تحميل البيانات"));
        EXPECT_FALSE(editor->saveButton()->isEnabled());
        EXPECT_FALSE(editor->addButton()->isEnabled());
        const auto before = digestTables(db());
        // Called directly because the disabled button would not pass on a click: save() must write
        // nothing after a failed read.
        editor->save();
        EXPECT_EQ(digestTables(db()), before);
        QTest::mouseClick(editor->closeButton(), Qt::LeftButton);
        QTest::qWait(50);
    }
    app().setLocale(QStringLiteral("en"));
}

TEST_F(ProductionLineEditorTest, WithoutInventoryManageSaveStaysInSightDisabled)
{
    // The user is changed before the editor is opened, so it is built for someone without the
    // permission.
    app().setUser(seller);
    auto* editor = openEditor(bread);
    EXPECT_TRUE(editor->saveButton()->isVisible());
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    // The tooltip only has to say something about why saving is off; its wording is left open.
    EXPECT_FALSE(editor->saveButton()->toolTip().isEmpty());
}

// An English editor names the materials and their units in English where they have such
// names: in the picker, on its unit tiles and on the line.
TEST_F(ProductionLineEditorTest, AnEnglishEditorNamesMaterialsAndTheirUnitsInEnglish)
{
    const Item cake = stockItem("cake", "كعكة", "Cake", 0, {{"cake-pc", "قطعة", 1, 0}}, true);
    stockItem("beans", "فول", "Beans", 20, {{"beans-pc", "حبة", 1, 0.5}, {"beans-bag", "كيس", 10, 4.0}});
    // stockItem() is given one name for each unit, so the English ones are added in the table
    // before the editor reads them.
    db().execute(QStringLiteral("UPDATE item_units SET nameEn = 'Piece' WHERE id = 'beans-pc'"));
    db().execute(QStringLiteral("UPDATE item_units SET nameEn = 'Bag' WHERE id = 'beans-bag'"));
    auto* editor = openEditor(cake);
    QTest::mouseClick(editor->addButton(), Qt::LeftButton);
    auto* picker = qobject_cast<MaterialPickerDialog*>(window().context().modals.topCard());
    ASSERT_TRUE(picker);
    // Collects the texts as they are drawn in the list, to see which language the user gets.
    QStringList rows;
    for (int row = 0; row < picker->list()->count(); ++row) rows << picker->list()->item(row)->text();
    EXPECT_TRUE(rows.contains(QStringLiteral("📦  Beans"))) << rows.join(u'|').toStdString();
    EXPECT_FALSE(rows.join(u'|').contains(QStringLiteral("فول"))) << rows.join(u'|').toStdString();
    type(picker->searchField(), QStringLiteral("Beans"));
    // shownNames() gives the stored Arabic name even while the row reads "Beans", so typing the
    // English word has found the item by its English name.
    ASSERT_EQ(picker->shownNames(), QStringList{QStringLiteral("فول")});
    QListWidget* list = picker->list();
    for (int row = 0; row < list->count(); ++row)
        if (!list->item(row)->isHidden())
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    auto* units = qobject_cast<MaterialUnitPickerDialog*>(window().context().modals.topCard());
    ASSERT_TRUE(units);
    ASSERT_EQ(units->tiles().size(), 2u);
    QPushButton* bag = nullptr;
    QStringList tiles;
    for (QPushButton* tile : units->tiles()) {
        tiles << tile->text();
        // The tile is found by its text and not by its place, so the order of the units does not
        // matter here.
        if (tile->text().startsWith(QStringLiteral("Bag"))) bag = tile;
    }
    ASSERT_NE(bag, nullptr) << tiles.join(u'|').toStdString();
    EXPECT_EQ(tiles.filter(QStringLiteral("Piece")).size(), 1) << tiles.join(u'|').toStdString();
    EXPECT_FALSE(tiles.join(u'|').contains(QStringLiteral("حبة"))) << tiles.join(u'|').toStdString();
    QTest::mouseClick(bag, Qt::LeftButton);
    ASSERT_EQ(editor->rowCount(), 1);
    // The chosen unit also has to reach the line under its English name, not only the tile.
    EXPECT_EQ(editor->rowView(0).unitChip->text(), QStringLiteral("Bag"));
}


// A material's units read clearly at 1366 × 768 in both languages: the unit chips on the
// lines, the one that cannot change (one unit) as well as those that can (two and three
// units), and every tile of the unit picker, with the pointer away and over it.
TEST_F(ProductionLineEditorTest, UnitChipsAndUnitTilesReadClearlyInBothLanguages)
{
    stockItem("beans", "فول", "Beans", 20, {{"beans-pc", "حبة", 1, 0.5}, {"beans-bag", "كيس", 10, 4.0},
                                           {"beans-sack", "شوال", 50, 18.0}});
    window().resize(kScreen);
    // The lowest ratio accepted from unitInkContrast(), on its scale from 1 to 21.
    constexpr double kReadable = 4.5;
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        app().setLocale(QString::fromLatin1(code));
        auto* editor = openEditor(bread);  // flour: one unit; sugar: two
        // Tile 1 is the second unit, the bag. The line is added but not saved, so the next
        // language starts from the two stored lines again.
        pickMaterial(editor, QStringLiteral("فول"), 1);
        ASSERT_EQ(editor->rowCount(), 3);
        QTest::mouseMove(&window(), QPoint(2, 2));
        QTest::qWait(300);
        for (int row = 0; row < 3; ++row) {
            QPushButton* chip = editor->rowView(row).unitChip;
            ASSERT_NE(chip, nullptr);
            // Only flour, in row 0, has a single unit and so a chip that cannot be pressed. Its
            // disabled look has to meet the same contrast as the others.
            EXPECT_EQ(chip->isEnabled(), row != 0);
            EXPECT_GE(unitInkContrast(chip), kReadable) << chip->text().toStdString();
        }
        for (int row : {1, 2}) {
            QTest::mouseClick(editor->rowView(row).unitChip, Qt::LeftButton);
            auto* units = qobject_cast<MaterialUnitPickerDialog*>(window().context().modals.topCard());
            ASSERT_TRUE(units);
            EXPECT_EQ(units->tiles().size(), row == 1 ? 2u : 3u);
            // The click that opened the picker may have left the pointer over a tile, so it is
            // moved away before the first measurement.
            QTest::mouseMove(&window(), QPoint(2, 2));
            QTest::qWait(300);
            for (QPushButton* tile : units->tiles()) {
                EXPECT_GE(unitInkContrast(tile), kReadable) << tile->text().toStdString();
                // Each tile is measured twice, before the pointer reaches it and with the pointer
                // on it; the wait lets the new look be painted.
                QTest::mouseMove(tile);
                QTest::qWait(150);
                EXPECT_GE(unitInkContrast(tile), kReadable) << "under the pointer: " << tile->text().toStdString();
            }
            // Closed without a choice, so the line keeps its unit.
            QTest::mouseClick(units->closeButton(), Qt::LeftButton);
            QTest::qWait(200);
        }
        QTest::mouseClick(editor->closeButton(), Qt::LeftButton);
        QTest::qWait(200);
    }
    app().setLocale(QStringLiteral("en"));
}

// "Scrap %" stands level with "Qty" on every row, captions and fields alike, in both
// languages at 1366 × 768, though the quantity keeps room under its field for its mark.
TEST_F(ProductionLineEditorTest, ScrapStandsLevelWithQuantityInBothLanguages)
{
    window().resize(kScreen);
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        app().setLocale(QString::fromLatin1(code));
        auto* editor = openEditor(bread);
        ASSERT_EQ(editor->rowCount(), 2);
        QTest::qWait(200);
        // Taken after the language is set, so that the captions searched for below are the ones on
        // the display.
        const ProductionScreenTexts& s = ProductionScreenTexts::of();
        for (int row = 0; row < editor->rowCount(); ++row) {
            SCOPED_TRACE(row);
            const ProductionLineEditor::RowView view = editor->rowView(row);
            // The fields and captions are children of the row, so the row is where both labels are
            // looked for.
            QWidget* line = view.qty->parentWidget();
            ASSERT_FALSE(shownOnScreen(line).isNull());
            QLabel* qtyCaption = nullptr;
            QLabel* scrapCaption = nullptr;
            // The captions are recognised by their text, as RowView is used here only for the
            // fields. Either one staying null fails the test before its position is read.
            for (QLabel* label : line->findChildren<QLabel*>()) {
                if (label->text() == s.qtyLabel()) qtyCaption = label;
                if (label->text() == s.scrapLabel()) scrapCaption = label;
            }
            ASSERT_NE(qtyCaption, nullptr);
            ASSERT_NE(scrapCaption, nullptr);
            // Tops are counted from the parent, so these comparisons hold within one row. Captions
            // and fields are checked apart because a shift could affect just one of them.
            EXPECT_EQ(scrapCaption->geometry().top(), qtyCaption->geometry().top());
            EXPECT_EQ(view.scrap->geometry().top(), view.qty->geometry().top());
            // Equal tops alone would let the quantity field grow or shrink to make room for its
            // mark; equal heights rule that out.
            EXPECT_EQ(view.scrap->height(), view.qty->height());
        }
        QTest::mouseClick(editor->closeButton(), Qt::LeftButton);
        QTest::qWait(200);
    }
    app().setLocale(QStringLiteral("en"));
}
}  // namespace
}  // namespace korval::test

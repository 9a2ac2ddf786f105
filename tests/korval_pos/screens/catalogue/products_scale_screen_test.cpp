// The scale products screen over a real database, driven by mouse and keys: the rows of
// the scale units, the switch, the PLU field and its check, the scale unit, the price,
// refusals shown in words with the stored state back on the row, the add flow, the
// search and the exports' "nothing to export".
#include "../painted_text.h"
#include "../shell_fixture.h"
#include "korval_pos/services/catalogue_seed.h"

#include "korval_pos/screens/catalogue/products_scale_screen.h"
#include "korval_pos/services/helpers/catalogue/item_catalogue_writer.h"
#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/services/stores.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/fields/app_search_field.h"
#include "korval_pos/widgets/scales/scale_unit_field.h"
#include "korval_shared/l10n/active_language.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>

namespace korval::test {
namespace {

// Each test starts from two seeded items and an open screen: old has three units with codes 00007,
// 12 and A1, cheese has two units with none. A test acts on the widgets of a row, then compares
// the stored unit with what the row shows, so a change that reaches only one of them fails.
// Seeding comes before the push, because the screen reads its goods when it opens.
class ProductsScaleScreenTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        openServiceWithDevice();
        old = seedItem(db(), Item{.name = QStringLiteral("قديم"), .nameEn = QStringLiteral("Old"),
                                  .units = {unit(QStringLiteral("00007")), unit(QStringLiteral("12")), unit(QStringLiteral("A1"))}});
        cheese = seedItem(db(), Item{.name = QStringLiteral("جبن"), .nameEn = QStringLiteral("Cheese"),
                                     .units = {unit(std::nullopt, QStringLiteral("6281")), unit(std::nullopt)}});
        openWindow(QStringLiteral("/device-mode"));
        app().setUser(manager);
        ASSERT_TRUE(navigator().push(QStringLiteral("/products-scale")));
        screen = topAs<ProductsScaleScreen>();
        ASSERT_NE(screen, nullptr);
        // The goods can arrive after the push returns, so the fixture waits for them; a failed
        // assertion here keeps the test body from running on an empty screen.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->goods().empty(); }, 2000));
        // Rows are laid out, and so clickable where they are drawn, once shown.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->rows().empty() && screen->rows().front().scaleSwitch->isVisible(); }, 2000));
    }
    static ItemUnit unit(std::optional<QString> code, const QString& serial = {})
    {
        // The members are initialised in the order written, so has_value() is read before the code
        // is moved out. A unit without a code is therefore never a scale item here.
        return ItemUnit{.name = QStringLiteral("كيلو"), .nameEn = QStringLiteral("Kilo"), .serialNo = serial, .price = 10,
                        .isScaleItem = code.has_value(), .pluCode = std::move(code)};
    }
    // Reads the unit from the database again, so the result does not depend on what the screen
    // holds. The unit must have been seeded, since its id is dereferenced.
    ItemUnit stored(const ItemUnit& u) { return *service().itemHelper->findItemUnit(*u.id); }
    // The reference points into the screen's own rows. Tests call this again after a write instead
    // of keeping it, as a save may rebuild them.
    const ProductsScaleScreen::Row& rowOf(const ItemUnit& u)
    {
        for (const auto& r : screen->rows())
            if (r.unit.id == u.id) return r;
        // A missing row ends the test with this text instead of handing back a reference to
        // nothing.
        throw std::runtime_error("no row for the unit");
    }
    bool shown(const ItemUnit& u)
    {
        return std::any_of(screen->rows().begin(), screen->rows().end(), [&](const auto& r) { return r.unit.id == u.id; });
    }
    // Gathers the texts of the messages of one kind that are still children of the window. Earlier
    // ones can be among them, so callers ask whether a text is contained and do not compare the
    // whole list.
    QStringList floating(FloatingMessage::Kind kind)
    {
        QStringList texts;
        for (auto* m : window().findChildren<FloatingMessage*>())
            if (m->kind() == kind) texts << m->text();
        return texts;
    }
    void typePlu(const ItemUnit& u, const QString& text)
    {
        QLineEdit* field = rowOf(u).plu;
        // The old code is selected so that the keys replace it; otherwise 42 would be mixed into
        // the 12 already there.
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::mouseClick(rowOf(u).savePlu, Qt::LeftButton);
    }

    // The same user drives the screen and is passed to the item writer when a test stores a unit
    // directly.
    const User manager{.id = QStringLiteral("u-m"), .name = QStringLiteral("Mona"), .roles = {QStringLiteral("inventoryManage")}};
    Item old;
    Item cheese;
    ProductsScaleScreen* screen = nullptr;
};

TEST_F(ProductsScaleScreenTest, ShowsTheScaleUnitsAndFlagsCodesThatBreakTheRules)
{
    EXPECT_EQ(screen->countBadge()->text(), QStringLiteral("3"));
    ASSERT_EQ(screen->rows().size(), 3u);  // the cheese has no scale unit yet
    EXPECT_FALSE(screen->emptyText()->isVisibleTo(screen));
    EXPECT_EQ(rowOf(old.units[2]).barcode->text(), QStringLiteral("Invalid PLU code"));
    // Numbering goes on from the highest usable code, 12, to 13, padded to five digits. The free
    // numbers below 7 are not filled, and A1 does not count.
    EXPECT_EQ(screen->nextPluCode(), QStringLiteral("00013"));
    // Only an item that already has a scale unit is excluded, so the cheese can still be added.
    EXPECT_EQ(screen->excludedItemIds(), QStringList{*old.id});
    // Three units with a code go to the exports; the files leave out the one that breaks the rules.
    EXPECT_EQ(screen->collectScaleUnits().size(), 3u);

    // A match keeps all rows of the item: only one code contains 12, yet three rows stay. The code
    // is searched as stored, since 12 padded to 00012 would contain 0001, which finds nothing. The
    // cheese is not found by name because it has no scale unit.
    const struct {
        const char* typed;
        int rows;
    } searches[] = {{"OLD", 3}, {"0001", 0}, {"12", 3}, {"جبن", 0}, {"zzz", 0}};
    for (const auto& s : searches) {
        SCOPED_TRACE(s.typed);
        screen->setSearch(QString::fromUtf8(s.typed));
        EXPECT_EQ(int(screen->rows().size()), s.rows);
        EXPECT_EQ(screen->emptyText()->isVisibleTo(screen), s.rows == 0);
    }
}

TEST_F(ProductsScaleScreenTest, ThePluCheckSavesTheCodeAndARefusalBringsTheStoredOneBack)
{
    // The code is padded on saving: 42 is stored as 00042, and the field then shows the stored
    // form.
    typePlu(old.units[1], QStringLiteral("42"));
    EXPECT_EQ(stored(old.units[1]).pluCode, QStringLiteral("00042"));
    EXPECT_EQ(rowOf(old.units[1]).plu->text(), QStringLiteral("00042"));
    EXPECT_TRUE(floating(FloatingMessage::Kind::Success).contains(QStringLiteral("✓  تم حفظ رمز PLU")));

    const struct {
        const char* typed;
        const char* message;
    } refusals[] = {
        {"0", "PLU code must be a number from 1 to 9999"},
        {"7", "PLU code 00007 is used by Old"},  // the item as the screen names it
    };
    // Both refusals start from 00042. 0 is below the range, and 7 becomes 00007, which the first
    // unit of the same item holds, so codes must differ within an item too.
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.typed);
        typePlu(old.units[1], QString::fromUtf8(r.typed));
        EXPECT_TRUE(floating(FloatingMessage::Kind::Error).contains(QString::fromUtf8(r.message)));
        EXPECT_EQ(stored(old.units[1]).pluCode, QStringLiteral("00042"));
        EXPECT_EQ(rowOf(old.units[1]).plu->text(), QStringLiteral("00042"));
    }

    // Enter in the field saves nothing: only the check does.
    QLineEdit* field = rowOf(old.units[1]).plu;
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("55"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(stored(old.units[1]).pluCode, QStringLiteral("00042"));
}

TEST_F(ProductsScaleScreenTest, TheSwitchScaleUnitAndPriceAreWrittenAtOnce)
{
    // Switching off also clears the code, and the row leaves the list, so the badge drops from 3
    // to 2.
    QTest::mouseClick(rowOf(old.units[0]).scaleSwitch, Qt::LeftButton);
    EXPECT_FALSE(stored(old.units[0]).isScaleItem);
    EXPECT_EQ(stored(old.units[0]).pluCode, std::nullopt);
    EXPECT_FALSE(shown(old.units[0]));
    EXPECT_EQ(screen->countBadge()->text(), QStringLiteral("2"));

    ScaleUnitField* unitField = rowOf(old.units[1]).scaleUnit;
    EXPECT_EQ(unitField->currentText(), QStringLiteral("kg"));  // none stored
    // Setting the index from code does not send activated, which Qt keeps for a choice by the
    // user, so the test sends it itself.
    unitField->setCurrentIndex(1);
    emit unitField->activated(1);
    EXPECT_EQ(stored(old.units[1]).scaleUnit, QStringLiteral("g"));
    EXPECT_EQ(rowOf(old.units[1]).scaleUnit->currentText(), QStringLiteral("g"));

    QLineEdit* price = rowOf(old.units[1]).price;
    price->selectAll();
    QTest::keyClicks(price, QStringLiteral("12.75"));
    QTest::keyClick(price, Qt::Key_Return);
    // 12.75 has an exact binary form, so plain equality is enough.
    EXPECT_EQ(stored(old.units[1]).price, 12.75);
    // The field is looked up again because the save before may have replaced the row.
    price = rowOf(old.units[1]).price;
    price->selectAll();
    QTest::keyClicks(price, QStringLiteral("abc"));
    QTest::keyClick(price, Qt::Key_Return);
    EXPECT_EQ(stored(old.units[1]).price, 12.75);
    EXPECT_EQ(rowOf(old.units[1]).price->text(), QStringLiteral("12.75"));
}

TEST_F(ProductsScaleScreenTest, AddedUnitsAreNumberedFromTheNextFreeCodeInTheOrderChosen)
{
    // The second unit is put first on purpose: it must get 00013 and the first unit 00014, which
    // shows that the order chosen decides and not the order in the item.
    std::vector<ItemUnit> chosen{cheese.units[1], cheese.units[0]};
    chosen[0].scaleUnit = QStringLiteral("piece");
    chosen[1].scaleUnit = QStringLiteral("kg");
    screen->addUnits(chosen);
    EXPECT_EQ(stored(cheese.units[1]).pluCode, QStringLiteral("00013"));
    EXPECT_EQ(stored(cheese.units[0]).pluCode, QStringLiteral("00014"));
    EXPECT_EQ(stored(cheese.units[1]).scaleUnit, QStringLiteral("piece"));
    EXPECT_TRUE(shown(cheese.units[0]) && shown(cheese.units[1]));
    // Three units from the seed and the two just added.
    EXPECT_EQ(screen->countBadge()->text(), QStringLiteral("5"));
    EXPECT_EQ(screen->excludedItemIds(), (QStringList{*cheese.id, *old.id}));  // by Arabic name
}

TEST_F(ProductsScaleScreenTest, ExportsWithNothingToSendSayItAndAskForNoFolder)
{
    int asked = 0;
    // This screen is built directly to pass in a folder chooser that counts its calls. The counter
    // is declared first, so it outlives the screen whose callback refers to it.
    ProductsScaleScreen bare(window().context(), service().itemWriter(), *service().itemHelper,
                             ProductsScaleScreen::Tools{.chooseFolder = [&](QWidget*) {
                                 ++asked;
                                 return QString();
                             }},
                             &window());
    bare.loadData();
    for (const ItemUnit& u : old.units) {
        ItemUnit off = u;
        off.isScaleItem = false;
        // Stored through the writer behind the screen's back, so the screen must load again below
        // before it sees the change.
        ASSERT_TRUE(service().itemWriter().saveScaleUnit(manager, off));
    }
    bare.loadData();
    ASSERT_TRUE(bare.collectScaleUnits().empty());
    bare.exportPdf();
    bare.exportTms();
    bare.exportTxp();
    // An empty export has to stop before the chooser opens, so the count stays at zero after all
    // three.
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(floating(FloatingMessage::Kind::Error).contains(QStringLiteral("لا توجد منتجات موزون لطباعتها.")));
    EXPECT_TRUE(floating(FloatingMessage::Kind::Error).contains(QStringLiteral("لا توجد منتجات موزون مهيأة.")));
    // This screen is never shown, so isVisible() would be false here; isVisibleTo() tells whether
    // the text would appear along with its parent.
    EXPECT_TRUE(bare.emptyText()->isVisibleTo(&bare));
    EXPECT_EQ(bare.emptyText()->text(), QStringLiteral("No scale items yet — click Add item"));
}

// The file an export wrote is named in its own order on an Arabic screen: its path is
// not turned around with its slash moved to the end.
TEST_F(ProductsScaleScreenTest, AnExportNamesItsFileWithThePathInItsOwnOrder)
{
    // Declared before the screen, so the folder is deleted only after the screen is gone.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // This local screen hides the fixture's member of the same name for the rest of the test.
    ProductsScaleScreen screen(window().context(), service().itemWriter(), *service().itemHelper,
                               ProductsScaleScreen::Tools{.chooseFolder = [&](QWidget*) { return folder.path(); }},
                               &window());
    screen.loadData();
    ASSERT_FALSE(screen.collectScaleUnits().empty());
    screen.exportTxp();
    FloatingMessage* done = nullptr;
    for (auto* m : window().findChildren<FloatingMessage*>())
        if (m->kind() == FloatingMessage::Kind::Success) done = m;
    // If no success message came, the error texts are printed as the reason.
    ASSERT_NE(done, nullptr) << floating(FloatingMessage::Kind::Error).join(QLatin1Char('|')).toStdString();
    QTest::qWait(100);
    // The text is taken from what was painted, because the message's own string would look right
    // even if the display reordered it.
    const QString drawn = paintedLines(done).join(QLatin1Char(' '));
    EXPECT_TRUE(drawn.contains(folder.path() + QLatin1Char('/'))) << drawn.toStdString();
}

}  // namespace
}  // namespace korval::test

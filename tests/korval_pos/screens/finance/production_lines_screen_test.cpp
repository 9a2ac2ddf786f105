// The production lines list over the bakery: each line's mode, subtitle and run button,
// a run from the list with its green message and a fresh read, a reload after a save in
// the editor but not after a click beside it, and one read costing the same few queries
// for two lines or twenty.
#include "production_shop.h"
#include "../../widgets/list_table_probe.h"

#include "korval_pos/l10n/production_screen_texts.h"
#include "korval_pos/screens/finance/production_lines_screen.h"
#include "../screenshot_support.h"
#include "korval_pos/widgets/fields/number_field.h"
#include "korval_pos/widgets/list/list_table.h"
#include "korval_pos/widgets/list/list_table_model.h"
#include "korval_pos/widgets/list/list_table_view.h"
#include "korval_pos/widgets/production/produce_dialog.h"
#include "korval_pos/widgets/production/production_line_editor.h"

#include <QLabel>
#include <QPushButton>

namespace korval::test {
namespace {

// The tests start from the shop's bread line, so expected row counts include bread. Items and
// bills go straight into the database, so a test adds them before openScreen(), or calls load()
// afterwards for the list to see them.
class ProductionLinesScreenTest : public ProductionShop {
protected:
    // Waits up to two seconds for the first read, so a test can index rows at once. The caller's
    // unique_ptr destroys the screen before its parent window, which Qt allows: a deleted child
    // takes itself off its parent. The wait is an EXPECT because an ASSERT can't be used in a
    // function that returns a value.
    std::unique_ptr<ProductionLinesScreen> openScreen()
    {
        auto screen = std::make_unique<ProductionLinesScreen>(window().context(), items(), boms(), production(), &window());
        screen->resize(1000, 600);
        screen->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen->loads() > 0; }, 2000));
        return screen;
    }
    // Gives -1 when the item isn't listed, which is what the check on salt relies on. The index
    // belongs to one read, so look it up again after a reload.
    static int rowOf(const ProductionLinesScreen& screen, const QString& id)
    {
        for (std::size_t i = 0; i < screen.rows().size(); ++i)
            if (screen.rows()[i].line.item.id == id) return static_cast<int>(i);
        return -1;
    }
    static const ListCell& cell(const ProductionLinesScreen& screen, int row, int column)
    {
        return screen.table()->model()->cell(row, column);
    }
};

TEST_F(ProductionLinesScreenTest, EachLineShowsItsModeCostAndRunAsItsBillAllows)
{
    const Item cake = stockItem("cake", "كعكة", "Cake", 0, {{"cake-pc", "قطعة", 1, 0}}, true);       // no bill
    const Item tart = stockItem("tart", "فطيرة", "Tart", 0, {{"tart-pc", "قطعة", 1, 0}}, true);      // manual, no lines
    bill(tart, "manual", {});
    const Item bun = stockItem("bun", "كعك", "Bun", 0, {{"bun-pc", "قطعة", 1, 0}}, true);            // auto with lines
    bill(bun, "auto", {{"flour", "flour-kg", 1}});
    stockItem("salt", "ملح", "Salt", 5, {{"salt-kg", "كيلو", 1, 1}});                                // not produced
    auto screen = openScreen();
    ASSERT_EQ(screen->rows().size(), 4u);
    EXPECT_EQ(rowOf(*screen, QStringLiteral("salt")), -1);
    struct Case {
        const char* id;
        const char* mode;
        const char* subtitle;
        bool run;
    };
    // Run needs both the manual mode and at least one bill line. Cake has no bill and reads as
    // Auto, tart is manual with an empty bill, bun has a line but is Auto, so of the four bread
    // alone may run. Bun's cost is 1 kilo of flour at 1.50 with neither labour nor overhead given,
    // hence 1.50.
    const Case cases[] = {
        {"bread", "Manual", "Cost: 8.50 · Materials: 2", true},
        {"cake", "Auto", "No recipe yet — tap to configure the production line.", false},
        {"tart", "Manual", "No recipe yet — tap to configure the production line.", false},
        {"bun", "Auto", "Cost: 1.50 · Materials: 1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const int row = rowOf(*screen, QString::fromLatin1(c.id));
        // A missing line gives -1, which mustn't reach the cell lookups below, so the test stops
        // here.
        ASSERT_GE(row, 0);
        EXPECT_EQ(cellText(screen->table(), row, ProductionLinesScreen::ModeColumn), QString::fromLatin1(c.mode));
        EXPECT_EQ(cell(*screen, row, ProductionLinesScreen::ItemColumn).detail, QString::fromUtf8(c.subtitle));
        EXPECT_EQ(rowAction(screen->table(), row, QStringLiteral("run")) != nullptr, c.run);
        // A line that cannot run shows the way to its editor instead.
        EXPECT_EQ(rowAction(screen->table(), row, QStringLiteral("edit")) != nullptr, !c.run);
    }
    ASSERT_TRUE(clickAction(screen->table(), rowOf(*screen, QStringLiteral("cake")), QStringLiteral("edit")));
    EXPECT_NE(qobject_cast<ProductionLineEditor*>(window().context().modals.topCard()), nullptr);
    // Auto lines are there, so the page says what "Auto" does and does not do.
    EXPECT_TRUE(screen->autoHint()->isVisible());
    EXPECT_TRUE(screen->autoHint()->text().contains(QStringLiteral("Sales do not consume materials")));
    (void)cake;
}

TEST_F(ProductionLinesScreenTest, ARunFromTheListSaysSoAndReadsTheNewCost)
{
    auto screen = openScreen();
    const int loads = screen->loads();
    const int row = rowOf(*screen, QStringLiteral("bread"));
    ASSERT_TRUE(clickAction(screen->table(), row, QStringLiteral("run")));
    auto* dialog = qobject_cast<ProduceDialog*>(window().context().modals.topCard());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->unitCostText(), QStringLiteral("8.50"));
    // Three loaves bring bread from 4 to 7. Each takes half a box of sugar, 0.5 × 12 = 6 grams, so
    // 18 grams go and 100 becomes 82.
    retype(dialog->quantityField(), QStringLiteral("3"));
    QTest::mouseClick(dialog->runButton(), Qt::LeftButton);
    EXPECT_EQ(floating(FloatingMessage::Kind::Success), QStringList{QStringLiteral("✓  Produced Bread.")});
    // Nothing is waited for after the click, so the run, its message and exactly one new read must
    // be finished by the time the click returns.
    EXPECT_EQ(screen->loads(), loads + 1);
    EXPECT_DOUBLE_EQ(stockOf("bread"), 7);
    EXPECT_DOUBLE_EQ(stockOf("sugar"), 82);
}

TEST_F(ProductionLinesScreenTest, ASaveInTheEditorReloadsAndAClickBesideItDoesNot)
{
    auto screen = openScreen();
    // Kept unchanged through both halves of the test: the dismissed editor must leave the count
    // here, the saved one must raise it by one in all.
    int loads = screen->loads();
    const int row = rowOf(*screen, QStringLiteral("bread"));
    // A click beside the editor: no read.
    QTest::mouseClick(screen->table()->view()->viewport(), Qt::LeftButton, {}, rowCentre(screen->table(), row));
    auto* editor = qobject_cast<ProductionLineEditor*>(window().context().modals.topCard());
    ASSERT_TRUE(editor);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->isLoading(); }, 2000));
    editor->dismiss();
    // Leaves time for a late reload to show up; checked at once, the unchanged count would prove
    // little.
    QTest::qWait(50);
    EXPECT_EQ(screen->loads(), loads);
    // A save, then the close button: read again, with the new mode.
    QTest::mouseClick(screen->table()->view()->viewport(), Qt::LeftButton, {}, rowCentre(screen->table(), row));
    editor = qobject_cast<ProductionLineEditor*>(window().context().modals.topCard());
    ASSERT_TRUE(editor);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->isLoading(); }, 2000));
    QTest::mouseClick(editor->modeButton(QStringLiteral("auto")), Qt::LeftButton);
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    QTest::mouseClick(editor->closeButton(), Qt::LeftButton);
    // Save and close together cost one read, so closing after a save must not read a second time.
    EXPECT_EQ(screen->loads(), loads + 1);
    EXPECT_EQ(cellText(screen->table(), rowOf(*screen, QStringLiteral("bread")), ProductionLinesScreen::ModeColumn),
              QStringLiteral("Auto"));
}

// A line saved as Manual shows as Manual with its run button at once, behind the editor,
// and stays so however the editor is closed; in both languages at 1366 × 768.
TEST_F(ProductionLinesScreenTest, ASavedLineIsListedAtOnceHoweverTheEditorIsClosed)
{
    const Item bun = stockItem("bun", "كعك", "Bun", 0, {{"bun-pc", "قطعة", 1, 0}}, true);
    bill(bun, "auto", {{"flour", "flour-kg", 1}});
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        app().setLocale(QString::fromLatin1(code));
        // The English pass saves bun as Manual, so it's set back to Auto for the Arabic one. This
        // goes around the screen and has to come before openScreen() reads the lines.
        db().execute(QStringLiteral("UPDATE boms SET productionMode = 'auto' WHERE itemId = 'bun'"));
        window().resize(kScreen);
        auto screen = openScreen();
        screen->resize(kScreen);
        const ProductionScreenTexts& s = ProductionScreenTexts::of();
        int row = rowOf(*screen, QStringLiteral("bun"));
        ASSERT_GE(row, 0);
        EXPECT_EQ(cellText(screen->table(), row, ProductionLinesScreen::ModeColumn), s.modeAuto());
        EXPECT_EQ(rowAction(screen->table(), row, QStringLiteral("run")), nullptr);
        QTest::mouseClick(screen->table()->view()->viewport(), Qt::LeftButton, {}, rowCentre(screen->table(), row));
        auto* editor = qobject_cast<ProductionLineEditor*>(window().context().modals.topCard());
        ASSERT_TRUE(editor);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->isLoading(); }, 2000));
        QTest::mouseClick(editor->modeButton(QStringLiteral("manual")), Qt::LeftButton);
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        // If the save were refused, the list would rightly still say Auto, so the test stops here.
        ASSERT_TRUE(editor->hasSaved());
        // Behind the editor, already.
        row = rowOf(*screen, QStringLiteral("bun"));
        // There is no wait since the save and the editor is still on top: the list behind it must
        // have been updated within the click on Save.
        EXPECT_EQ(cellText(screen->table(), row, ProductionLinesScreen::ModeColumn), s.modeManual());
        EXPECT_NE(rowAction(screen->table(), row, QStringLiteral("run")), nullptr);
        // A click beside the editor closes it without a result: the list stays current.
        editor->dismiss();
        QTest::qWait(300);
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("production-lines-saved"), QString::fromLatin1(code)));
        row = rowOf(*screen, QStringLiteral("bun"));
        EXPECT_EQ(cellText(screen->table(), row, ProductionLinesScreen::ModeColumn), s.modeManual());
        ASSERT_NE(rowAction(screen->table(), row, QStringLiteral("run")), nullptr);
        EXPECT_TRUE(clickAction(screen->table(), row, QStringLiteral("run")));
        EXPECT_NE(qobject_cast<ProduceDialog*>(window().context().modals.topCard()), nullptr);
        window().context().modals.topCard()->dismiss();
        QTest::qWait(50);
    }
    app().setLocale(QStringLiteral("en"));
}

TEST_F(ProductionLinesScreenTest, OneReadCostsTheSameQueriesForTwoLinesOrTwenty)
{
    auto screen = openScreen();
    // Counts the statements of one load() as the difference of the database's running total. The
    // total is taken right after load() returns, so this holds for a read done within the call.
    const auto statementsOfOneRead = [&] {
        const std::uint64_t before = db().statementsRun();
        screen->load();
        return db().statementsRun() - before;
    };
    // Measured with bread as the one line; the second measurement has 21, bread and the twenty
    // added below.
    const std::uint64_t few = statementsOfOneRead();
    for (int i = 0; i < 20; ++i) {
        // The two byte arrays have to outlive the stockItem() call, which is handed pointers into
        // them and turns them into strings of its own.
        const QByteArray id = QByteArray("made-") + QByteArray::number(i);
        const QByteArray unit = id + "-pc";
        const Item made = stockItem(id.constData(), id.constData(), id.constData(), 0, {{unit.constData(), "قطعة", 1, 0}}, true);
        // Three materials a line give 60 more to look up. The last names an item that isn't
        // stocked, with no unit, so a separate query for each line, or for each material not
        // found, would raise the second count.
        bill(made, "manual", {{"flour", "flour-kg", 1}, {"sugar", "sugar-g", 2}, {"yeast-gone", nullptr, 1}});
    }
    const std::uint64_t many = statementsOfOneRead();
    EXPECT_EQ(screen->rows().size(), 21u);
    EXPECT_EQ(many, few);
}

TEST_F(ProductionLinesScreenTest, WithNoProductionItemsThePageSaysHowToGetSome)
{
    // Bread keeps its bill and loses just the flag, so it's the flag on the item that decides what
    // is listed.
    db().execute(QStringLiteral("UPDATE items SET isProductionItem = 0"));
    auto screen = openScreen();
    EXPECT_TRUE(screen->rows().empty());
    EXPECT_EQ(screen->table()->body(), ListTable::Body::Empty);
    EXPECT_EQ(screen->emptyState()->message(),
              QStringLiteral("No production items\nMark any item as a Production item from the Items screen to see it here."));
}

}  // namespace
}  // namespace korval::test

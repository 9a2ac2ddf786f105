// The produce dialog over the bakery's real posting: a batch of 2.5 runs and closes the
// dialog, quantities that do not do and a missing user are refused in place writing
// nothing, each refusal of a run is said in both languages with every table as it was,
// and without "inventoryManage" the run button stays disabled.
#include "production_shop.h"

#include "korval_pos/l10n/kit_texts.h"
#include "korval_pos/l10n/number_fault_text.h"
#include "korval_pos/l10n/production_screen_texts.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/fields/number_field.h"
#include "korval_pos/widgets/production/produce_dialog.h"

#include <QPushButton>

#include <optional>

namespace korval::test {
namespace {

// Opens the dialog through the window's own modals, as a screen would, so that both what it shows
// and what it closes with can be checked.
class ProduceDialogTest : public ProductionShop {
protected:
    // The unit cost is worked out here, before the dialog exists, and handed to it. The callback
    // writes into the fixture, so closedWith tells how the dialog opened last ended.
    ProduceDialog* openDialog(const Item& item)
    {
        auto* dialog = new ProduceDialog(app(), production(), item, production().unitCost(*item.id));
        window().context().modals.open(dialog, [this](const QVariant& result) { closedWith = result; });
        return dialog;
    }
    // Types over the quantity and presses run once. Where the dialog answers with a question, this
    // is only the first press.
    void run(ProduceDialog* dialog, const QString& quantity)
    {
        retype(dialog->quantityField(), quantity);
        QTest::mouseClick(dialog->runButton(), Qt::LeftButton);
    }

    // Starts as a word no dialog returns here: true stands for a run that went through, false for
    // a cancel, and "open" means that no dialog has closed yet.
    QVariant closedWith{QStringLiteral("open")};
};

TEST_F(ProduceDialogTest, ABatchOfTwoAndAHalfRunsAndClosesWithTrue)
{
    auto* dialog = openDialog(bread);
    // One bread: 2 kilos of flour at 1.50, half a box of sugar at 6.00, 2.00 labour and 0.50
    // overhead, so 3.00 + 3.00 + 2.50 = 8.50.
    EXPECT_EQ(dialog->unitCostText(), QStringLiteral("8.50"));
    EXPECT_EQ(dialog->quantityField()->text(), QStringLiteral("1"));
    run(dialog, QStringLiteral("2.5"));
    EXPECT_EQ(closedWith, QVariant(true));
    EXPECT_DOUBLE_EQ(stockOf("bread"), 6.5);
    EXPECT_DOUBLE_EQ(stockOf("flour"), 95);  // 2.5 × 2
    EXPECT_DOUBLE_EQ(stockOf("sugar"), 85);  // 2.5 × 0.5 × 12
}

TEST_F(ProduceDialogTest, QuantitiesThatDoNotDoAreRefusedInPlaceWritingNothing)
{
    // A text the field refuses gets the field's own word ("1,5" is no 15); a blank or a
    // zero asks for a quantity.
    struct Case {
        const char* text;
        // Empty when the dialog itself asks for a quantity; otherwise the fault whose text the
        // field is expected to give.
        std::optional<NumberFault> fault;
    };
    // "nan" and "1e15" are here because common text-to-double conversions take both as numbers;
    // the field has to turn them down as not a number.
    const Case cases[] = {
        {"0", std::nullopt},
        {"", std::nullopt},
        {"1,5", NumberFault::GroupingMark},
        {"1.2.3", NumberFault::TwoSeparators},
        {"-2", NumberFault::NegativeRefused},
        {"nan", NumberFault::NotANumber},
        {"1e15", NumberFault::NotANumber},
    };
    // One dialog serves every case, so each message also has to replace the one left by the case
    // before.
    auto* dialog = openDialog(bread);
    // Taken once and compared after the last case: a write by any of the runs in between would
    // change the digest.
    const auto before = digestTables(db());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        run(dialog, QString::fromLatin1(c.text));
        // The fault's text is built with the field's own rule, so the expected words follow the
        // limits this field was given instead of repeating them here.
        EXPECT_EQ(dialog->errorText(), c.fault ? numberFaultText(*c.fault, dialog->quantityField()->rule(), KitTexts::english())
                                               : QStringLiteral("Enter a quantity greater than zero."));
        EXPECT_EQ(dialog->quantityField()->text(), QString::fromLatin1(c.text));  // kept to be corrected
    }
    // Beyond what a quantity may be: the field's own word, still nothing written.
    run(dialog, QStringLiteral("1000000000000000"));
    EXPECT_FALSE(dialog->errorText().isEmpty());
    // The wording is left open on purpose: it only has to be some message other than the one for a
    // blank or a zero.
    EXPECT_NE(dialog->errorText(), QStringLiteral("Enter a quantity greater than zero."));
    EXPECT_EQ(digestTables(db()), before);
    EXPECT_EQ(closedWith, QVariant(QStringLiteral("open")));
}

// A user who may sell into minus skips the stock check: the dialog first names what goes
// below zero and by how much; a second press runs it, a changed quantity asks again.
TEST_F(ProduceDialogTest, ARunBeyondStockAsksFirstForAUserWhoMaySellIntoMinus)
{
    // Both permissions matter: "inventoryManage" enables the run button, and "sellIntoMinus" turns
    // the refusal for short stock into a question. The user is set before the dialog is built.
    app().setUser(addUser(QStringLiteral("Baker"), QStringLiteral("baker"), QStringLiteral("1234"),
                          {QStringLiteral("inventoryManage"), QStringLiteral("sellIntoMinus")}));
    auto* dialog = openDialog(bread);
    const auto before = digestTables(db());
    run(dialog, QStringLiteral("100"));  // 200 kilos of flour of 100, 50 boxes of sugar: 600 grams of 100
    const ProductionScreenTexts& s = ProductionScreenTexts::english();
    // Each line takes the name, what is there, what is needed and what is short: flour 200 − 100 =
    // 100, sugar 100 × 0.5 × 12 = 600 and 600 − 100 = 500. Each value is wrapped in direction
    // marks, which are compared too.
    const QString expected = s.belowZeroQuestionFormat().arg(
        QStringList{s.belowZeroLineFormat().arg(isolated(QStringLiteral("Flour")), isolated(QStringLiteral("100.00")),
                                               isolated(QStringLiteral("200.00")), isolated(QStringLiteral("100.00"))),
                    s.belowZeroLineFormat().arg(isolated(QStringLiteral("Sugar")), isolated(QStringLiteral("100.00")),
                                               isolated(QStringLiteral("600.00")), isolated(QStringLiteral("500.00")))}
            .join(QLatin1Char('\n')));
    EXPECT_EQ(dialog->errorText(), expected);
    EXPECT_TRUE(dialog->runButton()->text().contains(s.runAnyway()));
    // The first press only asks: no table may change and the dialog may not close before the
    // second.
    EXPECT_EQ(digestTables(db()), before);
    EXPECT_EQ(closedWith, QVariant(QStringLiteral("open")));

    // A changed quantity drops the question; the same one is asked again, then runs.
    retype(dialog->quantityField(), QStringLiteral("200"));
    EXPECT_TRUE(dialog->errorText().isEmpty());
    EXPECT_TRUE(dialog->runButton()->text().contains(s.runProduction()));
    run(dialog, QStringLiteral("100"));
    EXPECT_FALSE(dialog->errorText().isEmpty());
    // Pressed without run(), which would type the quantity again; a changed quantity is what
    // withdraws the question, and here it has to stand.
    QTest::mouseClick(dialog->runButton(), Qt::LeftButton);
    EXPECT_EQ(closedWith, QVariant(true));
    // 100 in stock less 200 used gives −100; sugar below goes from 100 to 100 − 600 = −500.
    EXPECT_DOUBLE_EQ(stockOf("flour"), -100);
    EXPECT_DOUBLE_EQ(stockOf("sugar"), -500);
}

// The counterpart of the question above: the same permissions, but 2 batches need 4 kilos of flour
// and 12 grams of sugar, so one press runs and closes.
TEST_F(ProduceDialogTest, ARunWithinStockIsNotAskedAbout)
{
    app().setUser(addUser(QStringLiteral("Baker"), QStringLiteral("baker"), QStringLiteral("1234"),
                          {QStringLiteral("inventoryManage"), QStringLiteral("sellIntoMinus")}));
    auto* dialog = openDialog(bread);
    run(dialog, QStringLiteral("2"));
    EXPECT_EQ(closedWith, QVariant(true));
    EXPECT_DOUBLE_EQ(stockOf("flour"), 96);
}

TEST_F(ProduceDialogTest, WithoutASignedInUserNothingRuns)
{
    auto* dialog = openDialog(bread);
    // The user goes away after the dialog has opened, so the refusal has to come from a check made
    // at the press, not from the state in which the dialog was built.
    app().setUser(std::nullopt);
    const auto before = digestTables(db());
    run(dialog, QStringLiteral("1"));
    EXPECT_EQ(dialog->errorText(), QStringLiteral("Couldn't identify the user. Please log in again."));
    EXPECT_EQ(digestTables(db()), before);
}

TEST_F(ProduceDialogTest, EachRefusalIsSaidInBothLanguagesWithEveryTableAsItWas)
{
    // Each item below is given one reason to be refused. Cake has a flag, a unit and a bill, but
    // its only material is priced at 0, so a run would cost nothing.
    const Item cake = stockItem("cake", "كعكة", "Cake", 0, {{"cake-pc", "قطعة", 1, 0}}, true);
    // Ten litres in stock against the one that is needed, so that the zero price and not a
    // shortage is what stops the cake.
    const Item water = stockItem("water", "ماء", "Water", 10, {{"water-l", "لتر", 1, 0}});
    bill(cake, "manual", {{"water", "water-l", 1}});
    // Set up without the closing "true" that the other items here carry: that is the production
    // flag.
    const Item plain = stockItem("plain", "عادي", "Plain", 0, {{"plain-pc", "قطعة", 1, 0}});
    // Flagged and with a sound bill, but its list of units is empty.
    const Item bare = stockItem("bare", "بلا", "Bare", 0, {}, true);
    bill(bare, "manual", {{"flour", "flour-kg", 1}});
    const Item pie = stockItem("pie", "فطيرة", "Pie", 0, {{"pie-pc", "قطعة", 1, 0}}, true);
    // The second line names an item that was not stored, so the message can only give its id.
    bill(pie, "manual", {{"flour", "flour-kg", 1}, {"gone-x", nullptr, 1}});
    const Item tart = stockItem("tart", "تارت", "Tart", 0, {{"tart-pc", "قطعة", 1, 0}}, true);
    struct Case {
        const char* name;
        Item item;
        const char* quantity;
        const char* english;
        const char* arabic;
    };
    // Bread is short at 30 batches: sugar needs 30 × 0.5 × 12 = 180 of 100, while flour needs 60
    // of 100 and goes unmentioned. The user of the fixture gets a refusal here, not the question.
    const Case cases[] = {
        {"short stock", bread, "30", "Not enough Sugar to produce. Available: 100.00, required: 180.00.",
         "كمية سكر غير كافية للإنتاج. المتاح: 100.00، المطلوب: 180.00."},
        {"cost zero", cake, "1",
         "Production cost is zero — check the materials below for missing quantities or unit prices. Inventory was NOT "
         "changed.\n• ماء: qty 1.00 × price 0.00 = 0.00",
         "تكلفة الإنتاج صفر — راجع المواد التالية للتأكد من ضبط الكمية وسعر الشراء. لم يتم تعديل المخزون.\n• ماء: كمية "
         "1.00 × سعر 0.00 = 0.00"},
        {"not flagged", plain, "1", "This item is not a production item. Enable the production flag on it first.",
         "هذا الصنف ليس صنف إنتاج. فعّل علامة الإنتاج عليه أولاً."},
        {"material gone", pie, "1",
         "A material in the recipe was not found (id: gone-x). Re-sync with the server or review the BOM.",
         "أحد المكونات في القائمة غير موجود (المعرّف: gone-x). أعد المزامنة مع الخادم أو راجع قائمة المكونات."},
        {"no bill", tart, "1", "No active bill of materials for this item. Create a BOM before running production.",
         "لا توجد قائمة مكونات نشطة لهذا الصنف. أنشئ قائمة مكونات قبل التشغيل."},
        {"no units", bare, "1", "The produced item has no units defined. Add at least one unit.",
         "لا توجد وحدات قياس للصنف المُنتج. أضف وحدة واحدة على الأقل."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* code : {"en", "ar"}) {
            // Set before the dialog is opened, so that it is built in the language under test.
            app().setLocale(QString::fromLatin1(code));
            auto* dialog = openDialog(c.item);
            const auto before = digestTables(db());
            run(dialog, QString::fromLatin1(c.quantity));
            QString shown = dialog->errorText();
            // Removes the invisible direction marks (U+2068, U+2066 and the closing U+2069) put
            // around inserted values, so the sentences in the table can be written plainly.
            shown.remove(QChar(0x2068)).remove(QChar(0x2069)).remove(QChar(0x2066));
            EXPECT_EQ(shown, QString::fromUtf8(QString::fromLatin1(code) == QLatin1String("en") ? c.english : c.arabic));
            EXPECT_EQ(digestTables(db()), before);
            EXPECT_TRUE(dialog->runButton()->isEnabled());  // open again for a corrected run
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
            EXPECT_EQ(closedWith, QVariant(false));
            // Lets the event loop finish the closing before the next dialog is opened.
            QTest::qWait(30);
        }
    }
    app().setLocale(QStringLiteral("en"));
    (void)water;
}

TEST_F(ProduceDialogTest, WithoutInventoryManageTheRunButtonStaysInSightDisabled)
{
    app().setUser(seller);
    auto* dialog = openDialog(bread);
    EXPECT_TRUE(dialog->runButton()->isVisible());
    EXPECT_FALSE(dialog->runButton()->isEnabled());
    const auto before = digestTables(db());
    // Called directly because a click would not get through a disabled button: the method has to
    // refuse by itself.
    dialog->produce();
    EXPECT_EQ(digestTables(db()), before);
}

// The word over the quantity stays on its field however tall the refusal under it is: no
// spare height lands between the two, in either language.
TEST_F(ProduceDialogTest, TheQuantityWordStaysOnItsFieldWhenARefusalShows)
{
    // With "sellIntoMinus" a quantity of 100 brings up the question with a line each for flour and
    // sugar, a taller text than a one-line refusal.
    app().setUser(addUser(QStringLiteral("Baker"), QStringLiteral("baker"), QStringLiteral("1234"),
                          {QStringLiteral("inventoryManage"), QStringLiteral("sellIntoMinus")}));
    window().resize(1366, 768);
    window().show();
    // Positions and sizes are only worth measuring once the window is really on the display and
    // laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        app().setLocale(QString::fromLatin1(code));
        auto* dialog = openDialog(bread);
        // Three heights of message: none, the field's single fault, and the question about two
        // materials.
        for (const char* typed : {"1", "1,5", "100"}) {
            SCOPED_TRACE(typed);
            // "1" is already in the field and is left alone: running it would succeed and close
            // the dialog that is being measured.
            if (QLatin1String(typed) != QLatin1String("1")) run(dialog, QString::fromLatin1(typed));
            QTest::qWait(150);
            QLabel* word = dialog->quantityLabel();
            // Both positions count from the parent, so this holds while the word and its field
            // share one. QRect::bottom() is the last row inside, so two touching widgets give 1,
            // not 0.
            const int gap = dialog->quantityField()->geometry().top() - word->geometry().bottom();
            EXPECT_LE(gap, 14) << "the word stands " << gap << " px over its field";
            // A label stretched by spare height would close the gap while its text drifted away
            // from the field, so its height is held near its natural one as well.
            EXPECT_LE(word->height(), word->sizeHint().height() + 4);
            // Even with the tallest message the whole dialog has to fit inside the window.
            EXPECT_TRUE(QRect(QPoint(0, 0), window().size()).contains(QRect(dialog->mapTo(&window(), QPoint(0, 0)), dialog->size())));
        }
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QTest::qWait(200);
    }
    app().setLocale(QStringLiteral("en"));
}

}  // namespace
}  // namespace korval::test

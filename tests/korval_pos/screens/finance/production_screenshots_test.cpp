// Pictures at 1366 × 768 in both languages, inside the finance centre: the production
// lines, a line in its editor, the produce dialog refusing a batch the flour cannot
// cover and asking first when its user may go below zero, and the work orders.
#include "production_shop.h"
#include "../screenshot_support.h"
#include "../../widgets/list_table_probe.h"

#include "korval_pos/screens/finance/finance_centre_screen.h"
#include "korval_pos/screens/finance/production_lines_screen.h"
#include "korval_pos/screens/finance/production_screen.h"
#include "korval_pos/widgets/fields/number_field.h"
#include "korval_pos/widgets/list/list_table.h"
#include "korval_pos/widgets/production/produce_dialog.h"
#include "korval_pos/widgets/production/production_line_editor.h"

#include <QPushButton>

namespace korval::test {
namespace {

// One long walk through the finance centre, done once per language. The walk itself stores
// nothing: the editor is closed unsaved and both batches are cancelled, so the Arabic pass meets
// the same stock and the same rows as the English one.
class ProductionScreenshotsTest : public ProductionShop {
protected:
    // Runs once, ahead of the language loop, because the rows have fixed ids.
    void stock()
    {
        const Item cake = stockItem("cake", "كعكة الشوكولاتة", "Chocolate cake", 0, {{"cake-pc", "قطعة", 1, 0}}, true);
        const Item bun = stockItem("bun", "كعك بالسمسم", "Sesame bun", 12, {{"bun-pc", "قطعة", 1, 0.9}}, true);
        bill(bun, "auto", {{"flour", "flour-kg", 0.2}, {"sugar", "sugar-g", 15}});
        // Gives bread a third material whose item isn't in the database, so the pictures are taken
        // with a missing item in the bill.
        db().insert(QStringLiteral("bom_items"), BOMItem{.id = QStringLiteral("gone-line"), .bomId = QStringLiteral("bom-bread"),
                                                         .itemId = QStringLiteral("yeast-01"), .qty = 0.05}
                                                     .toMap());
        // Serial number, status, completed and ordered, all as text; the insert takes ordered
        // before completed, so o[3] is bound ahead of o[2].
        const char* const orders[][4] = {{"WO-0001", "open", "2", "10"},
                                         {"WO-0002", "in_progress", "4", "12"},
                                         {"WO-0003", "completed", "20", "20"},
                                         {"WO-0004", "cancelled", "0", "6"}};
        // Raised once per order in the id and read again in the start date. The values are in a
        // braced list, which C++ evaluates left to right, so WO-0003 gets the id wo-3 and 3
        // December. The date pattern has room for one digit.
        int n = 0;
        for (const auto& o : orders)
            db().execute(QStringLiteral("INSERT INTO work_orders (id, serialNo, itemId, qtyOrdered, qtyCompleted, status,"
                                        " startDate) VALUES (?, ?, 'bread', ?, ?, ?, ?)"),
                         {jText(QStringLiteral("wo-%1").arg(++n)), jText(QString::fromLatin1(o[0])),
                          QString::fromLatin1(o[3]).toDouble(), QString::fromLatin1(o[2]).toDouble(),
                          jText(QString::fromLatin1(o[1])), jText(QStringLiteral("2026-12-0%1T08:00:00").arg(n))});
        (void)cake;
        // The two users differ in one right, sellIntoMinus: without it a batch beyond the stock is
        // refused, with it the user is asked first.
        manager = addUser(QStringLiteral("Manager"), QStringLiteral("manager"), QStringLiteral("1234"),
                          {QStringLiteral("suppliers"), QStringLiteral("inventoryManage")});
        app().setUser(manager);
        baker = addUser(QStringLiteral("Baker"), QStringLiteral("baker"), QStringLiteral("1234"),
                        {QStringLiteral("suppliers"), QStringLiteral("inventoryManage"), QStringLiteral("sellIntoMinus")});
    }
    User manager;
    User baker;
};

TEST_F(ProductionScreenshotsTest, LinesEditorProduceDialogAndWorkOrdersInBothLanguages)
{
    stock();
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        const QString code16 = QString::fromLatin1(code);
        app().setLocale(code16);
        window().resize(kScreen);
        window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
        ASSERT_TRUE(navigator().push(QStringLiteral("/finance")));
        auto* finance = topAs<FinanceScreen>();
        ASSERT_TRUE(finance);
        finance->select(FinanceScreen::ProductionLines);
        auto* lines = qobject_cast<ProductionLinesScreen*>(finance->page(FinanceScreen::ProductionLines));
        ASSERT_TRUE(lines);
        ASSERT_TRUE(QTest::qWaitFor([&] { return lines->loads() > 0; }, 2000));
        QTest::qWait(300);
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("production-lines"), code16));

        // Looked up by id, because cake and bun are in the list too. The index serves the editor
        // and both runs, which holds as nothing is saved in between.
        int breadRow = 0;
        for (std::size_t i = 0; i < lines->rows().size(); ++i)
            if (lines->rows()[i].line.item.id == QStringLiteral("bread")) breadRow = static_cast<int>(i);
        lines->openEditor(breadRow);
        auto* editor = qobject_cast<ProductionLineEditor*>(window().context().modals.topCard());
        ASSERT_TRUE(editor);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->isLoading(); }, 2000));
        QTest::qWait(200);
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("production-line-editor"), code16));
        QTest::mouseClick(editor->closeButton(), Qt::LeftButton);
        QTest::qWait(100);

        ASSERT_TRUE(clickAction(lines->table(), breadRow, QStringLiteral("run")));
        auto* dialog = qobject_cast<ProduceDialog*>(window().context().modals.topCard());
        ASSERT_TRUE(dialog);
        // 60 loaves need 120 kilos of flour with 100 in stock, and 360 grams of sugar with 100.
        retype(dialog->quantityField(), QStringLiteral("60"));
        QTest::mouseClick(dialog->runButton(), Qt::LeftButton);
        ASSERT_FALSE(dialog->errorText().isEmpty());
        QTest::qWait(200);
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("produce-dialog"), code16));
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QTest::qWait(100);

        // A user who may sell into minus is asked first, with what goes below zero.
        app().setUser(baker);
        ASSERT_TRUE(clickAction(lines->table(), breadRow, QStringLiteral("run")));
        dialog = qobject_cast<ProduceDialog*>(window().context().modals.topCard());
        ASSERT_TRUE(dialog);
        // 100 loaves need 200 kilos of flour. The click on run brings up the question, read
        // through the same errorText() as a refusal; cancelling below leaves the stock as it was.
        retype(dialog->quantityField(), QStringLiteral("100"));
        QTest::mouseClick(dialog->runButton(), Qt::LeftButton);
        ASSERT_FALSE(dialog->errorText().isEmpty());
        QTest::qWait(200);
        // The card fits its lines: no blank band between the question and the buttons.
        const int band = dialog->cancelButton()->mapTo(dialog, QPoint(0, 0)).y() -
                         (dialog->quantityField()->mapTo(dialog, QPoint(0, 0)).y() + dialog->quantityField()->height());
        // The band runs from the foot of the quantity field to the top of the cancel button. It
        // holds the error box, and 40 pixels are left for the gaps around it.
        EXPECT_LE(band, dialog->errorBox()->height() + 40) << "a blank band under the question";
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("produce-below-zero"), code16));
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QTest::qWait(100);
        // The next pass starts with the refusal again, so the user without the right is put back.
        app().setUser(manager);

        finance->select(FinanceScreen::Production);
        auto* orders = qobject_cast<ProductionScreen*>(finance->page(FinanceScreen::Production));
        ASSERT_TRUE(orders);
        QTest::mouseClick(orders->chip(QStringLiteral("all")), Qt::LeftButton);
        // Waits for Orders and not merely for the end of Loading, so the picture can't be of the
        // empty or failed page.
        ASSERT_TRUE(QTest::qWaitFor([&] { return orders->shown() == ProductionScreen::Shown::Orders; }, 2000));
        QTest::qWait(200);
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("work-orders"), code16));
        // Leaves the finance centre, so the next pass pushes it again in its own language.
        navigator().pop();
        QTest::qWait(100);
    }
    app().setLocale(QStringLiteral("en"));
}

}  // namespace
}  // namespace korval::test

// The inventory report screen driven as a person drives it: the pickers, the filters,
// the format tiles and Generate, whose preview prints through the print queue.
#include "inventory_screen_shop.h"

#include "korval_pos/l10n/printing_text.h"
#include "korval_pos/widgets/fields/app_dropdown_field.h"

#include <QComboBox>

namespace korval::test {
namespace {

// Drives the inventory report screen with real mouse clicks and reads what it produced from the
// PDF behind the preview. A test opens the screen, fills both day fields through the picker cards,
// presses Generate and looks at the preview, the print queue's calls or the messages shown. The
// picker and the preview are both read as the top modal card, so one has to be closed before the
// next is looked for. Database rows go in before the screen opens; the printers and the shop
// record are changed afterwards, at the point where a test needs them.
class InventoryReportScreenTest : public InventoryScreenShop {};

TEST_F(InventoryReportScreenTest, GenerateWaitsForBothDaysThenPreviewsAndPrintsOnThePrimaryPrinter)
{
    sell(2);  // two teas at 10.00 today
    InventoryReportScreen* screen = openScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->generateButton()->isEnabled());
    EXPECT_TRUE(screen->generateButton()->text().endsWith(QStringLiteral("Select Date Range First")));

    QTest::mouseClick(screen->startDateField(), Qt::LeftButton);
    ASSERT_NE(picker(), nullptr);
    // The calendar ends today and starts 2555 days back, which is 7 × 365, so it falls a leap day
    // or two short of seven calendar years.
    EXPECT_EQ(picker()->calendar()->maximumDate(), QDate::currentDate());
    EXPECT_EQ(picker()->calendar()->minimumDate(), QDate::currentDate().addDays(-2555));
    ASSERT_TRUE(confirmPicker());
    EXPECT_FALSE(screen->generateButton()->isEnabled());  // one day is not a period
    QTest::mouseClick(screen->endDateField(), Qt::LeftButton);
    ASSERT_TRUE(confirmPicker());
    EXPECT_TRUE(screen->generateButton()->isEnabled());
    EXPECT_TRUE(screen->generateButton()->text().endsWith(QStringLiteral("Generate A4 Report")));
    // Changing the format needs no new days: the button stays ready and just its caption follows
    // the tile.
    QTest::mouseClick(screen->rollTile(), Qt::LeftButton);
    EXPECT_TRUE(screen->generateButton()->text().endsWith(QStringLiteral("Generate 80mm Report")));

    QTest::mouseClick(screen->generateButton(), Qt::LeftButton);
    // Read with no wait after the click, so the preview has to be up by the time the click
    // returns.
    ViewInvoice* shown = preview();
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(screen->isGenerating());
    const QString file = shown->file();
    EXPECT_TRUE(QFileInfo(file).fileName().startsWith(QStringLiteral("inventory_report_80mm_")));
    const QString text = PdfProbe::fromFile(file).text();
    EXPECT_TRUE(text.contains(QStringLiteral("Tea"))) << text.toStdString();
    // The sales invoices' totals, tax included: 2 × 11.50, under their own name.
    EXPECT_TRUE(text.contains(QStringLiteral("Sales invoices"))) << text.toStdString();
    EXPECT_TRUE(PdfProbe::reads(text, QStringLiteral("23.00"))) << text.toStdString();
    EXPECT_TRUE(shown->actionButton()->text().endsWith(QStringLiteral("Print")));

    // The printer is put in the cache when the preview is already open, so Print has to look it up
    // when pressed and not when the report was made.
    service().printersCache = {PosPrinter{.id = QStringLiteral("p1"), .name = QStringLiteral("Counter"),
                                          .address = QStringLiteral("queue-counter"), .type = QStringLiteral("80mm"),
                                          .isPrimary = true}};
    QTest::mouseClick(shown->actionButton(), Qt::LeftButton);
    // Printing finishes after the click has returned, hence the wait for the first call.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !printer.calls().isEmpty(); }, 3000));
    // A call reads as file, bar, queue address. The address is expected here, not the printer's
    // name, and the file is the very one the preview shows.
    EXPECT_EQ(printer.calls(), QStringList{file + QStringLiteral("|queue-counter")});
}

TEST_F(InventoryReportScreenTest, PrintWithoutAPrimaryPrinterShowsItsCard)
{
    InventoryReportScreen* screen = openScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(pickToday(screen));
    service().printersCache = {};
    QTest::mouseClick(screen->generateButton(), Qt::LeftButton);
    ASSERT_NE(preview(), nullptr);
    // Drops whatever was gathered while the report was made, so the comparison below sees only
    // what Print says.
    alerts.clear();
    QTest::mouseClick(preview()->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !alerts.isEmpty(); }, 5000));
    // The expected text is built from the same failure card the program uses, so a change of
    // wording does not break the test while a different failure code does.
    EXPECT_EQ(alerts, QStringList{QStringLiteral("error: ") +
                                  printFailureCard({.code = PrintFailure::Code::NoPrimaryPrinter}).message});
    EXPECT_TRUE(printer.calls().isEmpty());
}

TEST_F(InventoryReportScreenTest, TheTimesTypedOnTheClocksBoundThePeriodToTheWholeEndMinute)
{
    InventoryReportScreen* screen = openScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(pickToday(screen));
    // Days picked without touching the clocks cover the whole day, 00:00 to 23:59.
    EXPECT_TRUE(screen->startTimeField()->text().endsWith(QStringLiteral("00:00")));
    EXPECT_TRUE(screen->endTimeField()->text().endsWith(QStringLiteral("23:59")));
    struct Typed {
        QPushButton* field;
        const char* keys;  // hours then minutes
    };
    // Four digits serve as two entries: "0705" gives 07 for the hours and, from the third
    // character, 05 for the minutes.
    for (const Typed& t : {Typed{screen->startTimeField(), "0705"}, Typed{screen->endTimeField(), "1830"}}) {
        QTest::mouseClick(t.field, Qt::LeftButton);
        ASSERT_NE(picker(), nullptr);
        QTimeEdit* clock = picker()->clock();
        ASSERT_NE(clock, nullptr);
        clock->setFocus();
        // With the section selected, the digits typed replace its value; the minutes are selected
        // explicitly too, so the test does not lean on the clock moving on by itself.
        clock->setSelectedSection(QDateTimeEdit::HourSection);
        QTest::keyClicks(clock, QString::fromLatin1(t.keys, 2));
        clock->setSelectedSection(QDateTimeEdit::MinuteSection);
        QTest::keyClicks(clock, QString::fromLatin1(t.keys + 2, 2));
        ASSERT_TRUE(confirmPicker());
    }
    EXPECT_TRUE(screen->startTimeField()->text().endsWith(QStringLiteral("07:05")));
    EXPECT_TRUE(screen->endTimeField()->text().endsWith(QStringLiteral("18:30")));
    const QDate today = QDate::currentDate();
    const auto period = screen->period();
    ASSERT_TRUE(period);
    EXPECT_EQ(period->first, *DateTime::local(today.year(), today.month(), today.day(), 7, 5));
    // 18:30 takes in 18:30:59.999: the period runs up to 18:31, not including it.
    EXPECT_EQ(period->second, *DateTime::local(today.year(), today.month(), today.day(), 18, 31));
}

TEST_F(InventoryReportScreenTest, ACategoryNarrowsTheItemsAndAnItemTheReport)
{
    // Tea and milk share a category and salt has none, so salt shows whether the category narrows
    // and tea whether the item does. Each item's unit column names a row of item_units, which is
    // why every new item brings its own unit.
    db().executeScript(QStringLiteral(
        "INSERT INTO categories (id, name, nameEn) VALUES ('drinks', 'مشروبات', 'Drinks');"
        "UPDATE items SET category = 'drinks', categoryName = 'مشروبات' WHERE id = 'tea';"
        "INSERT INTO items (id, name, nameEn, unit, qty, category, categoryName) VALUES ('milk', 'حليب', 'Milk', 'milk-l', 4, 'drinks', 'مشروبات');"
        "INSERT INTO item_units (id, item, name, qty) VALUES ('milk-l', 'milk', 'Litre', 1);"
        "INSERT INTO items (id, name, nameEn, unit, qty) VALUES ('salt', 'ملح', 'Salt', 'salt-kg', 3);"
        "INSERT INTO item_units (id, item, name, qty) VALUES ('salt-kg', 'salt', 'Kilo', 1);"));
    InventoryReportScreen* screen = openScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(pickToday(screen));
    EXPECT_FALSE(screen->itemField()->isVisible());

    QComboBox* categories = screen->categoryField()->combo();
    const int drinks = categories->findText(QStringLiteral("مشروبات"));
    // findText gives -1 for a missing entry and entry 0 stands for all categories, so only an
    // index above 0 is a real category.
    ASSERT_GT(drinks, 0);
    categories->setCurrentIndex(drinks);
    // Qt emits activated for a choice made by the user and not for setCurrentIndex, so the test
    // emits it itself; without it the screen would not hear of the choice.
    emit categories->activated(drinks);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->itemField()->isVisible(); }, 2000));
    ASSERT_EQ(screen->categoryItems().size(), 2u);  // tea and milk, not salt
    QComboBox* items = screen->itemField()->combo();
    const int milk = items->findText(QStringLiteral("حليب"));
    ASSERT_GT(milk, 0);
    items->setCurrentIndex(milk);
    emit items->activated(milk);

    QTest::mouseClick(screen->generateButton(), Qt::LeftButton);
    ASSERT_NE(preview(), nullptr);
    const QString text = PdfProbe::fromFile(preview()->file()).text();
    // The lists were searched by the Arabic names, while the report is expected to carry the
    // English ones.
    EXPECT_TRUE(text.contains(QStringLiteral("Milk"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Tea")));
    EXPECT_FALSE(text.contains(QStringLiteral("Salt")));
    EXPECT_TRUE(text.contains(QStringLiteral("Drinks")));  // the category named in the header
    QTest::mouseClick(preview()->cancelButton(), Qt::LeftButton);
    // The first preview must be gone before the next Generate, or the check for the second one
    // could be met by the first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview() == nullptr; }, 3000));

    // All categories again: the item field goes, the report covers every item.
    categories->setCurrentIndex(0);
    emit categories->activated(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->itemField()->isVisible(); }, 2000));
    QTest::mouseClick(screen->generateButton(), Qt::LeftButton);
    ASSERT_NE(preview(), nullptr);
    const QString all = PdfProbe::fromFile(preview()->file()).text();
    for (const char* name : {"Tea", "Milk", "Salt"}) EXPECT_TRUE(all.contains(QString::fromLatin1(name))) << name;
}

TEST_F(InventoryReportScreenTest, AFailureShowsTheFixedTextAndLeavesTheButtonUsable)
{
    InventoryReportScreen* screen = openScreen("ar");
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(pickToday(screen));
    // Taken away only after both days are picked, so Generate is enabled and the failure comes
    // from making the report itself.
    app().setDevice(std::nullopt);  // no shop record
    QTest::mouseClick(screen->generateButton(), Qt::LeftButton);
    EXPECT_EQ(preview(), nullptr);
    // The message is looked for under the screen's own host and not in the shop's window, and
    // exactly one is expected.
    EXPECT_EQ(floatingOnScreen(FloatingMessage::Kind::Error), QStringList{QStringLiteral("خطأ في إنشاء البيانات")});
    // The days stay chosen and the busy state is cleared, so the user can press Generate again at
    // once.
    EXPECT_TRUE(screen->generateButton()->isEnabled());
    EXPECT_FALSE(screen->isGenerating());
}

}  // namespace
}  // namespace korval::test

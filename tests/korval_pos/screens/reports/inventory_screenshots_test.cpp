// Pictures of the inventory report screen and of its previews, A4 and 80 mm, in both
// languages at 1366 × 768, for a person to look at (see screenshot_support.h).
#include "inventory_screen_shop.h"

namespace korval::test {
namespace {

// Seeds a varied stock, makes two sales and saves pictures of the report screen and its previews,
// once per language. Each pass opens a fresh screen, picks today for both days, saves the screen,
// then generates each format in turn and saves the window with the preview on it. The English pass
// also saves the PDF's pages. Screen and preview live in two separate top-level windows, so each
// is raised when its turn comes.
class InventoryScreenshotsTest : public InventoryScreenShop {};

TEST_F(InventoryScreenshotsTest, TheScreenAndItsPreviewsInBothLanguages)
{
    // Rice is stocked at 0, so the pictures include an item that has run out.
    db().executeScript(QStringLiteral(
        "INSERT INTO categories (id, name, nameEn) VALUES ('drinks', 'مشروبات', 'Drinks');"
        "INSERT INTO categories (id, name, nameEn) VALUES ('grains', 'حبوب', 'Grains');"
        "UPDATE items SET category = 'drinks', categoryName = 'مشروبات', qty = 60 WHERE id = 'tea';"
        "INSERT INTO items (id, name, nameEn, unit, qty, price, category, categoryName)"
        "  VALUES ('milk', 'حليب', 'Milk', 'milk-l', 14, 4.5, 'drinks', 'مشروبات');"
        "INSERT INTO item_units (id, item, name, nameEn, qty) VALUES ('milk-l', 'milk', 'لتر', 'Litre', 1);"
        "INSERT INTO items (id, name, nameEn, unit, qty, price, category, categoryName)"
        "  VALUES ('rice', 'أرز بسمتي', 'Basmati Rice', 'rice-kg', 0, 6, 'grains', 'حبوب');"
        "INSERT INTO item_units (id, item, name, nameEn, qty) VALUES ('rice-kg', 'rice', 'كيلو', 'Kilo', 1);"));
    // Sixteen more goods: the A4 items table runs to a second table.
    for (int i = 1; i <= 16; ++i)
        db().execute(QStringLiteral("INSERT INTO items (id, name, nameEn, unit, qty, price, category, categoryName) "
                                    "VALUES (?, ?, ?, ?, ?, 2.25, 'grains', 'حبوب')"),
                     {ss(QStringLiteral("g%1").arg(i)), ss(QStringLiteral("بقول %1").arg(i)), ss(QStringLiteral("Pulses %1").arg(i)),
                      ss(QStringLiteral("g%1-kg").arg(i)), Json(i * 3)});
    // Sold after the stock is set: the update above writes tea's quantity outright and would
    // override what the sales left.
    sell(12);
    sell(3, "E-Payment");

    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        InventoryReportScreen* screen = openScreen(code);
        ASSERT_NE(screen, nullptr);
        // The screen is built anew for each language, so the days have to be picked again.
        ASSERT_TRUE(pickToday(screen));
        QTest::qWait(200);
        EXPECT_TRUE(saveScreenshot(*m_host, QStringLiteral("inventory-report"), QString::fromLatin1(code)));

        // The previews open over the shop's window, not over the host, so that window gets the
        // picture size too.
        window().resize(kScreen);
        for (const char* format : {"A4", "80mm"}) {
            QTest::mouseClick(QLatin1String(format) == QLatin1String("A4") ? screen->a4Tile() : screen->rollTile(),
                              Qt::LeftButton);
            QTest::mouseClick(screen->generateButton(), Qt::LeftButton);
            ASSERT_NE(preview(), nullptr);
            window().raise();
            window().activateWindow();
            // Waits out the preview's opening time and a little more, so the picture does not
            // catch it half open.
            QTest::qWait(ViewInvoice::kOpeningMs + 400);
            EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("inventory-report-preview-%1").arg(QString::fromLatin1(format).toLower()),
                                       QString::fromLatin1(code)));
            // The document's pages themselves (the same in both languages).
            if (QLatin1String(code) == QLatin1String("en")) {
                const PdfProbe pdf = PdfProbe::fromFile(preview()->file());
                // Pages count from 0 in the probe and from 1 in the names: the first A4 page
                // becomes inventory-report-a4-page-1.png.
                for (int p = 0; p < pdf.pages(); ++p)
                    EXPECT_TRUE(pdf.render(p, 1.5).save(QStringLiteral("%1/inventory-report-%2-page-%3.png")
                                                            .arg(screenshotDir(), QString::fromLatin1(format).toLower())
                                                            .arg(p + 1)));
            }
            QTest::mouseClick(preview()->cancelButton(), Qt::LeftButton);
            // The old preview has to be gone before the next format is generated, or preview()
            // could return it again.
            ASSERT_TRUE(QTest::qWaitFor([&] { return preview() == nullptr; }, 3000));
            m_host->raise();
        }
    }
}

}  // namespace
}  // namespace korval::test

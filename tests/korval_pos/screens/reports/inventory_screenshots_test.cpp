// Pictures of the inventory report screen and of its previews, A4 and 80 mm, in both
// languages at 1366 × 768, for a person to look at (see screenshot_support.h).
#include "inventory_screen_shop.h"

namespace korval::test {
namespace {

class InventoryScreenshotsTest : public InventoryScreenShop {};

TEST_F(InventoryScreenshotsTest, TheScreenAndItsPreviewsInBothLanguages)
{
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
    sell(12);
    sell(3, "E-Payment");

    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        InventoryReportScreen* screen = openScreen(code);
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(pickToday(screen));
        QTest::qWait(200);
        EXPECT_TRUE(saveScreenshot(*m_host, QStringLiteral("inventory-report"), QString::fromLatin1(code)));

        window().resize(kScreen);
        for (const char* format : {"A4", "80mm"}) {
            QTest::mouseClick(QLatin1String(format) == QLatin1String("A4") ? screen->a4Tile() : screen->rollTile(),
                              Qt::LeftButton);
            QTest::mouseClick(screen->generateButton(), Qt::LeftButton);
            ASSERT_NE(preview(), nullptr);
            window().raise();
            window().activateWindow();
            QTest::qWait(ViewInvoice::kOpeningMs + 400);
            EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("inventory-report-preview-%1").arg(QString::fromLatin1(format).toLower()),
                                       QString::fromLatin1(code)));
            QTest::mouseClick(preview()->cancelButton(), Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor([&] { return preview() == nullptr; }, 3000));
            m_host->raise();
        }
    }
}

}  // namespace
}  // namespace korval::test

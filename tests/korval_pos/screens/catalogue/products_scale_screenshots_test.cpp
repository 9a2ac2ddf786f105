// Pictures of the scale products screen (with a code that breaks the rules shown red)
// and the add scale item dialog, in both languages at 1366 × 768, for a person to look at.
#include "../screenshot_support.h"
#include "../shell_fixture.h"
#include "korval_pos/services/catalogue_seed.h"

#include "korval_pos/screens/catalogue/products_scale_screen.h"
#include "korval_pos/widgets/scales/add_scale_item_dialog.h"
#include "korval_pos/widgets/shell/modal_host.h"

#include <QCheckBox>

namespace korval::test {
namespace {

// The one test fills a shop once, then opens the screen and the dialog in each language and saves
// a picture of both. The database is shared by the two passes, so neither may change it: the
// dialog is closed without storing anything. Failures come only from a screen that does not load
// or a picture that cannot be saved, as the look itself is not compared.
class ProductsScaleScreenshots : public ShellFixture {
protected:
    void shoot(const QString& name, const QString& code)
    {
        QTest::qWait(700);  // the entrance has played
        // A picture that cannot be saved is reported without stopping the ones after it.
        EXPECT_TRUE(saveScreenshot(window(), name, code)) << ss(name);
    }
    // Leaving out the code makes a unit that is not sold by scale, and so gives no row on the
    // screen.
    static ItemUnit weighed(const char* ar, const char* en, const char* serial, double price, std::optional<QString> code,
                            std::optional<QString> scaleUnit = std::nullopt)
    {
        return ItemUnit{.name = QString::fromUtf8(ar), .nameEn = QString::fromUtf8(en), .serialNo = QString::fromLatin1(serial),
                        .price = price, .isScaleItem = code.has_value(), .pluCode = std::move(code),
                        .scaleUnit = std::move(scaleUnit)};
    }
};

TEST_F(ProductsScaleScreenshots, ScreenAndAddDialogInBothLanguages)
{
    openServiceWithDevice();
    seedItem(db(), Item{.name = QStringLiteral("جبن أبيض"), .nameEn = QStringLiteral("White cheese"),
                        .units = {weighed("كيلو", "Kilo", "6281000000101", 42.5, QStringLiteral("00001"), QStringLiteral("kg")),
                                  weighed("نصف كيلو", "Half kilo", "6281000000102", 22, QStringLiteral("00002"), QStringLiteral("kg"))}});
    seedItem(db(), Item{.name = QStringLiteral("زيتون أسود"), .nameEn = QStringLiteral("Black olives"),
                        .units = {weighed("غرام", "Gram", "6281000000201", 0.09, QStringLiteral("00003"), QStringLiteral("g"))}});
    // The letter in 12A makes this the code that breaks the rules; this unit also has no scale
    // unit stored.
    seedItem(db(), Item{.name = QStringLiteral("لحم غنم"), .nameEn = QStringLiteral("Lamb"),
                        .units = {weighed("كيلو", "Kilo", "6281000000301", 65, QStringLiteral("12A"))}});
    // None of these units has a code, so the item adds nothing to the list and serves as the one
    // offered in the dialog. The last unit has no barcode.
    const Item dates = seedItem(db(), Item{.name = QStringLiteral("تمر سكري"), .nameEn = QStringLiteral("Sukkari dates"),
                                           .units = {weighed("كيلو", "Kilo", "6281000000401", 38, std::nullopt),
                                                     weighed("علبة", "Box", "6281000000402", 120, std::nullopt),
                                                     weighed("حبة", "Piece", "", 1.5, std::nullopt)}});
    const User manager{.id = QStringLiteral("u-m"), .name = QStringLiteral("Mona"), .roles = {QStringLiteral("inventoryManage")}};

    for (const char* language : {"en", "ar"}) {
        const QString code = QString::fromLatin1(language);
        // Set before the window opens, so the whole window is built in that language.
        settings().setString(QStringLiteral("locale"), code);
        openWindow(QStringLiteral("/device-mode"));
        window().resize(kScreen);
        app().setUser(manager);
        ASSERT_TRUE(navigator().push(QStringLiteral("/products-scale")));
        auto* screen = topAs<ProductsScaleScreen>();
        ASSERT_TRUE(screen);
        // Two rows from the cheese, one from the olives and one from the lamb make four.
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen->rows().size() == 4; }, 2000));
        shoot(QStringLiteral("scale-products"), code);

        // The callback ignores the units chosen, so the second language finds the same four rows.
        AddScaleItemDialog* dialog = AddScaleItemDialog::ask(window().context().modals, dates, [](auto) {});
        // The second unit is ticked before the first, so the picture shows a choice made out of
        // list order.
        QTest::mouseClick(dialog->tick(1), Qt::LeftButton);
        QTest::mouseClick(dialog->tick(0), Qt::LeftButton);
        shoot(QStringLiteral("add-scale-item"), code);
        // The dialog is given time to leave before the next pass opens a new window.
        dialog->done();
        (void)QTest::qWaitFor([&] { return !window().context().modals.isOpen(); }, 1500);
    }
}

}  // namespace
}  // namespace korval::test

// Pictures of the shop and invoice header page and the barcode label dialog in both
// languages at 1366 × 768, for a person to look at.
#include "../screenshot_support.h"
#include "../shell_fixture.h"

#include "korval_pos/screens/settings/invoice_settings_page.h"
#include "korval_pos/screens/settings/settings_screen.h"
#include "korval_pos/services/printing/print_service.h"
#include "korval_pos/widgets/catalogue/barcode_print_dialog.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_pos/widgets/users/user_roles.h"

#include <QImage>
#include <QTemporaryDir>

namespace korval::test {
namespace {

// Takes one window per language through the invoice settings page and the barcode label dialog and
// saves a picture of each. The logo, the printing service and the two units are made once; each
// pass then sets the locale, opens a window, signs in its own user and drops the window again. The
// checks cover only that the pages open, the printer list loads and the pictures are saved.
class ShopScreenshotsTest : public ShellFixture {};

TEST_F(ShopScreenshotsTest, ShopSettingsAndBarcodeLabels)
{
    openServiceWithDevice();
    QTemporaryDir pictures;
    QImage logo(240, 120, QImage::Format_RGB32);
    logo.fill(QColor(0x00, 0x6A, 0x63));
    const QString logoFile = pictures.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(logo.save(logoFile));
    // Takes the place of the file dialog, so pickLogo() gets its path without anybody choosing.
    InvoiceSettingsPage::setFileChooser([&](QWidget*) { return logoFile; });
    // Answers with an empty PrintRun and starts nothing, so no label leaves the test.
    class NoPrinter final : public PrinterProgram {
        PrintRun print(const QString&, const QString&) override { return {}; }
    } program;
    PrintService printing(program);
    printing.systemPrinters().setReader(SystemPrinters::fixed({{QStringLiteral("Labels (Zebra GK420)"), QStringLiteral("Zebra_GK420")}}));
    ItemUnit unit;
    unit.id = QStringLiteral("u1");
    unit.name = QStringLiteral("علبة 1 لتر");
    unit.nameEn = QStringLiteral("1 l bottle");
    // Digits only here, letters and a dash for the carton, so the dialog gets both kinds of code.
    unit.serialNo = QStringLiteral("4006381333931");
    unit.price = 12.5;
    ItemUnit carton = unit;
    carton.id = QStringLiteral("u2");
    carton.name = QStringLiteral("كرتون");
    carton.nameEn = QStringLiteral("Carton");
    carton.serialNo = QStringLiteral("ABC-123");
    carton.price = 140;

    for (const char* code : {"en", "ar"}) {
        // Must come before openWindow(), which initialises a new app state from this store.
        settings().setString(QStringLiteral("locale"), QString::fromLatin1(code));
        openWindow(QStringLiteral("/login"));
        // openWindow() has just sized the window to 1280 × 900.
        window().resize(kScreen);
        // Both passes write to the same database, so the username carries the language: amalen,
        // then amalar.
        app().setUser(addUser(QStringLiteral("Amal Hassan"), QStringLiteral("amal%1").arg(QString::fromLatin1(code)),
                              QStringLiteral("pw"), roles::allRoles()));
        ASSERT_TRUE(navigator().push(QStringLiteral("/settings")));
        auto* screen = topAs<SettingsScreen>();
        ASSERT_TRUE(screen && screen->selectPage(1));
        auto* page = qobject_cast<InvoiceSettingsPage*>(screen->currentPage());
        ASSERT_TRUE(page);
        page->pickLogo();
        // Waits out the page's fade, with 300 ms to spare, so the picture is not taken halfway
        // through it.
        QTest::qWait(InvoiceSettingsPage::kFadeMs + 300);
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("shop-settings"), QString::fromLatin1(code)));

        auto* dialog = new BarcodePrintDialog(app(), window().modals(), printing, {unit, carton},
                                              QStringLiteral("Olive Oil / زيت زيتون"));
        window().modals().open(dialog);
        // The printer has to be in the list before it can be selected by name.
        ASSERT_TRUE(QTest::qWaitFor([&] { return printing.systemPrinters().isLoaded(); }, 5000));
        dialog->selectPrinter(QStringLiteral("Zebra_GK420"));
        dialog->setCountText(QStringLiteral("3"));
        QTest::qWait(700);
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("barcode-labels"), QString::fromLatin1(code)));
        // The window must go while printing, a local of this test, is still alive; TearDown would
        // drop it too late.
        m_window.reset();
    }
    // The chooser is set on the class and would outlast the test, holding a reference to the dead
    // logoFile.
    InvoiceSettingsPage::setFileChooser({});
}

}  // namespace
}  // namespace korval::test

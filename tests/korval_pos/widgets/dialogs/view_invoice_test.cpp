#include "../../screens/screenshot_support.h"
#include "../../screens/shell_fixture.h"

#include "korval_pos/l10n/shell_texts.h"
#include "korval_pos/services/alert_stack.h"
#include "korval_pos/services/printing/document_printer.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_pos/widgets/dialogs/view_invoice.h"
#include "korval_shared/documents/invoice_80.h"
#include "korval_shared/documents/pdf_kit/pdf_kit.h"

#include "pdf_probe.h"

#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPdfWriter>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>

namespace korval::test {
namespace {

// Stands in for the printing program: records what it was handed.
class RecordingProgram final : public PrinterProgram {
public:
    std::vector<std::pair<QString, QString>> calls;  // PDF path, printer address
    PrintRun print(const QString& path, const QString& address) override
    {
        calls.emplace_back(path, address);
        return PrintRun{};
    }
};

// Makes a small receipt and returns the path of its PDF. The total of 23 is given, not worked out
// from the line's 2 at 10, and the tests do not look at the amounts.
QString receiptPdf()
{
    Device shop;
    shop.shopName = QStringLiteral("Korval Cafe");
    Sell sale;
    sale.invoiceNo = QStringLiteral("000000042");
    sale.type = QStringLiteral("Cash");
    SellItem line;
    line.name = QStringLiteral("Espresso");
    line.qty = 2;
    line.price = 10;
    sale.items = {line};
    sale.total = 23;
    return Invoice80::createSell(QString(), shop, pdf::bundledFont(pdf::BundledFont::Regular), std::nullopt, sale);
}

// A plain A4 file of three pages.
QString threePagePdf(const QString& path)
{
    QPdfWriter writer(path);
    // Set before the painter begins, so that the first page has this size too.
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    for (int page = 1; page <= 3; ++page) {
        // The writer starts with a page of its own. A new one is asked for only before pages 2 and
        // 3, or the file would have four.
        if (page > 1) writer.newPage();
        painter.drawText(200, 400, QStringLiteral("Page %1").arg(page));
    }
    // Ending the painter completes the PDF, which the caller reads as soon as it has the path.
    painter.end();
    return path;
}

class ViewInvoiceTest : public ShellFixture {
protected:
    // Opens a window only when the test has none, so a test that has already opened one in its own
    // language keeps it.
    ViewInvoice* preview(const QString& file, std::function<void()> action = {})
    {
        if (!m_window) openWindow(QStringLiteral("/login"));
        auto* dialog = new ViewInvoice(file, std::move(action));
        window().modals().open(dialog);
        return dialog;
    }
    // Looks the messages up afresh on each call and returns a copy of the list, so a caller may
    // delete messages while going through it.
    std::vector<FloatingMessage*> messages() const
    {
        const auto found = m_window->findChildren<FloatingMessage*>();
        return {found.begin(), found.end()};
    }
};

// The expected page count comes from a separate reading of the same file by PdfProbe, so it holds
// for the receipt, whatever its length.
TEST_F(ViewInvoiceTest, ShowsEveryPageOfTheFile)
{
    struct Case {
        const char* name;
        QString path;
    };
    for (const Case& c : {Case{"receipt", receiptPdf()}, Case{"three pages", threePagePdf(m_dir.filePath(QStringLiteral("three.pdf")))}}) {
        const PdfProbe probe = PdfProbe::fromFile(c.path);
        ASSERT_TRUE(probe.ok()) << c.name;
        ViewInvoice* dialog = preview(c.path);
        EXPECT_EQ(dialog->document()->status(), QPdfDocument::Status::Ready) << c.name;
        EXPECT_EQ(dialog->document()->pageCount(), probe.pages()) << c.name;
        EXPECT_EQ(dialog->pdfView()->document(), dialog->document());
        EXPECT_EQ(dialog->pdfView()->pageMode(), QPdfView::PageMode::MultiPage);
        // The viewer draws the document: something other than the background shows.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // Compares every third pixel across and down with the one at (1, 1). Any
                // difference means that something has been drawn on the background.
                const QImage shot = dialog->pdfView()->viewport()->grab().toImage();
                const QRgb corner = shot.pixel(1, 1);
                for (int y = 0; y < shot.height(); y += 3)
                    for (int x = 0; x < shot.width(); x += 3)
                        if (shot.pixel(x, y) != corner) return true;
                // Nothing drawn yet: the wait takes another picture, for up to three seconds.
                return false;
            },
            3000))
            << c.name;
        // Pictures are written only when the variable names a folder. The wait outlasts the
        // opening animation, and "three pages" is saved as preview-three-pages.png.
        if (!qEnvironmentVariable("KORVAL_SCREENSHOT_DIR").isEmpty()) {
            QTest::qWait(ViewInvoice::kOpeningMs + 100);
            window().grab().save(qEnvironmentVariable("KORVAL_SCREENSHOT_DIR") + QStringLiteral("/preview-") +
                                 QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('-')) +
                                 QStringLiteral(".png"));
        }
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        // The host must be empty at once, since the next file opens in the same window.
        EXPECT_FALSE(window().modals().isOpen()) << c.name;
    }
}

// The preview's header strip speaks the interface's language, Arabic included.
TEST_F(ViewInvoiceTest, TheHeaderStripSpeaksTheInterfacesLanguage)
{
    const QString file = receiptPdf();
    for (const auto& [code, title, hint, print] : {std::tuple{"en", "PDF Preview", "Double tap to zoom", "🖶  Print"},
                                                  std::tuple{"ar", "معاينة PDF", "انقر مرتين للتكبير", "🖶  طباعة"}}) {
        SCOPED_TRACE(code);
        // Written before the window opens, so the window and the preview start in this language.
        settings().setString(QStringLiteral("locale"), QString::fromLatin1(code));
        openWindow(QStringLiteral("/login"));
        window().resize(kScreen);
        ViewInvoice* dialog = preview(file);
        QStringList texts;
        // The title and hint are looked for among all the labels, so the test does not depend on
        // their order in the strip.
        for (const QLabel* label : dialog->findChildren<QLabel*>()) texts << label->text();
        EXPECT_TRUE(texts.contains(QString::fromUtf8(title))) << texts.join(u'|').toStdString();
        EXPECT_TRUE(texts.contains(QString::fromUtf8(hint)));
        EXPECT_EQ(dialog->actionButton()->text(), QString::fromUtf8(print));
        QTest::qWait(ViewInvoice::kOpeningMs + 300);
        EXPECT_TRUE(saveScreenshot(window(), QStringLiteral("pdf-preview"), QString::fromLatin1(code)));
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        // Dropped so that the next language starts with a new window.
        m_window.reset();
    }
}

// The action's word is asked again when the language changes with the preview open,
// the caller's own word as well as the default "Print".
TEST_F(ViewInvoiceTest, TheActionsWordFollowsALanguageSwitch)
{
    const QString file = receiptPdf();
    struct Case {
        const char* name;
        // Empty in the first case, which leaves the button with its default word.
        ViewInvoice::Label label;
        // A function and not a text, because it has to be worked out after the switch, when the
        // words are Arabic.
        std::function<QString()> expected;
    };
    const std::vector<Case> cases = {
        {"print", {}, [] { return CommonTexts::of().print(); }},
        {"end shift", [] { return ShellTexts::of().endShift(); }, [] { return ShellTexts::of().endShift(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The round before ended in Arabic, so English is set again before the new window opens.
        settings().setString(QStringLiteral("locale"), QStringLiteral("en"));
        openWindow(QStringLiteral("/login"));
        auto* dialog = new ViewInvoice(file, {}, c.label);
        window().modals().open(dialog);
        const QString english = dialog->actionButton()->text();
        app().setLocale(QStringLiteral("ar"));
        EXPECT_EQ(dialog->actionButton()->text(), QStringLiteral("🖶  ") + c.expected());
        // Guards against a button that kept its English word while the expected word had failed to
        // change as well.
        EXPECT_NE(dialog->actionButton()->text(), english);
        m_window.reset();
    }
}

TEST_F(ViewInvoiceTest, PrintHandsTheFileToThePrintingProgramAndCloses)
{
    const QString file = receiptPdf();
    // Declared before the printer that uses it, so it is destroyed after it.
    RecordingProgram program;
    DocumentPrinter printer(program);
    PosPrinter main;
    main.name = QStringLiteral("Main");
    main.address = QStringLiteral("192.168.1.50");
    main.isPrimary = true;
    // The action holds the local printer, file and address by reference and may run after the
    // click returns, so the test has to wait for it before these go out of scope.
    ViewInvoice* dialog = preview(file, [&] { printer.printFile(file, {main}); });
    EXPECT_EQ(dialog->actionButton()->text(), QStringLiteral("🖶  Print"));
    QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
    EXPECT_FALSE(window().modals().isOpen());  // closed without waiting for the action
    ASSERT_TRUE(QTest::qWaitFor([&] { return !program.calls.empty(); }, 2000));
    // One click and one printer give exactly one call.
    ASSERT_EQ(program.calls.size(), 1u);
    EXPECT_EQ(program.calls[0].first, file);
    EXPECT_EQ(program.calls[0].second, QStringLiteral("192.168.1.50"));
}

TEST_F(ViewInvoiceTest, SaveWritesTheCopyOrSaysWhyNot)
{
    const QString file = receiptPdf();
    QFile source(file);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    // Read before any saving, to compare with the copy byte for byte.
    const QByteArray bytes = source.readAll();
    source.close();

    ViewInvoice* dialog = preview(file);
    QStringList suggested;
    // The chooser returns whatever this holds at the moment of the click: empty means cancelled, a
    // path means chosen. Assigning to it sets up the next click.
    std::optional<QString> answer;
    dialog->setSavePathChooser([&](QWidget*, const QString& name) {
        suggested << name;
        return answer;
    });

    // Cancelled: nothing written, nothing said, still open.
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(window().modals().topCard(), dialog);

    // A path without ".pdf" is used as it is.
    answer = m_dir.filePath(QStringLiteral("copy-of-receipt"));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    QFile copy(*answer);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), bytes);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0]->kind(), FloatingMessage::Kind::Success);
    EXPECT_TRUE(messages()[0]->text().endsWith(QStringLiteral("Saved successfully")));
    EXPECT_EQ(window().modals().topCard(), dialog);  // stays open to print or close
    ASSERT_EQ(suggested.size(), 2);
    // The chooser was asked on the cancelled click as well, hence two names, each suggested with
    // its ".pdf" ending.
    for (const QString& name : suggested) EXPECT_TRUE(QRegularExpression("^invoice_\\d{13}\\.pdf$").match(name).hasMatch());

    // A folder that does not exist, then a shown file that is gone: an error, never a success.
    for (const QString& target : {m_dir.filePath(QStringLiteral("no/such/folder/x.pdf")), m_dir.filePath(QStringLiteral("second.pdf"))}) {
        // The shown file is removed only in the second round, so each round has one cause of
        // failure: first the missing folder, then the missing source.
        if (target.endsWith(QLatin1String("second.pdf"))) QFile::remove(file);
        // Clears the messages of earlier clicks, so the single one counted below belongs to this
        // click.
        for (auto* m : messages()) delete m;
        answer = target;
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        ASSERT_EQ(messages().size(), 1u) << qPrintable(target);
        EXPECT_EQ(messages()[0]->kind(), FloatingMessage::Kind::Error);
        EXPECT_TRUE(messages()[0]->text().startsWith(QStringLiteral("Error: "))) << qPrintable(messages()[0]->text());
        // "Error: " is seven characters long, so a longer text carries a reason after it.
        EXPECT_GT(messages()[0]->text().size(), 7);
        EXPECT_FALSE(QFile::exists(target));
    }
    // Failed saves leave the preview open, as the cancelled and the successful ones did.
    EXPECT_EQ(window().modals().topCard(), dialog);
}

}  // namespace
}  // namespace korval::test

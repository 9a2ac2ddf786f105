// The barcode label dialog over a real shop record and the print queue, with a printing
// program that keeps what it was handed: what reaches the printer, what is remembered,
// what is refused.
#include "../../screens/screen_pixels.h"
#include "../../screens/shell_fixture.h"

#include "korval_pos/services/printing/print_service.h"
#include "korval_pos/widgets/catalogue/barcode_print_dialog.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/fields/app_dropdown_field.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_shared/utils/app_paths.h"

#include "pdf_probe.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QSpontaneKeyEvent>
#include <QWheelEvent>
#include <QTemporaryDir>

namespace korval::test {
namespace {

// Keeps each file it is handed, as it was when handed over.
class LabelPrinterProgram final : public PrinterProgram {
public:
    // The content is read during the call because a later job can write to the same path. Until
    // answer() is called the result is a default PrintRun, which the dialog takes as success.
    PrintRun print(const QString& pdfPath, const QString& printerAddress) override
    {
        QMutexLocker lock(&m_mutex);
        QFile file(pdfPath);
        file.open(QIODevice::ReadOnly);
        m_runs.push_back({pdfPath, printerAddress, file.readAll()});
        return m_answer;
    }
    struct Run {
        QString path;
        QString address;
        QByteArray pdf;
    };
    // Returns a copy made under the lock, so a test can go through the runs while a print job adds
    // another.
    std::vector<Run> runs()
    {
        QMutexLocker lock(&m_mutex);
        return m_runs;
    }
    // Has to be set before the print button is clicked, as the job picks the answer up when it
    // runs.
    void answer(const PrintRun& run)
    {
        QMutexLocker lock(&m_mutex);
        m_answer = run;
    }

private:
    // Guards both the runs and the answer, which the test and the print job may touch at the same
    // time.
    QMutex m_mutex;
    std::vector<Run> m_runs;
    PrintRun m_answer;
};

// What zbarimg reads off the page at 203 dots to the inch in black and white, with its
// symbology ("EAN-13:4006381333931").
QString scanned(const QByteArray& pdf)
{
    // The page and its picture live in a directory that is removed when the function returns.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("labels.pdf"));
    writeFile(file, pdf);
    // A name without its ending: pdftoppm adds ".pbm" itself for a black and white page, and that
    // is the file handed to zbarimg below.
    const QString png = dir.filePath(QStringLiteral("page"));
    QProcess render;
    // Draws page 1 alone, so the result speaks for the first label and not for the number of
    // labels.
    render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("203"), QStringLiteral("-mono"),
                                              QStringLiteral("-singlefile"), QStringLiteral("-f"), QStringLiteral("1"),
                                              QStringLiteral("-l"), QStringLiteral("1"), file, png});
    // Blocks for up to a minute. If either tool cannot run, the function returns an empty text and
    // the caller's comparison fails.
    render.waitForFinished(60000);
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), png + QStringLiteral(".pbm")});
    zbar.waitForFinished(60000);
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

// The address of the printer that the list shows as "Labels". The address, not the shown name, is
// what is stored and handed to the printing program.
const QString kLabelPrinter = QStringLiteral("Zebra_GK420");

// Opens the dialog over a fixed list of two printers and prints through a PrintService that ends
// in the recording program, so a test can compare the dialog, the settings and the handed-over
// file. The usual order is open(), a choice of printer, printAndWait(), then program.runs().
class BarcodePrintDialogTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        openServiceWithDevice();
        openWindow(QStringLiteral("/login"));
        // The dialog prints for a user with this stock role; one test swaps the user later to see
        // printing refused.
        app().setUser(addUser(QStringLiteral("Huda"), QStringLiteral("huda"), QStringLiteral("Pass-1"),
                              {QStringLiteral("inventoryManage")}));
        m_printing = std::make_unique<PrintService>(program);
    }
    void TearDown() override
    {
        // The print service goes before the base fixture takes down the rest, the reverse of the
        // order in SetUp.
        m_printing.reset();
        ShellFixture::TearDown();
    }

    BarcodePrintDialog* open(std::vector<ItemUnit> units)
    {
        // The list is fixed before the dialog is built, so the printers of the machine running the
        // test play no part.
        m_printing->systemPrinters().setReader(
            SystemPrinters::fixed({{QStringLiteral("Front desk"), QStringLiteral("HP_Front")}, {QStringLiteral("Labels"), kLabelPrinter}}));
        auto* dialog = new BarcodePrintDialog(app(), window().modals(), *m_printing, std::move(units),
                                              QStringLiteral("Olive Oil"));
        window().modals().open(dialog);
        // The system's printers answer after the dialog has opened.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->printerField()->combo()->count() == 2; }, 5000));
        return dialog;
    }
    // The serial doubles as the id, so units in one dialog need different serials. An empty serial
    // makes a unit without a barcode.
    static ItemUnit unit(const char* serial, double price = 12.5)
    {
        ItemUnit u;
        u.id = QString::fromLatin1(serial);
        u.name = QStringLiteral("علبة");
        u.serialNo = QString::fromLatin1(serial);
        u.price = price;
        return u;
    }
    bool printAndWait(BarcodePrintDialog* dialog)
    {
        // The pointer turns null when the dialog is destroyed, and the wait tests it before asking
        // isPrinting(). A true result means that printing is over or did not start, so callers
        // still check the runs or the messages. After 20 seconds the result is false.
        QPointer<BarcodePrintDialog> shown(dialog);  // a printed dialog closes
        QTest::mouseClick(dialog->printButton(), Qt::LeftButton);
        return QTest::qWaitFor([&] { return !shown || !shown->isPrinting(); }, 20000);
    }
    // Collects the texts of all messages still in the window, older ones included, so tests look
    // for a text in the list instead of comparing the whole.
    QStringList floatingTexts()
    {
        QStringList texts;
        for (auto* m : window().findChildren<FloatingMessage*>()) texts << m->text();
        return texts;
    }

    // Declared before the service that refers to it, so it is destroyed after it.
    LabelPrinterProgram program;
    std::unique_ptr<PrintService> m_printing;
};

TEST_F(BarcodePrintDialogTest, ThreeEan13LabelsReachThePrinterAndTheChoiceIsKept)
{
    QPointer<BarcodePrintDialog> dialog = open({unit("4006381333931")});
    QComboBox* printers = dialog->printerField()->combo();
    const int labels = printers->findText(QStringLiteral("Labels"));
    ASSERT_GE(labels, 0);
    printers->setCurrentIndex(labels);
    // Setting the index from code does not emit activated, which Qt keeps for a choice made by the
    // user, so the test emits it to make the dialog take the printer.
    emit printers->activated(labels);
    EXPECT_EQ(dialog->printerAddress(), kLabelPrinter);
    // The count starts at 1, so two steps make the 3 labels checked below.
    QTest::mouseClick(dialog->plusButton(), Qt::LeftButton);
    QTest::mouseClick(dialog->plusButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->countField()->text(), QStringLiteral("3"));
    EXPECT_EQ(dialog->widthMm(), 50);
    EXPECT_EQ(dialog->heightMm(), 25);
    // Choosing a printer stores nothing yet; it is kept once the print has succeeded.
    EXPECT_FALSE(settings().getString(QStringLiteral("printerAddress")));

    ASSERT_TRUE(printAndWait(dialog));
    const auto runs = program.runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].path, appSupportPath(QStringLiteral("barcode.pdf")));
    EXPECT_EQ(runs[0].address, kLabelPrinter);
    const PdfProbe probe(runs[0].pdf);
    ASSERT_EQ(probe.pages(), 3);
    for (int page = 0; page < 3; ++page) {
        // A label is one page of its own size in points: 50 / 25.4 x 72 = 141.73 wide and 25 /
        // 25.4 x 72 = 70.87 high.
        EXPECT_NEAR(probe.pageSize(page).width(), 141.73, 0.5);
        EXPECT_NEAR(probe.pageSize(page).height(), 70.87, 0.5);
    }
    EXPECT_EQ(scanned(runs[0].pdf), QStringLiteral("EAN-13:4006381333931"));
    // Kept for the next time only now that the printer took the labels.
    EXPECT_EQ(settings().getString(QStringLiteral("printerAddress")), kLabelPrinter);
    EXPECT_EQ(settings().getDouble(QStringLiteral("barcodeWidth")), 50);
    EXPECT_EQ(settings().getDouble(QStringLiteral("barcodeHeight")), 25);
    EXPECT_TRUE(floatingTexts().contains(QStringLiteral("✓  Barcode printed successfully!")));
    // The dialog closes itself after a successful print, perhaps a little after the printing state
    // ends, so this waits for it.
    QTRY_VERIFY(!dialog);
}

TEST_F(BarcodePrintDialogTest, TextValuesPrintAsCode128AndReadBackAsStored)
{
    // "400638133393" is the EAN-13 number of the other tests without its check digit. Printed as
    // EAN-13 it would gain a final 1 and scan as a different value; Code 128 gives back the 12
    // digits as stored.
    for (const char* code : {"ABC-123", "400638133393"}) {
        SCOPED_TRACE(code);
        BarcodePrintDialog* dialog = open({unit(code)});
        dialog->selectPrinter(kLabelPrinter);
        ASSERT_TRUE(printAndWait(dialog));
        ASSERT_FALSE(program.runs().empty());
        // The runs add up over the loop, so the last one belongs to this code.
        EXPECT_EQ(scanned(program.runs().back().pdf), QStringLiteral("CODE-128:") + QString::fromLatin1(code));
        // The next pass opens its own dialog, so this one has to be gone first.
        QTRY_VERIFY(!window().modals().isOpen());
    }
}

TEST_F(BarcodePrintDialogTest, AFailedPrintKeepsNothingAndSaysWhy)
{
    // Stored before the dialog opens, because that is when it picks up the remembered printer and
    // size.
    settings().setString(QStringLiteral("printerAddress"), QStringLiteral("Gone_Printer"));
    settings().setDouble(QStringLiteral("barcodeWidth"), 60);
    BarcodePrintDialog* dialog = open({unit("4006381333931")});
    // A stored printer no longer listed: no choice shown, nothing printed to it.
    EXPECT_FALSE(dialog->printerField()->value().isValid());
    // With no printer chosen the click is refused on the spot: no job starts, so there is nothing
    // to wait for.
    QTest::mouseClick(dialog->printButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->isPrinting());
    EXPECT_TRUE(floatingTexts().contains(QStringLiteral("Please select printer address first")));
    EXPECT_TRUE(program.runs().empty());

    dialog->selectPrinter(kLabelPrinter);
    program.answer({.outcome = PrintRun::Outcome::Failed, .exitCode = 3, .output = QStringLiteral("out of labels")});
    ASSERT_TRUE(printAndWait(dialog));
    // Just the failed run is there; the refused click before it added none.
    EXPECT_EQ(program.runs().size(), 1u);
    EXPECT_EQ(window().modals().topCard(), dialog);  // stays open
    const QStringList texts = floatingTexts();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const QString& t) {
        return t.startsWith(QStringLiteral("Error printing barcode: ")) && t.contains(QStringLiteral("Zebra_GK420"));
    })) << texts.join(QLatin1Char('\n')).toStdString();
    // The failed print went to another printer, yet the stored one stays, and so does the stored
    // width of 60.
    EXPECT_EQ(settings().getString(QStringLiteral("printerAddress")), QStringLiteral("Gone_Printer"));
    EXPECT_EQ(settings().getDouble(QStringLiteral("barcodeWidth")), 60);
}

TEST_F(BarcodePrintDialogTest, CountsOutsideOneTo999DisablePrint)
{
    BarcodePrintDialog* dialog = open({unit("4006381333931")});
    // "0" and "1000" lie just outside the range and "999" on its upper end; "2.5" is a number but
    // not a whole one. "999" has to stay last, since the checks after the loop read the count it
    // leaves.
    const struct {
        const char* typed;
        bool printable;
    } cases[] = {{"0", false}, {"-2", false}, {"abc", false}, {"1000", false}, {"2.5", false}, {"12", true}, {"999", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Selects the previous entry so that the new keys replace it.
        dialog->countField()->selectAll();
        QTest::keyClicks(dialog->countField(), QString::fromLatin1(c.typed));
        EXPECT_EQ(dialog->countField()->text(), QString::fromLatin1(c.typed));  // shown as typed
        EXPECT_EQ(dialog->printButton()->isEnabled(), c.printable);
        // isVisibleTo() tells whether the error would show with the dialog, so the result does not
        // depend on the window being on display.
        EXPECT_EQ(dialog->countError()->isVisibleTo(dialog), !c.printable);
        if (!c.printable) { EXPECT_EQ(dialog->countError()->text(), QStringLiteral("Enter a number from 1 to 999")); }
    }
    EXPECT_EQ(dialog->count(), 999);
    EXPECT_FALSE(dialog->plusButton()->isEnabled());

    // Without the stock role nothing is printed, whatever the dialog shows.
    app().setUser(addUser(QStringLiteral("Sami"), QStringLiteral("sami"), QStringLiteral("Pass-1"), {QStringLiteral("sell")}));
    dialog->selectPrinter(kLabelPrinter);
    QTest::mouseClick(dialog->printButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->isPrinting());
    EXPECT_TRUE(program.runs().empty());
}

TEST_F(BarcodePrintDialogTest, ThePreviewIsTheLabelAndSaysWhyWhenItCannotBeDrawn)
{
    // The first unit has a price of 0 and the second has no barcode, one for each part of the
    // test.
    BarcodePrintDialog* dialog = open({unit("4006381333931", 0), unit("", 5)});
    // The name shows with its switch on, the price 0 or not.
    std::optional<BarcodeLabel> shown = dialog->label();
    // An assertion, because the optional is dereferenced on the next line.
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->itemName, QStringLiteral("Olive Oil"));
    EXPECT_FALSE(dialog->preview()->pixmap().isNull());
    // 50 x 25 mm at 3.78 pixels a millimetre.
    EXPECT_NEAR(dialog->preview()->pixmap().width(), 189, 1);
    EXPECT_NEAR(dialog->preview()->pixmap().height(), 95, 1);
    dialog->setShowItemName(false);
    EXPECT_EQ(dialog->label()->itemName, QString());

    // Too small a label, and a unit without a barcode: the reason in place of the label.
    dialog->widthSlider()->setValue(0);  // 20 mm
    EXPECT_EQ(dialog->widthMm(), 20);
    EXPECT_TRUE(dialog->previewError().startsWith(QStringLiteral("The label is too small for this barcode")))
        << dialog->previewError().toStdString();
    // Checks that some reason is given for a unit without a barcode, not how it is worded.
    dialog->selectUnit(1);
    EXPECT_FALSE(dialog->previewError().isEmpty());

    // Slider steps are 2 mm.
    dialog->heightSlider()->setValue(dialog->heightSlider()->value() + 1);
    EXPECT_EQ(static_cast<int>(dialog->heightMm()) % 2, 0);
}

// The wheel over a size slider scrolls the page and leaves the size alone, unless the
// slider was clicked first: the label was shrunk while the page scrolled under the pointer.
TEST_F(BarcodePrintDialogTest, TheWheelChangesASizeOnlyAfterTheSliderWasClicked)
{
    window().resize(1366, 768);
    BarcodePrintDialog* dialog = open({unit("4006381333931")});
    // A positive count turns the wheel down and a negative one up; one notch is 120 in Qt's units.
    const auto turn = [](QWidget* over, int notches) {
        const QPointF at = QRectF(over->rect()).center();
        QWheelEvent wheel(at, over->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        QApplication::sendEvent(over, &wheel);
    };
    for (QSlider* slider : {dialog->widthSlider(), dialog->heightSlider()}) {
        const int before = slider->value();
        // Turned both ways by different amounts, so the two turns could not cancel out if the
        // slider did follow the wheel.
        turn(slider, 1);
        turn(slider, -2);
        EXPECT_EQ(slider->value(), before);
        EXPECT_FALSE(slider->hasFocus());
    }
    EXPECT_EQ(dialog->widthMm(), 50);
    EXPECT_EQ(dialog->heightMm(), 25);
    // Clicked, it is the slider's: the wheel steps it.
    QSlider* width = dialog->widthSlider();
    QTest::mouseClick(width, Qt::LeftButton, {}, width->rect().center());
    ASSERT_TRUE(width->hasFocus());
    // Read after the click, because the click itself may move the slider.
    const int clicked = width->value();
    turn(width, -1);
    EXPECT_NE(width->value(), clicked);
}

// The label count's stepper reads "−", the count, "+" in the screen's order with nothing
// drawn over the count, and each part takes the mouse where it shows, in both languages.
TEST_F(BarcodePrintDialogTest, TheCountStepperShowsEveryPartAndTakesTheMouseInBothLanguages)
{
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        app().setLocale(QString::fromLatin1(code));
        window().resize(1366, 768);
        window().show();
        // widgetAt() and the checks of what is on display need a window that is really shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
        BarcodePrintDialog* dialog = open({unit("4006381333931")});
        dialog->setCountText(QStringLiteral("3"));
        QTest::qWait(400);
        QWidget* parts[] = {dialog->minusButton(), dialog->countField(), dialog->plusButton()};
        QRect rects[3];
        // Brings the three parts into the dialog's coordinates, as positions within different
        // parents could not be compared.
        for (int i = 0; i < 3; ++i) rects[i] = QRect(parts[i]->mapTo(dialog, QPoint(0, 0)), parts[i]->size());
        for (int i = 0; i < 3; ++i)
            for (int j = i + 1; j < 3; ++j) EXPECT_FALSE(rects[i].intersects(rects[j])) << i << " over " << j;
        const bool rtl = QLatin1String(code) == QLatin1String("ar");
        // In English the minus lies left of the count and the plus right of it; in Arabic the row
        // is mirrored.
        EXPECT_EQ(rects[0].x() < rects[1].x(), !rtl);
        EXPECT_EQ(rects[1].x() < rects[2].x(), !rtl);
        for (QPushButton* step : {dialog->minusButton(), dialog->plusButton()}) {
            EXPECT_EQ(step->size(), QSize(40, 36));
            expectOnDisplayAsDrawn(step);
        }
        expectOnDisplayAsDrawn(dialog->countField());
        // What the pointer meets at the middle of each part is that part.
        const auto press = [](QWidget* part) {
            // Finds the topmost widget at that point of the screen. Something lying over the part
            // would be found in its place and would also get the click, in its own coordinates, so
            // the count would come out wrong too. It is null where no widget of the program shows.
            QWidget* hit = QApplication::widgetAt(part->mapToGlobal(part->rect().center()));
            EXPECT_EQ(hit, part) << part->objectName().toStdString();
            if (hit) QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFromGlobal(part->mapToGlobal(part->rect().center())));
        };
        // From 3, one step up gives 4 and two steps down give 2, so both buttons are seen to work
        // through real hits.
        press(dialog->plusButton());
        EXPECT_EQ(dialog->countField()->text(), QStringLiteral("4"));
        press(dialog->minusButton());
        press(dialog->minusButton());
        EXPECT_EQ(dialog->countField()->text(), QStringLiteral("2"));
        press(dialog->countField());
        EXPECT_TRUE(dialog->countField()->hasFocus());
        // Closes this dialog and lets it go before the next language opens a new one.
        window().modals().topCard()->done();
        QTest::qWait(200);
    }
    app().setLocale(QStringLiteral("en"));
}

}  // namespace
}  // namespace korval::test

#include "korval_shared/documents/invoice_80.h"

#include "document_test_support.h"
#include "pdf_probe.h"
#include "test_support.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace korval;
using korval::test::PdfProbe;

namespace {

using korval::test::font;

BarcodeLabel label()
{
    return {.barcode = QStringLiteral("4006381333931"),
            .shopName = QStringLiteral("Korval Cafe"),
            .copies = 1,
            .currency = QStringLiteral("<svg/>"),
            .widthCm = 5,
            .heightCm = 3,
            .price = 12.5,
            .itemName = QStringLiteral("Olive Oil"),
            .productionDate = QDate(2024, 5, 1),
            .expiryDate = QDate(2025, 11, 30)};
}

PdfProbe labels(const BarcodeLabel& l, const test::ScopedAppSupportDir& dir)
{
    const QString path = Invoice80::createBarcode(l, font());
    EXPECT_EQ(path, dir.filePath(QStringLiteral("barcode.pdf")));
    PdfProbe probe = PdfProbe::fromFile(path);
    EXPECT_TRUE(probe.ok());
    return probe;
}

bool isInk(QRgb c) { return qGray(c) < 128; }

// Rows (in points) whose scan line crosses many bars, and the ink's horizontal extent on
// them: where the bars are drawn.
struct Bars {
    double top = -1;
    double bottom = -1;
    double left = -1;
    double right = -1;
};

// The bars: the tallest block of alike rows that cross many bars (text rows change
// from one to the next).
Bars findBars(const QImage& img, double scale)
{
    const auto inkRow = [&](int y) {
        QString row;
        for (int x = 0; x < img.width(); ++x) row += isInk(img.pixel(x, y)) ? QLatin1Char('#') : QLatin1Char(' ');
        return row;
    };
    Bars b;
    int bestRows = 0;
    for (int y = 0; y < img.height();) {
        const QString row = inkRow(y);
        int end = y + 1;
        while (end < img.height() && inkRow(end) == row) ++end;
        if (row.split(QLatin1Char(' '), Qt::SkipEmptyParts).size() >= 20 && end - y > bestRows) {
            bestRows = end - y;
            b.top = y / scale;
            b.bottom = end / scale;
            b.left = row.indexOf(QLatin1Char('#')) / scale;
            b.right = (row.lastIndexOf(QLatin1Char('#')) + 1) / scale;
        }
        y = end;
    }
    return b;
}

// Runs a program to its end; its standard output.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << program.toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace

TEST(Invoice80LabelsTest, LabelsScanAt203DotsPerInchInBlackAndWhite)
{
    // A thermal label printer prints 203 dots to the inch, each black or white. The bars
    // keep the size the label gives them, the texts make room.
    const struct {
        const char* code;
        double minBarsMm;  // the drawn bars at least this wide on a 5 cm label
    } cases[] = {{"4006381333931", 40}, {"96385074", 40}, {"KV-1234-AB", 36}};  // whole dots for Code 128
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        test::ScopedAppSupportDir dir;
        BarcodeLabel l = label();
        l.barcode = QString::fromLatin1(c.code);
        l.itemName = QStringLiteral("زيت زيتون بكر ممتاز");
        const PdfProbe probe = labels(l, dir);
        const Bars bars = findBars(probe.render(0, 8), 8);
        EXPECT_GE((bars.right - bars.left) / pdf::kPointsPerMm, c.minBarsMm);
        // A third of the label high, the guard bars of an EAN a little more than the rest.
        EXPECT_GE(bars.bottom - bars.top, 0.9 * pdf::cm(3) / 3);
        EXPECT_LE(bars.bottom - bars.top, pdf::cm(3) / 3 + 1);

        const QString png = out.filePath(QString::fromLatin1(c.code));
        run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("203"), QStringLiteral("-mono"),
                                         QStringLiteral("-singlefile"), dir.filePath(QStringLiteral("barcode.pdf")), png});
        ASSERT_TRUE(QFile::exists(png + QStringLiteral(".pbm")));
        const QString decoded = run(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), png + QStringLiteral(".pbm")});
        EXPECT_EQ(decoded.trimmed(), QString::fromLatin1(c.code));
    }
}

TEST(Invoice80LabelsTest, OnePageOfTheLabelSizePerCopy)
{
    test::ScopedAppSupportDir dir;
    BarcodeLabel l = label();
    l.copies = 3;
    const PdfProbe probe = labels(l, dir);
    ASSERT_EQ(probe.pages(), 3);
    for (int page = 0; page < 3; ++page) {
        EXPECT_NEAR(probe.pageSize(page).width(), 141.73, 0.5);
        EXPECT_NEAR(probe.pageSize(page).height(), 85.04, 0.5);
        EXPECT_EQ(probe.text(page), probe.text(0));
    }
    const QString text = probe.text();
    for (const char* expected : {"Korval Cafe", "4006381333931", "2024-05-01", "2025-11-30", "Olive", "Oil", "12.50"})
        EXPECT_TRUE(PdfProbe::reads(text, QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();

    // More than fits on a 3 cm label: drawn smaller, nothing falls off the page.
    QRectF price = probe.boundsOf(QStringLiteral("12.50"));
    if (price.isEmpty()) price = probe.boundsOf(QStringLiteral("50.12"));
    ASSERT_FALSE(price.isEmpty());
    EXPECT_LE(price.bottom(), probe.pageSize().height());
}

TEST(Invoice80LabelsTest, BarsHaveTheLabelsProportions)
{
    // Only the code: it fits the 5 x 3 cm label unscaled.
    test::ScopedAppSupportDir dir;
    BarcodeLabel l = label();
    l.barcode = QStringLiteral("KV-1234-AB");  // Code 128: bars from edge to edge
    l.shopName.clear();
    l.price = 0;
    l.itemName.clear();  // its switch off
    l.productionDate.reset();
    const PdfProbe probe = labels(l, dir);
    const double scale = 8;
    const Bars bars = findBars(probe.render(0, scale), scale);
    ASSERT_GE(bars.top, 0);
    // A third of the label high, centred; as wide as the label less 25 pt, its modules
    // (of 2.27 printer dots there) made whole dots of a 203 dpi printer.
    const int modules = pdf::barcodeMetrics(pdf::Symbology::Code128, l.barcode).modules;
    const double dot = 72.0 / 203;
    EXPECT_LT((pdf::cm(5) - 25) / modules, 3 * dot);
    EXPECT_NEAR(bars.right - bars.left, modules * 2 * dot, 0.5);
    EXPECT_NEAR(bars.bottom - bars.top, pdf::cm(3) / 3, 1.0);  // 28.35
    EXPECT_NEAR((bars.left + bars.right) / 2, pdf::cm(5) / 2, dot);
    // An EAN-13 has room for wider modules: 116.73 pt less what keeps its quiet zones.
    l.barcode = QStringLiteral("4006381333931");
    const Bars ean = findBars(labels(l, dir).render(0, scale), scale);
    EXPECT_NEAR(ean.right - ean.left, pdf::cm(5) - 25, 2.0);

    // One date alone, a price of 0 and no item name leave their rows out.
    const QString text = probe.text();
    EXPECT_TRUE(text.contains(QStringLiteral("KV-1234-AB")));
    for (const char* absent : {"2025-11-30", "Olive", "12.50", "0.00"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(absent))) << absent;
}

TEST(Invoice80LabelsTest, UnprintableLabelsAreRefusedAndWriteNothing)
{
    test::ScopedAppSupportDir dir;
    BarcodeLabel empty = label();
    empty.barcode.clear();
    BarcodeLabel noCopies = label();
    noCopies.copies = 0;
    BarcodeLabel tiny = label();
    tiny.widthCm = 0.5;
    BarcodeLabel flat = label();
    flat.heightCm = 0;
    for (const BarcodeLabel& l : {empty, noCopies, tiny, flat})
        EXPECT_THROW(Invoice80::createBarcode(l, font()), std::invalid_argument);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("barcode.pdf"))));

    // Too small for the bars at 0.25 mm a module with their quiet zones, or for bars
    // 5 mm high: refused with the smallest label that takes the code.
    const struct {
        const char* code;
        double widthCm;
        double heightCm;
        double minWidthCm;
        double minHeightCm;
    } small[] = {{"4006381333931", 2.5, 3, 3.0, 1.5}, {"4006381333931", 5, 1.2, 3.0, 1.5},
                 {"KV-1234-AB-5678-XYZ", 5, 3, 6.6, 1.5}};
    for (const auto& c : small) {
        BarcodeLabel l = label();
        l.barcode = QString::fromLatin1(c.code);
        l.widthCm = c.widthCm;
        l.heightCm = c.heightCm;
        try {
            Invoice80::createBarcode(l, font());
            ADD_FAILURE() << c.code << " " << c.widthCm << " x " << c.heightCm << " was printed";
        } catch (const BarcodeLabelTooSmall& e) {
            EXPECT_DOUBLE_EQ(e.minWidthCm, c.minWidthCm) << c.code;
            EXPECT_DOUBLE_EQ(e.minHeightCm, c.minHeightCm) << c.code;
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("The label is too small for this barcode")))
                << e.what();
        }
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("barcode.pdf"))));
    }
    // A 3 x 2 cm label still takes an EAN-13.
    BarcodeLabel three = label();
    three.widthCm = 3;
    three.heightCm = 2;
    EXPECT_NO_THROW(Invoice80::createBarcode(three, font()));
}

TEST(Invoice80LabelsTest, ThePictureIsThePrintedLabel)
{
    // The preview draws the label the printer gets: same bars in the same place, the item
    // name without a price too.
    test::ScopedAppSupportDir dir;
    for (const char* code : {"4006381333931", "ABC-123"}) {
        SCOPED_TRACE(code);
        BarcodeLabel l = label();
        l.barcode = QString::fromLatin1(code);
        l.price = 0;
        l.productionDate.reset();
        const double scale = 4;
        const QImage picture = Invoice80::barcodePicture(l, font(), scale);
        const PdfProbe probe = labels(l, dir);
        EXPECT_TRUE(probe.text().contains(QStringLiteral("Olive"))) << probe.text().toStdString();
        const Bars printed = findBars(probe.render(0, scale), scale);
        const Bars drawn = findBars(picture, scale);
        ASSERT_GE(printed.top, 0);
        EXPECT_NEAR(drawn.left, printed.left, 1.0);
        EXPECT_NEAR(drawn.right, printed.right, 1.0);
        EXPECT_NEAR(drawn.top, printed.top, 1.0);
        EXPECT_NEAR(drawn.bottom, printed.bottom, 1.0);

        QTemporaryDir out;
        const QString png = out.filePath(QStringLiteral("picture.png"));
        ASSERT_TRUE(picture.save(png));
        EXPECT_EQ(run(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), png}).trimmed(),
                  QString::fromLatin1(code));
    }
    BarcodeLabel tiny = label();
    tiny.widthCm = 0.5;
    EXPECT_THROW(Invoice80::barcodePicture(tiny, font(), 2), BarcodeLabelTooSmall);
}

/*
 * Writes barcode labels as a PDF into a scoped app support directory and reads the file back,
 * checking page count, page size, text and the geometry of the drawn bars. label() gives a
 * complete, printable label that the tests alter field by field, labels() writes and opens the
 * PDF, and findBars() measures a rendered page by its ink. The scoped directory has to be set up
 * before a label is created, since the PDF is expected inside it under a fixed name.
 */
#include "korval_shared/utils/invoice_80.h"

#include "document_test_support.h"
#include "pdf_probe.h"
#include "test_support.h"

#include <QFile>
#include <QImage>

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

// The checks here are non-fatal, so the probe is returned even after a failed one and the caller's
// own assertions still run. The file name is fixed, so a second call with the same directory goes
// to the same path.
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
    // -1 means that no row qualified, so top has to be checked before the extents are used.
    double top = -1;
    double bottom = -1;
    double left = -1;
    double right = -1;
};

// Pixel positions are divided by scale to give points. The top stays at the first qualifying row,
// while bottom, left and right are overwritten by each later one and so end up describing the
// last.
Bars findBars(const QImage& img, double scale)
{
    Bars b;
    for (int y = 0; y < img.height(); ++y) {
        int runs = 0;
        int first = -1;
        int last = -1;
        bool inRun = false;
        for (int x = 0; x < img.width(); ++x) {
            const bool ink = isInk(img.pixel(x, y));
            // A run is counted only where paper turns to ink, so a bar several pixels wide counts
            // once.
            if (ink && !inRun) ++runs;
            if (ink) {
                if (first < 0) first = x;
                last = x;
            }
            inRun = ink;
        }
        if (runs < 30) continue;  // the digits under the bars cross fewer
        if (b.top < 0) b.top = y / scale;
        // The far edge of the pixel is taken, hence the + 1: at scale 8 a last row of 239 gives 30
        // points.
        b.bottom = (y + 1) / scale;
        b.left = first / scale;
        b.right = (last + 1) / scale;
    }
    return b;
}

}  // namespace

TEST(Invoice80LabelsTest, OnePageOfTheLabelSizePerCopy)
{
    test::ScopedAppSupportDir dir;
    BarcodeLabel l = label();
    l.copies = 3;
    const PdfProbe probe = labels(l, dir);
    ASSERT_EQ(probe.pages(), 3);
    for (int page = 0; page < 3; ++page) {
        // 5 cm is 5 / 2.54 * 72 = 141.73 points, and 3 cm is 85.04.
        EXPECT_NEAR(probe.pageSize(page).width(), 141.73, 0.5);
        EXPECT_NEAR(probe.pageSize(page).height(), 85.04, 0.5);
        EXPECT_EQ(probe.text(page), probe.text(0));
    }
    const QString text = probe.text();
    for (const char* expected : {"Korval Cafe", "4006381333931", "2024-05-01", "2025-11-30", "Olive", "Oil", "12.50"})
        EXPECT_TRUE(PdfProbe::reads(text, QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();

    // More than fits on a 3 cm label: drawn smaller, nothing falls off the page.
    QRectF price = probe.boundsOf(QStringLiteral("12.50"));
    // The probe may give the price with its halves swapped around the point, so both readings are
    // tried. An empty rectangle must stop the test, or its bottom of 0 would pass the comparison
    // below.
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
    l.productionDate.reset();
    const PdfProbe probe = labels(l, dir);
    // Eight pixels to the point make one pixel 0.125 points, well inside the tolerances below.
    const double scale = 8;
    const Bars bars = findBars(probe.render(0, scale), scale);
    ASSERT_GE(bars.top, 0);
    EXPECT_NEAR(bars.right - bars.left, pdf::cm(5) - 25, 1.0);  // 116.73
    EXPECT_NEAR(bars.bottom - bars.top, pdf::cm(3) / 3, 1.0);   // 28.35
    // The 25 points left over are split evenly, 12.5 on each side, so the centre lies at 70.87.
    EXPECT_NEAR((bars.left + bars.right) / 2, pdf::cm(5) / 2, 0.5);

    // One date alone and a price of 0 leave their rows out, the item name with the price.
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
    // 0.5 cm is 14.17 points, less than the 25 points that the bars leave free across the label.
    tiny.widthCm = 0.5;
    BarcodeLabel flat = label();
    flat.heightCm = 0;
    for (const BarcodeLabel& l : {empty, noCopies, tiny, flat})
        EXPECT_THROW(Invoice80::createBarcode(l, font()), std::invalid_argument);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("barcode.pdf"))));
}

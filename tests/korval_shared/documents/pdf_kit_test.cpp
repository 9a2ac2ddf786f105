#include "korval_shared/documents/pdf_kit/pdf_kit.h"

#include "pdf_probe.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QRawFont>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

using namespace korval;
using namespace korval::pdf;
using korval::test::PdfProbe;

namespace {

QByteArray font() { return bundledFont(BundledFont::Regular); }

PdfProbe render(std::vector<Page> pages)
{
    Document doc(font());
    for (Page& p : pages) doc.addPage(std::move(p));
    PdfProbe probe(doc.toPdf());
    EXPECT_TRUE(probe.ok());
    return probe;
}

LayoutContext context(Qt::LayoutDirection dir = Qt::LeftToRight) { return {dir, registerFont(font())}; }

bool isInk(QRgb c) { return qGray(c) < 128; }
bool isRed(QRgb c) { return qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80; }
bool isBlue(QRgb c) { return qBlue(c) > 200 && qRed(c) < 80 && qGreen(c) < 80; }

W swatch(double w, double h, QColor colour) { return box({.width = w, .height = h, .background = colour}); }

}  // namespace

TEST(PdfKitFontsTest, ShippedFontHasArabicLatinAndBothDigitSets)
{
    const QRawFont raw(font(), 12);
    ASSERT_TRUE(raw.isValid());
    for (const char16_t c : {u'A', u'z', u'0', u'9', u'\u0628', u'\u0660', u'\u0669', u','})
        EXPECT_TRUE(raw.supportsCharacter(QChar(c))) << int(c);
    EXPECT_EQ(registerFont(font()), QStringLiteral("Amiri"));
    EXPECT_FALSE(bundledFont(BundledFont::Bold).isEmpty());
    EXPECT_THROW(registerFont(QByteArray("not a font")), std::runtime_error);
}

TEST(PdfKitTableTest, ColumnsScaleToFillTheWidthExactly)
{
    // Proportions that add up to less, exactly, and more than one.
    const std::vector<std::vector<double>> proportions = {{0.22, 0.22, 0.15, 0.41}, {1, 1}, {3, 1, 0.5}};
    for (const auto& columns : proportions) {
        for (const double width : {183.43, 515.28, 90.0}) {
            std::vector<W> cells;
            for (std::size_t i = 0; i < columns.size(); ++i) cells.push_back(space(0, 10));
            const W t = table({.columns = columns}, {TableRow{cells}});
            EXPECT_DOUBLE_EQ(t->layout(context(), width).width(), width);
            double sum = 0;
            double total = 0;
            for (const double p : columns) total += p;
            for (std::size_t i = 0; i < cells.size(); ++i) {
                EXPECT_NEAR(cells[i]->size().width(), width * columns[i] / total, 1e-9);
                sum += cells[i]->size().width();
            }
            EXPECT_NEAR(sum, width, 1e-9);
        }
    }
}

TEST(PdfKitTableTest, ColumnsByContentFollowTheWidestCellAndRowsTakeTheTallestCell)
{
    const W narrow = space(10, 5);
    const W wide = space(30, 20);
    const W other = space(20, 8);
    const W t = table({.columnsByContent = true}, {TableRow{{narrow, space(5, 40)}}, TableRow{{other, wide}}});
    const QSizeF s = t->layout(context(), 200);
    EXPECT_DOUBLE_EQ(s.width(), 200);
    // Widest cells 20 and 30 share the 200 points 2:3; rows are 40 and 20 tall.
    EXPECT_NEAR(narrow->size().width(), 80, 1e-9);
    EXPECT_NEAR(wide->size().width(), 120, 1e-9);
    EXPECT_DOUBLE_EQ(s.height(), 60);
}

TEST(PdfKitLayoutTest, RowsRunFromTheRightInRightToLeftAndTablesDoNot)
{
    // Red first, blue second; the row mirrors on a right-to-left page, the table never.
    const auto page = [](Dir dir, bool asTable) {
        W content = asTable ? table({}, {TableRow{{swatch(100, 40, Qt::red), swatch(100, 40, Qt::blue)}}})
                            : row({swatch(100, 40, Qt::red), swatch(100, 40, Qt::blue)});
        return Page::fixedPage(QSizeF(200, 40), {}, content, dir);
    };
    const struct { Dir dir; bool table; bool redLeft; } cases[] = {
        {Dir::Ltr, false, true}, {Dir::Rtl, false, false}, {Dir::Rtl, true, true}, {Dir::Ltr, true, true}};
    for (const auto& c : cases) {
        const QImage img = render({page(c.dir, c.table)}).render(0, 1.0);
        const QRgb left = img.pixel(50, 20);
        const QRgb right = img.pixel(150, 20);
        EXPECT_EQ(isRed(left), c.redLeft) << int(c.dir) << c.table;
        EXPECT_EQ(isBlue(right), c.redLeft) << int(c.dir) << c.table;
        EXPECT_EQ(isRed(right), !c.redLeft) << int(c.dir) << c.table;
    }
}

TEST(PdfKitLayoutTest, RowMainAxisAndFlexSlots)
{
    const W a = space(20, 10);
    const W b = space(30, 10);
    const W c = space(10, 10);
    W r = row({.main = MainAxis::SpaceBetween}, {a, b, c});
    r->layout(context(), 200);
    // Slots: flex 1 and 3 share what the fixed 40 leave.
    const W f1 = space(0, 5);
    const W f3 = space(0, 5);
    W r2 = row({space(40, 5), flex(1, f1), flex(3, f3)});
    r2->layout(context(), 200);
    EXPECT_DOUBLE_EQ(f1->size().width(), 40);
    EXPECT_DOUBLE_EQ(f3->size().width(), 120);
    // A loose slot keeps its child's own width.
    const W t = text(QStringLiteral("ab"));
    W r3 = row({flexible(1, t)});
    r3->layout(context(), 200);
    EXPECT_LT(t->size().width(), 50);
}

TEST(PdfKitPageTest, RollPageIsExactlyAsTallAsItsContent)
{
    const Insets margins = Insets::all(mm(5));
    for (const int blocks : {1, 7, 40}) {
        std::vector<W> children;
        for (int i = 0; i < blocks; ++i) children.push_back(gap(10));
        const PdfProbe probe = render({Page::rollPage(mm(80), margins, column(children))});
        ASSERT_EQ(probe.pages(), 1);
        EXPECT_NEAR(probe.pageSize().width(), mm(80), 0.5);
        EXPECT_NEAR(probe.pageSize().height(), margins.vertical() + 10 * blocks, 1.0) << blocks;
    }
}

TEST(PdfKitPageTest, PagesOfDifferentSizesInOneDocument)
{
    const PdfProbe probe = render({Page::fixedPage(kA4, Insets::all(20), text(QStringLiteral("first"))),
                                   Page::fixedPage(QSizeF(cm(5), cm(3)), {}, text(QStringLiteral("label"))),
                                   Page::rollPage(mm(80), {}, gap(50))});
    ASSERT_EQ(probe.pages(), 3);
    EXPECT_NEAR(probe.pageSize(0).width(), 595.28, 0.5);
    EXPECT_NEAR(probe.pageSize(0).height(), 841.89, 0.5);
    EXPECT_NEAR(probe.pageSize(1).width(), 141.73, 0.5);
    EXPECT_NEAR(probe.pageSize(1).height(), 85.04, 0.5);
    EXPECT_NEAR(probe.pageSize(2).height(), 50, 0.5);
    EXPECT_TRUE(probe.text(1).contains(QStringLiteral("label")));
}

TEST(PdfKitPageTest, FixedPageStretchesItsBodyToFlexChildren)
{
    // The bottom block sits at the foot of the page, whatever is above it.
    const W body = column({text(QStringLiteral("HEADER")),
                           flex(1, box({.valign = VAlign::Bottom, .expand = true}, text(QStringLiteral("FOOTER"))))});
    const PdfProbe probe = render({Page::fixedPage(kA4, Insets::all(20), body)});
    const QRectF header = probe.boundsOf(QStringLiteral("HEADER"));
    const QRectF footer = probe.boundsOf(QStringLiteral("FOOTER"));
    ASSERT_FALSE(header.isEmpty());
    ASSERT_FALSE(footer.isEmpty());
    EXPECT_LT(header.top(), 60);
    EXPECT_GT(footer.bottom(), 841.89 - 20 - 15);
    EXPECT_LE(footer.bottom(), 841.89 - 20 + 1);
}

TEST(PdfKitPageTest, FitHeightScalesATallBodyDownAndStretchesAShortOne)
{
    // 200 pt of blocks on a 100 pt page: drawn at half size, centred across.
    const auto tall = [] {
        return fitHeight(column({swatch(80, 100, Qt::red), swatch(80, 100, Qt::blue)}));
    };
    const PdfProbe fitted = render({Page::fixedPage(QSizeF(80, 100), {}, tall(), Dir::Ltr)});
    const double scale = 4;
    const QImage img = fitted.render(0, scale);
    EXPECT_TRUE(isBlue(img.pixel(qRound(40 * scale), qRound(95 * scale))));  // the second block is on the page
    EXPECT_TRUE(isRed(img.pixel(qRound(40 * scale), qRound(45 * scale))));
    EXPECT_FALSE(isRed(img.pixel(qRound(10 * scale), qRound(45 * scale))));  // 40 pt wide, centred
    EXPECT_TRUE(isRed(img.pixel(qRound(25 * scale), qRound(45 * scale))));

    // A short body is stretched: its box centres the child vertically.
    const W shortBody = fitHeight(box({.valign = VAlign::Center, .expand = true}, swatch(80, 20, Qt::red)));
    const QImage centred = render({Page::fixedPage(QSizeF(80, 100), {}, shortBody, Dir::Ltr)}).render(0, scale);
    EXPECT_TRUE(isRed(centred.pixel(qRound(40 * scale), qRound(50 * scale))));
    EXPECT_FALSE(isRed(centred.pixel(qRound(40 * scale), qRound(5 * scale))));
}

TEST(PdfKitPageTest, DocumentWithoutPagesIsRefused)
{
    Document doc(font());
    EXPECT_THROW(doc.toPdf(), std::logic_error);
}

TEST(PdfKitTextTest, LatinTextAndAmountsReadBackAsWritten)
{
    const QString words = QStringLiteral("Simplified office fluffy 1,234.50 -110.00");
    const PdfProbe probe = render({Page::rollPage(mm(80), {}, column({text(words), text(QStringLiteral("-7.25"), {.dir = Dir::Rtl}),
                                                                     text(QStringLiteral("فاتورة ضريبية"), {.dir = Dir::Rtl})}))});
    const QString all = probe.text();
    EXPECT_TRUE(all.contains(QStringLiteral("Simplified office fluffy 1,234.50 -110.00"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("7.25"))) << all.toStdString();
}

TEST(PdfKitTextTest, WrappingLineLimitsClippingAndShrinking)
{
    const QString longText = QStringLiteral("one two three four five six seven eight nine ten eleven twelve");
    const auto ctx = context();
    const double oneLine = text(QStringLiteral("one"))->layout(ctx, kUnbounded).height();

    const W wrapped = text(longText);
    const QSizeF ws = wrapped->layout(ctx, 80);
    EXPECT_LE(ws.width(), 80);
    EXPECT_GT(ws.height(), 3 * oneLine - 0.01);

    const W limited = text(longText, {.maxLines = 2});
    EXPECT_NEAR(limited->layout(ctx, 80).height(), 2 * oneLine, 0.01);

    const W clipped = text(longText, {.clip = true});
    const QSizeF cs = clipped->layout(ctx, 80);
    EXPECT_DOUBLE_EQ(cs.width(), 80);
    EXPECT_NEAR(cs.height(), oneLine, 0.01);

    const W natural = text(QStringLiteral("1,234,567.89"), {.size = 17, .bold = true});
    const double wide = natural->layout(ctx, kUnbounded).width();
    const W shrunk = text(QStringLiteral("1,234,567.89"), {.size = 17, .bold = true, .shrinkToFit = true});
    const QSizeF ss = shrunk->layout(ctx, wide / 2);
    EXPECT_LE(ss.width(), wide / 2 + 0.01);
    EXPECT_LT(ss.height(), natural->size().height());

    // Explicit line breaks make lines; a tight text takes the whole width.
    EXPECT_NEAR(text(QStringLiteral("a\nb\nc"))->layout(ctx, 200).height(), 3 * oneLine, 0.01);
    EXPECT_DOUBLE_EQ(text(QStringLiteral("a"))->layout(ctx, 200, true).width(), 200);
}

// A text cut to one line keeps nothing beyond the cut in the file: copying or searching
// the page finds what shows, an ellipsis where it was cut, and no hidden rest.
TEST(PdfKitTextTest, ACutLineLeavesNoHiddenTextBehind)
{
    const QString longText = QStringLiteral("Warehouse 004512 rent for December paid 44660.20 by transfer");
    const PdfProbe probe = render({Page::rollPage(mm(80), {}, column({box({.width = 90}, text(longText, {.clip = true})),
                                                                     text(QStringLiteral("Next"))}))});
    const QString all = probe.text();
    EXPECT_TRUE(all.contains(QStringLiteral("Warehouse"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QChar(0x2026))) << all.toStdString();
    for (const char* hidden : {"44660.20", "transfer", "December"}) EXPECT_FALSE(all.contains(QLatin1String(hidden))) << hidden;
}

TEST(PdfKitTextTest, WordsAreNeverBrokenAndAWordTooWideIsMadeSmaller)
{
    // Each text in a box narrower than it: an amount or a single word stays whole on one
    // line, smaller; several words wrap between words, the widest made to fit.
    const struct {
        const char* content;
        double room;   // as a share of the text's natural width
        int lines;     // the lines it is set on
        bool smaller;  // set below its size
    } cases[] = {
        {"15.00", 0.7, 1, true},
        {"-1,234,567.89", 0.5, 1, true},
        {"الغامدي", 0.6, 1, true},
        {"عبدالرحمن الغامدي", 0.75, 2, false},
        {"عبدالرحمن الغامدي", 0.3, 2, true},
        {"Home delivery", 0.4, 2, true},
    };
    const auto ctx = context(Qt::RightToLeft);
    for (const auto& c : cases) {
        const QString content = QString::fromUtf8(c.content);
        SCOPED_TRACE(c.content);
        const TextOpts opts{.size = 14, .bold = true, .dir = Dir::Auto, .lineHeight = 1.2};
        const QSizeF natural = text(content, opts)->layout(ctx, kUnbounded);
        const double room = natural.width() * c.room;
        const W t = text(content, opts);
        const QSizeF s = t->layout(ctx, room);
        EXPECT_LE(s.width(), room + 0.01);
        const double fullLines = c.lines * 14 * 1.2;
        if (c.smaller) {
            EXPECT_LT(s.height(), fullLines - 0.01);
        } else {
            EXPECT_NEAR(s.height(), fullLines, 0.01);
        }

        // Written and read back, every word stands whole on one printed line (the font's
        // Arabic does not read back: those cases rest on the sizes above).
        if (content.isRightToLeft()) continue;
        const PdfProbe probe = render({Page::fixedPage(QSizeF(room + 20, 100), Insets::all(10), t, Dir::Rtl)});
        const std::vector<QString> lines = probe.lines();
        EXPECT_EQ(lines.size(), static_cast<std::size_t>(c.lines));
        for (const QString& word : content.split(QLatin1Char(' ')))
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(word); }))
                << word.toStdString();
    }
}

TEST(PdfKitTextTest, LineHeightSetsTheSpacingAndKeepsTheText)
{
    const auto ctx = context();
    const QString lines = QStringLiteral("first line\nsecond line\nthird line");
    const double own = text(lines, {.size = 10})->layout(ctx, 300).height();
    const W packed = text(lines, {.size = 10, .lineHeight = 1.2});
    EXPECT_NEAR(packed->layout(ctx, 300).height(), 3 * 12.0, 0.01);
    EXPECT_LT(packed->size().height(), own);
    EXPECT_NEAR(text(lines, {.size = 10, .maxLines = 2, .lineHeight = 1.2})->layout(ctx, 300).height(), 24.0, 0.01);

    // Packed lines still read back, in order, and stay on the page.
    const PdfProbe probe = render({Page::fixedPage(QSizeF(200, 60), Insets::all(5),
                                                   text(lines, {.size = 10, .clip = true, .lineHeight = 1.2}), Dir::Ltr)});
    const QString read = probe.text();
    EXPECT_LT(read.indexOf(QStringLiteral("first line")), read.indexOf(QStringLiteral("second line")));
    EXPECT_GT(read.indexOf(QStringLiteral("third line")), read.indexOf(QStringLiteral("second line")));
    EXPECT_GT(probe.boundsOf(QStringLiteral("third")).top(), probe.boundsOf(QStringLiteral("second")).bottom() - 3);
}

TEST(PdfKitTextTest, ArabicIsShapedRightToLeft)
{
    // Joined letters are narrower than the same letters set apart.
    const auto ctx = context(Qt::RightToLeft);
    const double joined = text(QStringLiteral("ضريبية"), {.size = 20})->layout(ctx, kUnbounded).width();
    double apart = 0;
    for (const QChar c : QStringLiteral("ضريبية")) apart += text(QString(c), {.size = 20})->layout(ctx, kUnbounded).width();
    EXPECT_LT(joined, apart);
    // Start alignment in a right-to-left text is the right edge.
    const PdfProbe probe = render({Page::fixedPage(QSizeF(300, 60), {}, text(QStringLiteral("END"), {.align = Align::Start}), Dir::Rtl)});
    EXPECT_GT(probe.boundsOf(QStringLiteral("END")).right(), 290);
}

TEST(PdfKitTextTest, ATextLaidOutAgainComesOutAsIfLaidOutOnce)
{
    // Rows and tables lay a text out several times (its natural width first, then in its
    // room): whatever came before, the last pass alone must decide its size and drawing.
    constexpr double kNatural = kUnbounded;
    const struct {
        const char* content;
        TextOpts opts;
        std::vector<std::pair<double, Qt::LayoutDirection>> before;
        double room;
        Qt::LayoutDirection dir;
    } cases[] = {
        {"one two three four five", {}, {{kNatural, Qt::LeftToRight}, {40, Qt::LeftToRight}}, 200, Qt::LeftToRight},
        {"one two three four five", {}, {{kNatural, Qt::LeftToRight}, {200, Qt::LeftToRight}}, 40, Qt::LeftToRight},
        {"one two three four five", {.maxLines = 2, .lineHeight = 1.2}, {{60, Qt::LeftToRight}}, 90, Qt::LeftToRight},
        {"1,234,567.89", {.size = 17, .bold = true, .shrinkToFit = true}, {{kNatural, Qt::LeftToRight}, {30, Qt::LeftToRight}}, 200,
         Qt::LeftToRight},
        {"1,234,567.89", {.size = 17, .bold = true, .shrinkToFit = true}, {{200, Qt::LeftToRight}}, 30, Qt::LeftToRight},
        {"Home delivery", {.size = 14, .bold = true}, {{20, Qt::LeftToRight}}, 45, Qt::LeftToRight},
        {"برجر لحم مشوي 12 حبة", {.size = 14, .bold = true, .align = Align::Center}, {{30, Qt::RightToLeft}}, kNatural,
         Qt::RightToLeft},
        {"برجر لحم مشوي 12 حبة", {.size = 14, .bold = true}, {{kNatural, Qt::RightToLeft}}, 50, Qt::RightToLeft},
        {"Total 15.00", {.align = Align::Start}, {{kNatural, Qt::LeftToRight}, {120, Qt::LeftToRight}}, 120, Qt::RightToLeft},
    };
    const auto drawn = [](const W& t) {
        QImage image(int(t->size().width() * 2) + 4, int(t->size().height() * 2) + 4, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(2, 2);
        t->paint(painter, QPointF(1, 1));
        return image;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        const QString content = QString::fromUtf8(c.content);
        const W once = text(content, c.opts);
        const QSizeF expected = once->layout(context(c.dir), c.room);
        const W again = text(content, c.opts);
        for (const auto& [room, dir] : c.before) again->layout(context(dir), room);
        EXPECT_EQ(again->layout(context(c.dir), c.room), expected);
        EXPECT_EQ(again->direction(), once->direction());
        EXPECT_TRUE(drawn(again) == drawn(once));
    }
}

TEST(PdfKitFontsTest, NumbersInArabicTextNeedNoFontButTheDocumentsOwn)
{
    // The numbers of an Arabic text are set apart by invisible direction marks the shipped
    // font has no glyphs for: they must not bring a fallback font into the file.
    const auto embedded = [](const QByteArray& pdf) { return pdf.count("/FontFile2"); };
    const auto pdfOf = [](const QString& content) {
        Document doc(font());
        doc.addPage(Page::rollPage(mm(80), Insets::all(5), text(content, {.size = 14, .dir = Dir::Auto})));
        return doc.toPdf();
    };
    const QByteArray arabic = pdfOf(QStringLiteral("فاتورة رقم 123 بتاريخ 2025-03-01"));
    EXPECT_EQ(embedded(arabic), 1);
    // The numbers still read as printed, with nothing between their digits.
    QStringList words;
    for (const PdfProbe::Word& w : PdfProbe(arabic).words()) words << w.text;
    EXPECT_TRUE(words.contains(QStringLiteral("2025-03-01"))) << words.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(words.contains(QStringLiteral("123"))) << words.join(QLatin1Char('|')).toStdString();

    // Letters the font lacks still come from a font that has them, as before.
    if (QFontDatabase::families(QFontDatabase::Devanagari).isEmpty()) GTEST_SKIP() << "no Devanagari font here";
    EXPECT_GE(embedded(pdfOf(QStringLiteral("مرحبا नमस्ते 12"))), 2);
}

TEST(PdfKitGraphicsTest, SolidDottedAndDashedLines)
{
    // Count the ink runs along the middle of a 200-point rule.
    const auto runs = [](LineStyle style) {
        const PdfProbe probe = render({Page::fixedPage(QSizeF(220, 20), Insets::all(10),
                                                       rule({.thickness = 2, .band = 0, .length = 200, .color = Qt::black, .style = style}),
                                                       Dir::Ltr)});
        const QImage img = probe.render(0, 4.0);
        int count = 0;
        bool inside = false;
        for (int x = 0; x < img.width(); ++x) {
            const bool ink = isInk(img.pixel(x, 40));
            if (ink && !inside) ++count;
            inside = ink;
        }
        return count;
    };
    EXPECT_EQ(runs(LineStyle::Solid), 1);
    EXPECT_GT(runs(LineStyle::Dotted), 30);
    const int dashed = runs(LineStyle::Dashed);
    EXPECT_GT(dashed, 10);
    EXPECT_LT(dashed, runs(LineStyle::Dotted));
}

TEST(PdfKitGraphicsTest, BoxBorderAndImageFromBytes)
{
    QImage red(20, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");

    const W picture = image(png, {.height = 30});
    EXPECT_DOUBLE_EQ(picture->layout(context(), 500).width(), 60);  // proportions kept
    const PdfProbe probe = render({Page::fixedPage(QSizeF(100, 60), {},
                                                   box({.padding = Insets::all(5), .border = Border::all(Side::solid(2))}, picture),
                                                   Dir::Ltr)});
    const QImage img = probe.render(0, 2.0);
    EXPECT_TRUE(isInk(img.pixel(1, 20)));           // the border
    EXPECT_TRUE(isRed(img.pixel(2 * 40, 2 * 20)));  // the picture inside the padding
    EXPECT_FALSE(isRed(img.pixel(2 * 80, 2 * 20))); // nothing beyond the box

    EXPECT_FALSE(isReadableImage(QByteArray("junk")));
    EXPECT_THROW(image(QByteArray("junk")), std::invalid_argument);
}

TEST(PdfKitGraphicsTest, ImageCoversItsBoxWithRoundedCorners)
{
    // A wide red picture with a blue band at each end: covering a square box crops the
    // ends away, fitting it shows them.
    QImage picture(300, 100, QImage::Format_RGB32);
    picture.fill(Qt::red);
    for (int y = 0; y < 100; ++y)
        for (int x : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 290, 291, 292, 293, 294, 295, 296, 297, 298, 299}) picture.setPixel(x, y, qRgb(0, 0, 255));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");

    const auto page = [&](bool cover) {
        return render({Page::fixedPage(QSizeF(100, 100), {},
                                       image(png, {.width = 100, .height = 100, .cover = cover, .radius = cover ? 20.0 : 0.0}),
                                       Dir::Ltr)})
            .render(0, 2.0);
    };
    const QImage covered = page(true);
    EXPECT_TRUE(isRed(covered.pixel(2, 100)));     // the left edge, mid height: red, no band
    EXPECT_TRUE(isRed(covered.pixel(100, 196)));   // the bottom edge is reached
    EXPECT_FALSE(isRed(covered.pixel(2, 2)));      // the corner is rounded off
    EXPECT_FALSE(isBlue(covered.pixel(198, 100)));
    const QImage fitted = page(false);
    EXPECT_TRUE(isBlue(fitted.pixel(2, 100)));     // the whole picture, bands included
    EXPECT_FALSE(isRed(fitted.pixel(100, 196)));   // leaving room above and below
}

TEST(PdfKitGraphicsTest, BarcodeSymbologyChoiceAndValidity)
{
    const struct { const char* value; Symbology expected; } cases[] = {
        {"4006381333931", Symbology::Ean13},   // valid check digit
        {"4006381333932", Symbology::Code128}, // wrong check digit
        {"96385074", Symbology::Ean8},
        {"12345", Symbology::Code128},         // EAN-5 is only an add-on
        {"036000291452", Symbology::UpcA},
        {"04252614", Symbology::UpcE},         // not a valid EAN-8, a valid UPC-E
        {"ABC-123", Symbology::Code128},
        {"400638133393", Symbology::Code128},  // 12 digits with a wrong UPC-A check digit
    };
    for (const auto& c : cases) EXPECT_EQ(chooseSymbology(QString::fromLatin1(c.value)), c.expected) << c.value;

    EXPECT_FALSE(isValidBarcode(Symbology::Ean13, QStringLiteral("400638133393a")));
    EXPECT_FALSE(isValidBarcode(Symbology::Code128, QString()));
    EXPECT_THROW(barcode(Symbology::Ean13, QStringLiteral("4006381333932")), std::invalid_argument);
    EXPECT_THROW(qrCode(QString(), 50), std::invalid_argument);
}

TEST(PdfKitGraphicsTest, BarcodeAndQrAreDrawnAtTheirSize)
{
    const W bars = barcode(Symbology::Ean13, QStringLiteral("4006381333931"), {.width = 116.73, .height = 28.35, .textSize = 10});
    const QSizeF bs = bars->layout(context(), 200);
    EXPECT_DOUBLE_EQ(bs.width(), 116.73);
    EXPECT_GT(bs.height(), 28.35 + 3);
    const W qr = qrCode(QStringLiteral("000000123"), 95.24);
    EXPECT_DOUBLE_EQ(qr->layout(context(), 200).width(), 95.24);

    const PdfProbe probe = render({Page::fixedPage(QSizeF(300, 120), {}, row({bars, qr}), Dir::Ltr)});
    EXPECT_TRUE(probe.text().contains(QStringLiteral("4006381333931")));
    // The QR code's finder pattern: its corner module is dark.
    const QImage img = probe.render(0, 4.0);
    EXPECT_TRUE(isInk(img.pixel(qRound((116.73 + 2) * 4), qRound((120 - 95.24) / 2 * 4 + 8))));
}

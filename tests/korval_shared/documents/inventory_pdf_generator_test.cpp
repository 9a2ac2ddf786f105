// The inventory documents read back: what the roll lists and where it stops, the A4
// tables cut into runs of 15 rows each opened by its head row, and the empty report.
// (The document font's Arabic does not read back; the Latin halves and figures do.)
#include "document_test_support.h"
#include "printed_amounts.h"
#include "../../pdf_probe.h"

#include "korval_shared/documents/reports/inventory_pdf_generator.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <set>

namespace korval::test {
namespace {

// Builds rows named R01, R02 and so on, zero-padded to two digits so that a test can look for one
// row without matching another: R02 is never found inside R20. The figures grow with the row
// number (R03 sells 30.0), while the total sales amount stays 1234.5 whatever the count. The tests
// can therefore look for that one figure, but it is not the sum of these rows.
InventoryReportData reportOf(int items)
{
    InventoryReportData data;
    data.startDate = *DateTime::local(2024, 5, 1);
    // The period ends on the last millisecond of 10 May, and the documents are expected to print
    // that same day as its end.
    data.endDate = *DateTime::local(2024, 5, 10, 23, 59, 59, 999);
    data.generatedAt = *DateTime::local(2024, 5, 11, 8, 5);
    for (int i = 1; i <= items; ++i) {
        auto r = std::make_shared<InventoryItemReport>();
        r->itemName = QStringLiteral("R%1").arg(i, 2, 10, QLatin1Char('0'));
        r->bilingualItemName = r->itemName;
        r->bilingualPrimaryUnit = QStringLiteral("Kilo / Kilo");
        r->currentQty = i;
        r->totalSalesPrice = 10.0 * i;
        r->grossMargin = -12.5;
        data.itemReports.push_back(r);
    }
    // An empty report gets no category at all, which the empty-report test relies on when it
    // expects no Category Summary heading.
    if (items > 0)
        data.categorySummaries.push_back(CategorySummary{.categoryId = QStringLiteral("g"), .categoryName = QStringLiteral("Grains"),
                                                         .bilingualCategoryName = QStringLiteral("Grains"), .itemCount = items,
                                                         .totalSalesAmount = 1234.5});
    data.totals.totalItems = items;
    data.totals.totalSalesAmount = 1234.5;
    return data;
}

// Joins the pages with a line break after each, so the last text of one page cannot run into the
// first of the next and form a false match.
QString allText(const PdfProbe& pdf)
{
    QString text;
    for (int p = 0; p < pdf.pages(); ++p) text += pdf.text(p) + QLatin1Char('\n');
    return text;
}

// Sets both names over those of the café sample. The English name is tried in three states: a real
// name, which prints as "Korval / Cafe", an empty string, and no value.
Device shop(std::optional<QString> english)
{
    Device d = cafeShop({});
    d.shopName = QStringLiteral("Korval");
    d.shopNameEn = std::move(english);
    return d;
}

TEST(InventoryRoll, ListsTheFirstTwentyItemsAndCountsTheRest)
{
    struct Case {
        int items;
        bool moreLine;
    };
    // 20 items just fill the list, 21 leave one over, and 0 checks that the roll still prints its
    // heading, shop name, period and total.
    for (const Case c : {Case{20, false}, Case{21, true}, Case{0, false}}) {
        SCOPED_TRACE(c.items);
        const InventoryReportData data = reportOf(c.items);
        pdf::Document doc = InventoryPdfGenerator::rollDocument(shop(QStringLiteral("Cafe")), font(), data, QStringLiteral("Salma"),
                                                                *DateTime::local(2024, 5, 11, 8, 5));
        const PdfProbe pdf(doc.toPdf());
        ASSERT_EQ(pdf.pages(), 1);
        // 80 mm is 80 / 25.4 × 72 = 226.8 points, hence 227 within a point.
        EXPECT_NEAR(pdf.pageSize().width(), 227, 1);
        const QString text = allText(pdf);
        EXPECT_TRUE(text.contains(QStringLiteral("ITEMS")));
        EXPECT_TRUE(text.contains(QStringLiteral("Korval / Cafe")));
        EXPECT_TRUE(PdfProbe::reads(text, QStringLiteral("2024-05-01")) && PdfProbe::reads(text, QStringLiteral("2024-05-10")));
        EXPECT_TRUE(PdfProbe::reads(text, QStringLiteral("1,234.50")));
        EXPECT_TRUE(text.contains(QStringLiteral("Generated: 2024-05-11 08:05")));
        EXPECT_TRUE(text.contains(QStringLiteral("by Salma")));
        // With 21 items, R21 must be missing from the text while R01 to R20 are present.
        for (int i = 1; i <= c.items; ++i)
            EXPECT_EQ(text.contains(QStringLiteral("R%1").arg(i, 2, 10, QLatin1Char('0'))), i <= 20) << i;
        // "... و 1 صنف آخر" stands between the last listed item and the footer.
        if (c.items > 0) {
            // Lines are trimmed because the searches below match whole lines, and stray spaces
            // would make indexOf return -1.
            QStringList lines;
            for (const QString& line : text.split(QLatin1Char('\n'))) lines << line.trimmed();
            const qsizetype last = lines.indexOf(QStringLiteral("R20"));
            const qsizetype footer = lines.indexOf(QStringLiteral("Generated: 2024-05-11 08:05"));
            ASSERT_TRUE(last > 0 && footer > last) << text.toStdString();
            const QStringList after = lines.mid(last + 1, footer - last - 1);
            // Two lines of text follow the name R20 before the footer in either case; the line
            // counting the rest makes a third. With 21 items it must hold 1 as a word of its own,
            // since 21 − 20 = 1.
            ASSERT_EQ(after.size(), c.moreLine ? 3 : 2) << after.join(QLatin1Char('|')).toStdString();
            if (c.moreLine) { EXPECT_TRUE(after.last().split(QLatin1Char(' ')).contains(QStringLiteral("1"))); }
        }
    }
}

// Checks the cut from word positions as well as from the text, because a count of head rows alone
// would not show that they stand between the right items.
TEST(InventoryA4, ItemsComeInTablesOfFifteenEachOpenedByItsHeadRow)
{
    for (const int items : {15, 16, 40}) {
        SCOPED_TRACE(items);
        const PdfProbe pdf(InventoryPdfGenerator::a4Document(shop(QString()), font(), reportOf(items), QStringLiteral("Salma")).toPdf());
        // Division rounded up: 15 items give 29 / 15 = 1 table, 16 give 30 / 15 = 2, and 40 give
        // 54 / 15 = 3.
        const int tables = (items + 14) / 15;
        const QString text = allText(pdf);
        // A lower bound only, since a table that runs on to a new page shows its head row again
        // there.
        EXPECT_GE(text.count(QStringLiteral("Item Name")), tables);
        EXPECT_TRUE(text.contains(QStringLiteral("Category Summary")));
        EXPECT_TRUE(PdfProbe::reads(text, QStringLiteral("-12.5%")));
        // The shop has an empty English name: no " / " after it.
        EXPECT_FALSE(text.contains(QStringLiteral("Korval /")));
        // Each head row stands between the 15th row of one table and the 1st of the next.
        for (int t = 1; t < tables; ++t) {
            double lastRow = -1, nextRow = -1;
            std::vector<double> heads;
            for (int p = 0; p < pdf.pages(); ++p) {
                for (const PdfProbe::Word& w : pdf.words(p)) {
                    // Puts the words of all pages on one vertical scale. An A4 page is about 842
                    // points high, so 10000 a page keeps them in order: a word 50 points down the
                    // second page gets 10050, below everything on the first.
                    const double y = p * 10000 + w.box.top();
                    // For t = 1 the neighbours are R15 and R16, for t = 2 they are R30 and R31.
                    if (w.text == QStringLiteral("R%1").arg(15 * t, 2, 10, QLatin1Char('0'))) lastRow = y;
                    if (w.text == QStringLiteral("R%1").arg(15 * t + 1, 2, 10, QLatin1Char('0'))) nextRow = y;
                    if (w.text == QStringLiteral("Name")) heads.push_back(y);
                }
            }
            EXPECT_TRUE(std::any_of(heads.begin(), heads.end(), [&](double h) { return lastRow < h && h < nextRow; }));
        }
        for (int p = 0; p < pdf.pages(); ++p) {
            EXPECT_NEAR(pdf.pageSize(p).width(), 595, 1);
            EXPECT_TRUE(pdf.text(p).contains(QStringLiteral("Page %1 of %2 - Generated by Salma").arg(p + 1).arg(pdf.pages())));
            // A page the items table reaches opens with its head row, and carries the
            // title and the period.
            double head = -1, firstRow = -1;
            for (const PdfProbe::Word& w : pdf.words(p)) {
                if (w.text == QStringLiteral("Name") && head < 0) head = w.box.top();
                // Takes only an R followed by a digit and three characters long, so words such as
                // "Report" do not pass for an item row. The size is tested before the character at
                // index 1 is read.
                if (w.text.startsWith(QLatin1Char('R')) && w.text.size() == 3 && w.text[1].isDigit() && firstRow < 0)
                    firstRow = w.box.top();
            }
            // A page without item rows needs no items head, so the check is skipped there. Where
            // there are rows, a smaller top means higher on the page.
            if (firstRow >= 0) {
                EXPECT_GE(head, 0);
                EXPECT_LT(head, firstRow);
            }
            QString page;
            for (const QString& l : pdf.lines(p)) page += l + QLatin1Char('\n');
            EXPECT_TRUE(page.contains(QStringLiteral("Inventory Report")));
            EXPECT_TRUE(page.contains(QStringLiteral("2024-05-10")));
        }
    }
}

// The summary's item sales and purchases are the sums of the printed rows, said to be
// before VAT; the documents' total with VAT stands apart under its own name. Bilingual
// names are whole, each half on lines of its own, nothing drawn over another cell.
TEST(InventoryA4, TheSummaryIsTheSumOfTheRowsOnOneBasisAndNamesAreWhole)
{
    // Starts from the empty report to keep its dates, then adds its own rows and sums up their
    // totals as it goes.
    InventoryReportData data = reportOf(0);
    for (int i = 1; i <= 40; ++i) {
        auto r = std::make_shared<InventoryItemReport>();
        r->itemName = QStringLiteral("فول مدمس بالطحينة والزيت الحار %1").arg(i);
        // The number with its x is the last word of the name, so finding "7x" on the page shows
        // that the name's end was printed, and it cannot be confused with a plain figure.
        r->bilingualItemName = r->itemName + QStringLiteral(" / Fava Beans with Tahini and Hot Oil %1x").arg(i);
        r->bilingualPrimaryUnit = QStringLiteral("طبق / Dish");
        r->totalSalesPrice = 100.25 * i;
        r->totalPurchasePrice = 60.5 * i;
        data.totals.totalItemLineRevenue += r->totalSalesPrice;
        data.totals.totalPurchaseAmount += r->totalPurchasePrice;
        data.itemReports.push_back(r);
    }
    data.totals.totalItems = 40;
    // The rows run from 1 to 40, which add up to 820: sales come to 100.25 × 820 = 82205 and
    // purchases to 60.5 × 820 = 49610. This third figure differs from both, so a summary that
    // mixed up the two bases would fail.
    data.totals.totalSalesAmount = 95432.10;  // the documents, with VAT: not a sum of the rows
    const PdfProbe pdf(InventoryPdfGenerator::a4Document(shop(QString()), font(), data, QStringLiteral("Salma")).toPdf());
    ASSERT_GE(pdf.pages(), 2);
    double sales = 0, purchases = 0;
    QString text;
    std::set<QString> words;
    int favas = 0;
    for (int p = 0; p < pdf.pages(); ++p) {
        for (const QString& line : printed::withoutArabic(pdf.lines(p))) {
            text += line + QLatin1Char('\n');
            // Item rows read from the left: the margin, purchases, then sales.
            const std::vector<double> amounts = printed::amountsIn(line);
            // A line counts as an item row only with a percent sign and exactly two amounts; other
            // lines stay out of the sums.
            if (line.contains(QLatin1Char('%')) && amounts.size() == 2) {
                purchases += amounts[0];
                sales += amounts[1];
            }
        }
        for (const PdfProbe::Word& w : pdf.words(p)) {
            words.insert(w.text);
            // The comparison adds 1 or 0, counting one Fava for each name printed.
            favas += w.text == QStringLiteral("Fava");
        }
        EXPECT_EQ(printed::overlappingWords(pdf, p), (std::vector<std::pair<QString, QString>>{})) << p;
    }
    // Every name whole: none cut at two lines.
    EXPECT_EQ(favas, 40);
    for (int i = 1; i <= 40; ++i) EXPECT_TRUE(words.count(QStringLiteral("%1x").arg(i))) << i;
    // Compared in whole cents, so that small errors from adding doubles do not matter.
    EXPECT_EQ(printed::cents(sales), printed::cents(data.totals.totalItemLineRevenue)) << text.toStdString();
    EXPECT_EQ(printed::cents(purchases), printed::cents(data.totals.totalPurchaseAmount));
    EXPECT_TRUE(text.contains(DoubleActions::formatCurrency(sales))) << text.toStdString();
    EXPECT_TRUE(text.contains(DoubleActions::formatCurrency(purchases)));
    EXPECT_TRUE(text.contains(QStringLiteral("95,432.10")));
}

// With no items the table still prints its head row, exactly once, and everything fits on one
// page.
TEST(InventoryA4, AnEmptyReportHasItsSummaryAndAHeadOnlyItemsTable)
{
    const PdfProbe pdf(InventoryPdfGenerator::a4Document(shop(std::nullopt), font(), reportOf(0), QStringLiteral("Salma")).toPdf());
    ASSERT_EQ(pdf.pages(), 1);
    const QString text = allText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Report Summary")));
    EXPECT_TRUE(text.contains(QStringLiteral("Items Detail")));
    EXPECT_EQ(text.count(QStringLiteral("Item Name")), 1);
    EXPECT_FALSE(text.contains(QStringLiteral("Category Summary")));
    EXPECT_TRUE(PdfProbe::reads(text, QStringLiteral("0.00")));
}

// Goes through generate, which writes a file and returns its path, where the tests above probe
// documents built in memory. The font bytes are deliberately not a font: a readable PDF must come
// out all the same.
TEST(InventoryDocuments, TheFormatPicksTheLayoutAndTheFileIsNamedByIt)
{
    struct Case {
        const char* format;
        const char* prefix;
    };
    // The A4 prefix includes the 1 after the underscore because "inventory_report_" alone would
    // also match the 80 mm names. An empty format must give the roll.
    for (const Case c : {Case{"A4", "inventory_report_1"}, Case{"80mm", "inventory_report_80mm_"}, Case{"", "inventory_report_80mm_"}}) {
        SCOPED_TRACE(c.format);
        const QString path = InventoryPdfGenerator::generate(shop(QString()), QByteArray("not a font"), QString::fromLatin1(c.format),
                                                             reportOf(3), QStringLiteral("Salma"));
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QString::fromLatin1(c.prefix)));
        EXPECT_TRUE(QFileInfo(path).fileName().endsWith(QStringLiteral(".pdf")));
        const PdfProbe pdf = PdfProbe::fromFile(path);
        ASSERT_TRUE(pdf.ok());
        EXPECT_NEAR(pdf.pageSize().width(), QLatin1String(c.format) == QLatin1String("A4") ? 595 : 227, 1);
        QFile::remove(path);
    }
}

}  // namespace
}  // namespace korval::test

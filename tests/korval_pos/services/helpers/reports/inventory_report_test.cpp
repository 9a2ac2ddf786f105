// The inventory report from stored documents to its figures and its printed pages:
// the figures of one item worked end to end through real posting, the rules of which
// lines count (a table of small shops built in memory), and the period's edges read
// from a real database file.
#include "../posting_fixture.h"
#include "../../../../pdf_probe.h"

#include "korval_pos/services/helpers/devices/device_helper.h"
#include "korval_pos/services/helpers/purchasing/purchase_helper.h"
#include "korval_pos/services/helpers/reports/inventory_report_engine.h"
#include "korval_pos/services/helpers/reports/inventory_report_reader.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_shared/documents/reports/inventory_pdf_generator.h"
#include "korval_shared/documents/pdf_kit/pdf_kit.h"

#include <QDate>
#include <QHash>

#include <sqlite3.h>

namespace korval::test {
namespace {

// The user the fixture's buy, sell and report act as, so it must hold the roles for buying,
// selling and reading reports at once. Without "reports" the reader refuses, as the clerk's test
// further down shows, and report() would then hand empty data to the tests.
const User kKeeper{.id = QStringLiteral("u1"), .name = QStringLiteral("Salma"),
                   .roles = {QStringLiteral("sell"), QStringLiteral("sales"), QStringLiteral("sellEdit"), QStringLiteral("buy"), QStringLiteral("purchases"),
                             QStringLiteral("reports")}};

// A local time in 2024, at noon unless an hour is given. The result of DateTime::local is
// dereferenced unchecked, so the month, day and time passed here must exist.
DateTime at(int month, int day, int hour = 12, int minute = 0, int second = 0, int ms = 0)
{
    return *DateTime::local(2024, month, day, hour, minute, second, ms);
}

// Takes the keys in the order the object iterates them, without sorting, so comparing the result
// with a list checks the order of the keys as well as their names.
QStringList keysOf(const Json& j)
{
    QStringList out;
    for (auto it = j.begin(); it != j.end(); ++it) out << qs(it.key());
    return out;
}

// Splits one comma-joined list of key names. Where a list is spread over adjacent literals, each
// piece but the last must end in its comma, or two names run together into one.
QStringList keys(const char* joined) { return QString::fromLatin1(joined).split(QLatin1Char(',')); }

class InventoryReportTest : public PostingFixture {
protected:
    // The base is set up first, because the supplier and the rice are written to its database. The
    // supplier is the one buy() names as "sup-1", so a purchase posted here has a supplier to
    // refer to. Rice has a single unit with a factor of 1, so kilos in a line and kilos in stock
    // are the same number.
    void SetUp() override
    {
        PostingFixture::SetUp();
        addSupplier();
        // Rice by the kilo, none in stock, in the grains; no tax, so the documents'
        // totals are their lines' values.
        db().executeScript(QStringLiteral(
            "INSERT INTO categories (id, name, nameEn) VALUES ('grains', 'حبوب', 'Grains');"
            "INSERT INTO items (id, name, nameEn, unit, qty, taxPerc, category, categoryName, lowStockThreshold, qtyReminderEnabled)"
            "  VALUES ('rice', 'أرز', 'Rice', 'rice-kg', 0, 0, 'grains', 'حبوب', 0, 0);"
            "INSERT INTO item_units (id, item, name, nameEn, qty, price) VALUES ('rice-kg', 'rice', 'كيلو', 'Kilo', 1, 10);"));
    }
    InventoryReportReader reader() { return InventoryReportReader(db()); }

    // Posts a purchase of rice through the purchase helper, paid in full in cash, so that stock
    // moves as it does in real posting: buy(30, 6, …) is worth 180.00. A refusal marks the test as
    // failed but lets it run on with an empty Buy, which has no id to dereference.
    Buy buy(double qty, double price, const DateTime& when)
    {
        const auto bought = service().purchaseHelper->createPurchase(
            kKeeper, Buy{.supplier = QStringLiteral("sup-1"), .supplierName = QStringLiteral("Nile"), .user = *kKeeper.id,
                         .type = QStringLiteral("Cash"), .cash = qty * price, .total = qty * price,
                         .items = {riceBuyLine(qty, price)}, .createdAt = when});
        EXPECT_TRUE(bought) << (bought ? "" : refusalText(bought.refusal()).toStdString());
        return bought ? *bought : Buy{};
    }
    // One line of rice by the kilo. It is shared by buy() and by the purchase return, so the
    // returned line names the same item and unit as the line that was bought.
    static BuyItem riceBuyLine(double qty, double price)
    {
        return BuyItem{.item = QStringLiteral("rice"), .name = QStringLiteral("أرز"), .unit = QStringLiteral("rice-kg"),
                       .qty = qty, .price = price};
    }
    // The selling counterpart of buy(): one line of rice, paid in full in cash and posted through
    // the sales helper, with `when` as the document's time. It returns the stored sale, whose id
    // stamp(), returns and notes need; after a refusal the sale returned is empty.
    Sell sell(double qty, double price, const DateTime& when)
    {
        Sell sale{.user = *kKeeper.id, .userName = kKeeper.name, .type = QStringLiteral("Cash"), .cash = qty * price,
                  .total = qty * price,
                  .items = {SellItem{.item = QStringLiteral("rice"), .name = QStringLiteral("أرز"),
                                     .unit = QStringLiteral("rice-kg"), .unitName = QStringLiteral("كيلو"), .qty = qty,
                                     .price = price}},
                  .createdAt = when};
        const Outcome<Sell> stored = service().salesHelper->createSale(kKeeper, sale);
        EXPECT_TRUE(stored) << (stored ? "" : refusalText(stored.refusal()).toStdString());
        return stored ? *stored : Sell{};
    }
    // Moves a posted document to another time directly in its table, past the helpers. The table's
    // name goes into the text of the statement because SQL cannot bind a name as a parameter; the
    // time and the id are bound. The time is written with toIso(), the same form the rows inserted
    // by hand further down use.
    void stamp(const char* table, const QString& id, const DateTime& when)
    {
        db().execute(QStringLiteral("UPDATE %1 SET createdAt = ? WHERE id = ?").arg(QLatin1String(table)),
                     {ss(when.toIso()), ss(id)});
    }
    // Reads the report as the keeper. The end is exclusive: ten days from 1 May end at 11 May
    // 00:00. A refusal fails the expectation and gives an empty report, so tests that index into
    // itemReports check its size first.
    InventoryReportData report(const DateTime& start, const DateTime& endExclusive, InventoryScope scope = {})
    {
        Outcome<InventoryReportData> data = reader().report(kKeeper, start, endExclusive, scope);
        EXPECT_TRUE(data);
        return data ? std::move(*data) : InventoryReportData{};
    }
    // Joins the text of the pages with a line break after each, so the last words of one page do
    // not run into the first words of the next and make a figure that is on neither.
    static QString pdfText(const QString& path)
    {
        const PdfProbe pdf = PdfProbe::fromFile(path);
        QString text;
        for (int p = 0; p < pdf.pages(); ++p) text += pdf.text(p) + QLatin1Char('\n');
        return text;
    }
};

// Ten days in May: 5 kilos on hand, 30 bought at 6.00 (180.00), 20 sold at 10.00
// (200.00) in the period and 5 the day after: 10 left.
TEST_F(InventoryReportTest, TheFiguresOfTenDaysOfRiceFromBuyingToThePrintedPages)
{
    // The opening stock is set by hand, before anything is posted, because the purchase and the
    // sales then add to and take from this quantity.
    db().execute(QStringLiteral("UPDATE items SET qty = 5 WHERE id = 'rice'"));
    buy(30, 6, at(5, 1, 9));
    sell(12, 10, at(5, 3, 10));
    sell(8, 10, at(5, 10, 23, 59, 59, 500));  // the last day's last second is in
    sell(5, 10, at(5, 11, 0, 0, 0, 0));       // the day after is not

    // From 1 May 00:00 up to 11 May 00:00 is ten days. The sale at 23:59:59.500 on the 10th falls
    // inside, the one at exactly 00:00 on the 11th outside.
    const InventoryReportData worked = report(at(5, 1, 0), at(5, 11, 0));
    ASSERT_EQ(worked.itemReports.size(), 1u);
    const InventoryItemReport& r = *worked.itemReports[0];
    // The stock is what is there now, not what was there when the period ended: the 5 kilos sold
    // on the 11th are missing from it although their sale is not in the report.
    EXPECT_DOUBLE_EQ(r.currentQty, 10);  // 5 + 30 − 25
    // 180.00 paid for 30 kilos. The 5 kilos that were there at the start have no purchase behind
    // them and do not enter the cost.
    EXPECT_DOUBLE_EQ(r.unitCost, 6);
    EXPECT_DOUBLE_EQ(r.totalSalesQty, 20);
    EXPECT_DOUBLE_EQ(r.totalSalesPrice, 200);
    EXPECT_EQ(r.salesCount, 2);
    EXPECT_EQ(r.purchasesCount, 1);
    EXPECT_DOUBLE_EQ(r.totalPurchasePrice, 180);
    // 20 kilos sold against the 10 that are left.
    EXPECT_DOUBLE_EQ(r.turnoverRate, 2);
    // The 20 kilos sold cost 20 × 6 = 120, which leaves 80 of the 200; as a share of the sales
    // that is the 40 on the next line.
    EXPECT_DOUBLE_EQ(r.grossMarginAmount, 80);
    EXPECT_DOUBLE_EQ(r.grossMargin, 40);
    // The 10 kilos left at their cost of 6.00, not at their selling price of 10.00.
    EXPECT_DOUBLE_EQ(r.stockValue, 60);
    // 20 kilos in ten days are 2 a day, so the 10 left last 5 days. The low stock advice and the
    // alert below both follow from this figure.
    EXPECT_DOUBLE_EQ(r.stockDays, 5);
    EXPECT_EQ(r.performanceRating, QStringLiteral("Excellent"));
    EXPECT_EQ(r.recommendations, QStringList{QStringLiteral("Low stock - Consider reordering")});
    ASSERT_EQ(r.unitBreakdowns.size(), 1u);
    EXPECT_DOUBLE_EQ(r.unitBreakdowns[0].maxSalePrice, 10);

    ASSERT_EQ(worked.analytics.alerts.size(), 1u);
    EXPECT_EQ(worked.analytics.alerts[0].type, QStringLiteral("LOW_STOCK"));
    EXPECT_EQ(worked.analytics.alerts[0].message, QStringLiteral("Stock level is low (5.0 days remaining)"));
    ASSERT_EQ(worked.categorySummaries.size(), 1u);
    // Rice is the one item here and grains its one category, so the category holds the whole of
    // the sales and its market share is 100.
    EXPECT_EQ(worked.categorySummaries[0].performanceRating, QStringLiteral("Leading"));
    EXPECT_DOUBLE_EQ(worked.categorySummaries[0].marketShare, 100);
    EXPECT_DOUBLE_EQ(worked.totals.totalSalesAmount, 200);
    EXPECT_DOUBLE_EQ(worked.totals.totalGrossMargin, 40);
    const InventoryHealthScore& health = worked.analytics.healthScore;
    EXPECT_DOUBLE_EQ(health.turnoverScore, 100);
    EXPECT_DOUBLE_EQ(health.marginScore, 80);
    // The one item there is runs low, and so nothing is left of this score, however good turnover
    // and margin are.
    EXPECT_DOUBLE_EQ(health.stockLevelScore, 0);
    EXPECT_DOUBLE_EQ(health.diversificationScore, 10);
    // The four scores do not weigh the same: the plain mean of 100, 80, 0 and 10 would be 47.5. A
    // change to any of the weights shows up here.
    EXPECT_DOUBLE_EQ(health.overallScore, 55.5);
    EXPECT_EQ(health.healthRating, QStringLiteral("Fair"));

    // The pages print what the report holds.
    const Device shop = *service().deviceHelper->getDevice();
    const QByteArray font = pdf::bundledFont(pdf::BundledFont::Regular);
    // Both paper formats are printed from the same data, and the trace names the format in a
    // failure.
    for (const char* format : {"A4", "80mm"}) {
        SCOPED_TRACE(format);
        const QString path = InventoryPdfGenerator::generate(shop, font, QString::fromLatin1(format), worked, kKeeper.name);
        // The A4 name carries no format: a digit follows the prefix at once. Looking for that
        // digit keeps the A4 case from passing on a name that begins with
        // "inventory_report_80mm_".
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QLatin1String(format) == QLatin1String("A4")
                                                              ? QStringLiteral("inventory_report_1")
                                                              : QStringLiteral("inventory_report_80mm_")));
        const QString text = pdfText(path);
        // Sales, purchases, stock value and margin of the worked example, with the decimals they
        // are printed with. The turnover of 2.00 is asked of the A4 page alone.
        QStringList figures = {QStringLiteral("200.00"), QStringLiteral("180.00"), QStringLiteral("60.00"),
                               QStringLiteral("40.0%")};
        if (QLatin1String(format) == QLatin1String("A4")) figures << QStringLiteral("2.00");
        for (const QString& f : figures) EXPECT_TRUE(PdfProbe::reads(text, f)) << f.toStdString() << "\n" << text.toStdString();
    }

    // Every record writes its keys in its fixed order.
    const Json j = worked.toJson();
    EXPECT_EQ(keysOf(j), keys("startDate,endDate,selectedCategory,selectedItem,itemReports,categorySummaries,totals,"
                              "generatedAt,analytics"));
    EXPECT_EQ(keysOf(j["itemReports"][0]),
              keys("itemId,itemName,itemNameEn,bilingualItemName,categoryId,categoryName,categoryNameEn,"
                   "bilingualCategoryName,primaryUnit,primaryUnitEn,bilingualPrimaryUnit,currentQty,currentValue,unitCost,"
                   "salesCount,totalSalesQty,totalSalesPrice,averageSalePrice,maxSalePrice,minSalePrice,purchasesCount,"
                   "totalPurchaseQty,totalPurchasePrice,averagePurchasePrice,maxPurchasePrice,minPurchasePrice,turnoverRate,"
                   "grossMargin,grossMarginAmount,stockValue,stockDays,performanceRating,recommendations,unitBreakdowns"));
    EXPECT_EQ(keysOf(j["itemReports"][0]["unitBreakdowns"][0]),
              keys("unitId,unitName,unitNameEn,bilingualUnitName,conversionFactor,currentQty,salesCount,totalSalesQty,"
                   "totalSalesTax,totalSalesPrice,averageSalePrice,maxSalePrice,minSalePrice,purchasesCount,"
                   "totalPurchaseQty,totalPurchasePrice,averagePurchasePrice,maxPurchasePrice,minPurchasePrice"));
    EXPECT_EQ(keysOf(j["categorySummaries"][0]),
              keys("categoryId,categoryName,categoryNameEn,bilingualCategoryName,itemCount,totalCurrentQty,"
                   "totalCurrentValue,totalSalesAmount,totalPurchaseAmount,categoryTurnover,categoryMargin,marketShare,"
                   "performanceRating"));
    EXPECT_EQ(keysOf(j["totals"]), keys("totalItems,totalCategories,totalCurrentValue,totalSalesAmount,totalItemLineRevenue,"
                                        "totalPurchaseAmount,totalGrossMargin,totalGrossMarginAmount,overallTurnoverRate,"
                                        "averageStockDays,inventoryToSalesRatio"));
    EXPECT_EQ(keysOf(j["analytics"]), keys("topSellingItems,slowMovingItems,highMarginItems,lowStockItems,overstockedItems,"
                                           "categoryPerformance,alerts,healthScore"));
    EXPECT_EQ(keysOf(j["analytics"]["healthScore"]),
              keys("overallScore,turnoverScore,marginScore,stockLevelScore,diversificationScore,healthRating,strengths,"
                   "weaknesses,recommendations"));
    EXPECT_EQ(keysOf(j["analytics"]["alerts"][0]), keys("type,severity,itemId,itemName,message,recommendation,value,createdAt"));
    EXPECT_EQ(keysOf(j["analytics"]["categoryPerformance"][0]),
              keys("categoryId,categoryName,growthRate,profitability,turnoverEfficiency,rank,trend"));
    // The value is 5, a whole number, and still has to be written as a floating-point one, so that
    // a reader of the JSON meets one type whatever the figure.
    EXPECT_TRUE(j["itemReports"][0]["stockDays"].is_number_float());
    // Without a scope the key stays in the object with null as its value; it is not left out.
    EXPECT_TRUE(j["selectedCategory"].is_null());
}

// The end minute is whole; open table orders and documents of other kinds are not sales.
TEST_F(InventoryReportTest, TheEndMinuteIsWholeAndOpenOrdersAreNoSales)
{
    // 100 kilos are more than the 15 that are sold or ordered below, so stock plays no part in
    // what the report counts.
    buy(100, 6, at(5, 1, 9));
    // The quantities are 1, 2, 4 and, for the open order, 8, so the sum tells which documents were
    // counted: 3 is the first two, 7 would add the sale after the end, 11 the open order.
    const Sell inside = sell(1, 10, at(5, 2, 18, 30));
    const Sell lastMs = sell(2, 10, at(5, 2, 18, 30));
    const Sell after = sell(4, 10, at(5, 2, 18, 30));
    // Two of the three sales, posted at the same minute, are moved to either side of the edge: the
    // last millisecond of 18:30 and the first of 18:31.
    stamp("sales", *lastMs.id, at(5, 2, 18, 30, 59, 999));
    stamp("sales", *after.id, at(5, 2, 18, 31, 0, 0));
    Sell order{.user = *kKeeper.id, .userName = kKeeper.name, .type = QStringLiteral("Cash"), .total = 80,
               .tableId = QStringLiteral("t1"), .tableName = QStringLiteral("T1"),
               .items = {SellItem{.item = QStringLiteral("rice"), .name = QStringLiteral("أرز"),
                                  .unit = QStringLiteral("rice-kg"), .qty = 8, .price = 10}}};
    // An assertion, because the update on the next line needs the stored order: without it nothing
    // would match and the test would pass without having tried an open order.
    ASSERT_TRUE(service().salesHelper->saveOpenOrder(kKeeper, order));
    // Puts the open order at noon of the reported day, well inside the period, so that its status
    // is what keeps it out and not its time.
    db().execute(QStringLiteral("UPDATE sales SET createdAt = ? WHERE status = 'open'"), {ss(at(5, 2, 12).toIso())});
    (void)inside;

    // 18:30 as the end minute: up to 18:31:00.000, not including it.
    const InventoryReportData data = report(at(5, 2, 0), at(5, 2, 18, 31));
    ASSERT_EQ(data.itemReports.size(), 1u);
    EXPECT_DOUBLE_EQ(data.itemReports[0]->totalSalesQty, 3);
    EXPECT_EQ(data.itemReports[0]->salesCount, 2);
    // The total leaves the order out as well: 1 and 2 kilos at 10.00 are 30.00, where the order
    // would have added 80.00.
    EXPECT_DOUBLE_EQ(data.totals.totalSalesAmount, 30);
}

// A month of a café: orange juice sold once and returned, croissants and rice sold
// twice and returned once, a credit note on the rice and a debit note on the
// croissants, a purchase returned in part. Sales Analysis counts the sales alone, in
// counts and in values; the purchase return lowers what was bought.
TEST_F(InventoryReportTest, AMonthsSalesAnalysisLeavesReturnsAndNotesOutWhole)
{
    // Both new items start with 20 pieces and have one unit with a factor of 1, so quantities in
    // lines and in stock are the same. They are put in the category rice already has.
    db().executeScript(QStringLiteral(
        "INSERT INTO items (id, name, nameEn, unit, qty, taxPerc, category, categoryName)"
        "  VALUES ('juice', 'عصير برتقال', 'Orange juice', 'juice-cup', 20, 0, 'grains', 'حبوب'),"
        "         ('croissant', 'كرواسون جبن', 'Cheese croissant', 'croissant-piece', 20, 0, 'grains', 'حبوب');"
        "INSERT INTO item_units (id, item, name, nameEn, qty, price) VALUES ('juice-cup', 'juice', 'كوب', 'Cup', 1, 7.25),"
        "  ('croissant-piece', 'croissant', 'حبة', 'Piece', 1, 4.5);"));
    // Builds one line for the sales as well as for the returns and notes on them. The ids serve as
    // names too, since these items are found by id.
    const auto line = [](const char* item, const char* unit, double qty, double price) {
        return SellItem{.item = QLatin1String(item), .name = QLatin1String(item), .unit = QLatin1String(unit),
                        .unitName = QLatin1String(unit), .qty = qty, .price = price};
    };
    // Posts one sale with several lines, paid in cash. The total is added up before the lines are
    // moved into the sale, as they are empty or unspecified afterwards.
    const auto sellLines = [&](std::vector<SellItem> lines, const DateTime& when) {
        double total = 0;
        for (const SellItem& l : lines) total += l.qty * l.price;
        const Outcome<Sell> stored = service().salesHelper->createSale(
            kKeeper, Sell{.user = *kKeeper.id, .userName = kKeeper.name, .type = QStringLiteral("Cash"), .cash = total,
                          .total = total, .items = std::move(lines), .createdAt = when});
        EXPECT_TRUE(stored) << (stored ? "" : refusalText(stored.refusal()).toStdString());
        return stored ? *stored : Sell{};
    };
    // The times count back from now, unlike the fixed dates elsewhere, because the returns and
    // notes below are given no time of their own. With a fixed period in 2024 they could fall
    // outside it and be left out for the wrong reason.
    const DateTime now = DateTime::now();
    const qint64 day = 86'400'000;
    // Rice starts with none in stock, so the purchase is posted first and dated before both sales.
    const Buy bought = buy(10, 6, now.addMs(-27 * day));
    // 7.25 + 2 × 4.50 + 3 × 10.00 = 46.25. The second sale comes to 4.50 + 10.00 = 14.50.
    const Sell first = sellLines({line("juice", "juice-cup", 1, 7.25), line("croissant", "croissant-piece", 2, 4.5),
                                  line("rice", "rice-kg", 3, 10)},
                                 now.addMs(-20 * day));
    const Sell second = sellLines({line("croissant", "croissant-piece", 1, 4.5), line("rice", "rice-kg", 1, 10)},
                                  now.addMs(-6 * day));
    // Four of the ten kilos go back to the supplier at the price they were bought for, which
    // leaves 6 kilos and 36.00.
    ASSERT_TRUE(service().purchaseHelper->processReturn(kKeeper, *bought.id, {riceBuyLine(4, 6)}, QStringLiteral("torn"),
                                                        ReturnKind::Lines));
    const auto expectDone = [](const Outcome<Sell>& done) {
        EXPECT_TRUE(done) << (done ? "" : refusalText(done.refusal()).toStdString());
    };
    // One of each line goes back. For the juice that is all that was sold, and the report must
    // still show it as sold once for 7.25.
    expectDone(service().salesHelper->processReturn(
        kKeeper, *first.id,
        {line("juice", "juice-cup", 1, 7.25), line("croissant", "croissant-piece", 1, 4.5), line("rice", "rice-kg", 1, 10)},
        QStringLiteral("spilt"), ReturnKind::Lines));
    // The notes change a price after the sale: 1.00 less for a kilo of rice, 0.50 more for a
    // croissant. Their lines carry quantities too, so counting them would raise the number sold as
    // well as shift the value.
    expectDone(service().salesHelper->createCreditNote(kKeeper, *second.id, {line("rice", "rice-kg", 1, 1)},
                                                       QStringLiteral("price match")));
    expectDone(service().salesHelper->createDebitNote(kKeeper, *first.id, {line("croissant", "croissant-piece", 1, 0.5)},
                                                      QStringLiteral("filling"), std::nullopt));

    // From 30 days back to an hour ahead, which takes in the purchase of 27 days ago and the
    // documents just made. The hour ahead is needed because the end is exclusive.
    const InventoryReportData data = report(now.addMs(-30 * day), now.addMs(3'600'000));
    // Looks the items up by id, so the test does not depend on their order. The pointers belong to
    // `data` and are good as long as it lives; the size check comes before value(), which gives
    // null for an id that is not there.
    QHash<QString, const InventoryItemReport*> byId;
    for (const auto& r : data.itemReports) byId.insert(r->itemId, r.get());
    ASSERT_EQ(byId.size(), 3);
    const struct {
        const char* item;
        int count;
        double qty, value;
    } expected[] = {{"juice", 1, 1, 7.25}, {"croissant", 2, 3, 13.5}, {"rice", 2, 4, 40}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.item);
        const InventoryItemReport& r = *byId.value(QLatin1String(e.item));
        EXPECT_EQ(r.salesCount, e.count);
        EXPECT_DOUBLE_EQ(r.totalSalesQty, e.qty);
        EXPECT_DOUBLE_EQ(r.totalSalesPrice, e.value);
    }
    const InventoryItemReport& rice = *byId.value(QStringLiteral("rice"));
    EXPECT_DOUBLE_EQ(rice.totalPurchaseQty, 6);
    EXPECT_DOUBLE_EQ(rice.totalPurchasePrice, 36);
    // The purchase and its return are two documents, so the return raises this count while it
    // lowers the quantity and the value above.
    EXPECT_EQ(rice.purchasesCount, 2);
    // The last kilo is the one the customer brought back. The credit note, though also written for
    // one kilo, puts nothing into stock.
    EXPECT_DOUBLE_EQ(rice.currentQty, 3);  // 10 − 4 − 4 + 1
    EXPECT_DOUBLE_EQ(data.totals.totalSalesAmount, 46.25 + 14.5);  // the two sales as sold
}

// The lines come with their documents: as many statements for 30 documents as for 3.
TEST_F(InventoryReportTest, TheStatementsDoNotGrowWithTheDocuments)
{
    // Posts that many purchases and sales on top of those already there, then counts the
    // statements one report runs. The documents are posted before the trace is set, so their own
    // statements are not counted.
    const auto statementsFor = [&](int documents) {
        for (int i = 0; i < documents; ++i) {
            // The index is the minute, which keeps the times apart and allows at most 60 documents
            // a call.
            buy(1, 6, at(5, 2, 9, i));
            sell(1, 10, at(5, 2, 10, i));
        }
        int count = 0;
        // SQLite calls back as a statement starts to run. The lambda must capture nothing to pass
        // as a C function pointer, so the counter reaches it through the context pointer.
        sqlite3_trace_v2(
            db().handle(), SQLITE_TRACE_STMT,
            [](unsigned, void* counter, void*, void*) {
                ++*static_cast<int*>(counter);
                return 0;
            },
            &count);
        const InventoryReportData data = report(at(5, 1, 0), at(5, 11, 0));
        // The trace is taken off before `count` goes out of scope; the connection lives on and
        // would otherwise write through a dangling pointer at its next statement.
        sqlite3_trace_v2(db().handle(), 0, nullptr, nullptr);
        // The second call finds the first call's 3 sales still there and adds 30, hence 33. It
        // also proves that the counted report really read the documents.
        EXPECT_EQ(data.itemReports.at(0)->salesCount, documents == 3 ? 3 : 33);
        return count;
    };
    // The small run has to come first, since the documents add up from call to call.
    const int few = statementsFor(3);
    const int many = statementsFor(30);
    // Without this a trace that counted nothing would give 0 for both runs, and the equality below
    // would hold for no reason.
    EXPECT_GT(few, 0);
    EXPECT_EQ(many, few);
}

// Calls the reader directly, because report() acts as the keeper and fails the test on a refusal.
// The comparison takes in the refusal's argument, so the role that is missing has to be named and
// not just the kind of refusal.
TEST_F(InventoryReportTest, OnlyAHolderOfReportsGetsTheReport)
{
    const User clerk{.id = QStringLiteral("u2"), .roles = {QStringLiteral("sell")}};
    const Outcome<InventoryReportData> refused = reader().report(clerk, at(5, 1, 0), at(5, 2, 0), {});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.refusal(), (Refusal{RefusalCode::MissingRole, {QStringLiteral("reports")}}));
}

// A shop with every kind of document, stored as rows: the report read from the file
// must hold exactly the figures the engine makes of the same documents as records.
// Tea in pieces and cartons of 12 and a second "شاي" with pieces of its own; lines
// without an item id; a line in another item's unit; a unit no longer stored; returns
// of both sides; a document without lines; a credit note, an open order and documents
// outside the period.
TEST_F(InventoryReportTest, TheFileGivesTheFiguresOfTheSameDocumentsAsRecords)
{
    // The stock is written here and stays as it is, since the documents below are inserted as rows
    // and not posted. Salt has no category, and the second "شاي" shares its name with the first,
    // which is what lines without an id are tested against.
    db().executeScript(QStringLiteral(
        "INSERT INTO categories (id, name, nameEn) VALUES ('drinks', 'مشروبات', 'Drinks');"
        "INSERT INTO items (id, name, nameEn, unit, qty, price, category, categoryName)"
        "  VALUES ('tea', 'شاي', 'Tea', 'tea-piece', 30, 7, 'drinks', 'مشروبات'),"
        "         ('tea2', 'شاي', 'Tea', 'tea2-piece', 8, NULL, 'drinks', 'مشروبات'),"
        "         ('salt', 'ملح', 'Salt', 'salt-bag', 5, NULL, NULL, NULL);"
        "INSERT INTO item_units (id, item, name, nameEn, qty) VALUES ('tea-piece', 'tea', 'حبة', 'Piece', 1),"
        "  ('tea-carton', 'tea', 'كرتون', 'Carton', 12), ('tea2-piece', 'tea2', 'حبة', 'Piece', 1),"
        "  ('salt-bag', 'salt', 'كيس', 'Bag', 1);"));
    // An empty English name becomes no name at all, as in a stored line where the column is NULL.
    // Names are read as UTF-8 because they are Arabic; ids and units are plain Latin.
    const auto sl = [](const char* item, const char* name, const char* nameEn, const char* unit, double qty, double price,
                       double tax = 0) {
        return SellItem{.item = QString::fromLatin1(item), .name = QString::fromUtf8(name),
                        .nameEn = *nameEn ? std::optional(QString::fromLatin1(nameEn)) : std::nullopt,
                        .unit = QString::fromLatin1(unit), .qty = qty, .price = price, .tax = tax};
    };
    const auto bl = [](const char* item, const char* name, const char* unit, double qty, double price) {
        return BuyItem{.item = QString::fromLatin1(item), .name = QString::fromUtf8(name), .unit = QString::fromLatin1(unit),
                       .qty = qty, .price = price};
    };
    // The total is given and not added up from the lines, because the two may differ: the lines of
    // s1 come to 145.50 while its total is 141.50. That way the check of the sales total tells
    // which of them was used.
    const auto sale = [](const char* id, const char* type, double total, const DateTime& when, std::vector<SellItem> lines) {
        return Sell{.id = QString::fromLatin1(id), .type = QString::fromLatin1(type), .total = total, .items = std::move(lines),
                    .createdAt = when};
    };
    const auto purchase = [](const char* id, const char* type, double total, const DateTime& when, std::vector<BuyItem> lines) {
        return Buy{.id = QString::fromLatin1(id), .type = QString::fromLatin1(type), .total = total, .items = std::move(lines),
                   .createdAt = when};
    };
    // s1 to s5 lie in the ten days, s7 exactly on the excluded end and s8 one millisecond before
    // the start. In s2 a line without an id is found by its Arabic name and another by "Rice"
    // alone. s4 has a tea line in salt's bag and a time in the last second of its day, which also
    // tests the edge of the one-day period.
    const std::vector<Sell> sales = {
        sale("s1", "Cash", 141.5, at(5, 2, 10),
             {sl("tea", "شاي", "", "tea-carton", 1, 72, 3), sl("tea", "شاي", "", "tea-piece", 3, 6.5),
              sl("tea2", "شاي", "", "tea2-piece", 2, 7), sl("rice", "أرز", "", "rice-kg", 4, 10)}),
        sale("s2", "E-Payment", 30, at(5, 3, 11),
             {sl("tea2", "شاي", "", "tea2-piece", 1, 8), sl("", "شاي", "", "tea-piece", 2, 6),
              sl("", "", "Rice", "rice-kg", 1, 10)}),
        sale("s3", "Return", -6.5, at(5, 4, 9), {sl("tea", "شاي", "", "tea-piece", -1, 6.5)}),
        sale("s4", "Delayed", 15, at(5, 5, 23, 59, 59, 500),
             {sl("salt", "ملح", "", "salt-bag", 2, 3), sl("tea", "شاي", "", "salt-bag", 1, 9)}),
        sale("s5", "Dual", 15, at(5, 5, 12), {}),
        sale("s6", "CreditNote", 1, at(5, 6, 9), {sl("tea", "شاي", "", "tea-piece", 1, 1)}),
        sale("s7", "Cash", 30, at(5, 11, 0), {sl("tea", "شاي", "", "tea-piece", 5, 6)}),
        sale("s8", "Cash", 6, at(4, 30, 23, 59, 59, 999), {sl("tea2", "شاي", "", "tea2-piece", 1, 6)}),
    };
    // The return p2 has a positive quantity and total, unlike the sale's return s3, so it is the
    // type that makes it lower what was bought. In p3 salt comes in the unit "gone", which no item
    // has. p4 would bring the cost of rice far down if its time before the period were ignored.
    const std::vector<Buy> purchases = {
        purchase("p1", "Cash", 213, at(5, 1, 8),
                 {bl("tea", "شاي", "tea-carton", 2, 60), bl("tea", "شاي", "tea-piece", 6, 5.5), bl("rice", "أرز", "rice-kg", 10, 6)}),
        purchase("p2", "Return", 11, at(5, 2, 8), {bl("tea", "شاي", "tea-piece", 2, 5.5)}),
        purchase("p3", "Cash", 28, at(5, 5, 8),
                 {bl("tea2", "شاي", "tea2-piece", 5, 4), bl("salt", "ملح", "gone", 3, 2), bl("", "ملح", "salt-bag", 1, 2)}),
        purchase("p4", "Cash", 100, at(4, 30, 8), {bl("rice", "أرز", "rice-kg", 100, 1)}),
    };
    // A record says "no id" with an empty string and a row says it with NULL. Both have to lead to
    // the same figures, so the empty ones are stored as NULL here.
    const auto orNull = [](const QString& v) { return v.isEmpty() ? Json(nullptr) : Json(ss(v)); };
    // One counter runs through the lines of sales and purchases alike, so no number is given
    // twice.
    int line = 0;
    for (const Sell& s : sales) {
        // Inserted directly and not through the sales helper, so that returns, notes and odd units
        // can be stored exactly as the records above have them and no stock is moved.
        db().execute(QStringLiteral("INSERT INTO sales (id, type, total, createdAt) VALUES (?, ?, ?, ?)"),
                     {ss(*s.id), ss(s.type), s.total, ss(s.createdAt.toIso())});
        for (const SellItem& l : s.items)
            db().execute(QStringLiteral("INSERT INTO sales_items (id, item, name, nameEn, unit, qty, price, tax, invoiceId) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                         {ss(QStringLiteral("sl%1").arg(++line)), orNull(l.item), ss(l.name), orNull(l.nameEn.value_or(QString())),
                          ss(l.unit), l.qty, l.price, l.tax, ss(*s.id)});
    }
    for (const Buy& b : purchases) {
        db().execute(QStringLiteral("INSERT INTO purchases (id, type, total, createdAt) VALUES (?, ?, ?, ?)"),
                     {ss(*b.id), ss(b.type), b.total, ss(b.createdAt.toIso())});
        for (const BuyItem& l : b.items)
            db().execute(QStringLiteral("INSERT INTO purchases_items (id, item, name, unit, qty, price, tax, invoiceId) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                         {ss(QStringLiteral("bl%1").arg(++line)), orNull(l.item), ss(l.name), ss(l.unit), l.qty, l.price, l.tax,
                          ss(*b.id)});
    }
    // An open table order is in the file only: it is no sale.
    db().executeScript(QStringLiteral(
        "INSERT INTO sales (id, type, total, status, createdAt) VALUES ('open1', 'Cash', 54, 'open', '%1');"
        "INSERT INTO sales_items (id, item, name, unit, qty, price, invoiceId) VALUES ('ol1', 'tea', 'شاي', 'tea-piece', 9, 6, 'open1');")
                           .arg(at(5, 3, 12).toIso()));

    // The same documents from memory. The engine is given a pointer to this object, so it must
    // outlive the generate() calls in the loop.
    const InventoryMovements records = InventoryMovements::of(sales, purchases);
    // The two reports are made one after the other, so the time of making them and of their alerts
    // may differ. Those are taken out, and everything else has to be equal.
    const auto comparable = [](const InventoryReportData& data) {
        Json j = data.toJson();
        j.erase("generatedAt");
        for (Json& alert : j["analytics"]["alerts"]) alert.erase("createdAt");
        return j;
    };
    const Category drinks{.id = QStringLiteral("drinks"), .name = QStringLiteral("مشروبات")};
    const Item tea2{.id = QStringLiteral("tea2"), .name = QStringLiteral("شاي"), .unit = QStringLiteral("tea2-piece")};
    struct Period {
        const char* name;
        DateTime start, endExclusive;
        InventoryScope scope;
    };
    // The same documents under two lengths of period and two kinds of scope, so that the reader's
    // choice of rows and the engine's choice of records are compared under each.
    for (const Period& p : {Period{"ten days", at(5, 1, 0), at(5, 11, 0), {}},
                            Period{"one day", at(5, 5, 0), at(5, 6, 0), {}},
                            Period{"a category", at(5, 1, 0), at(5, 11, 0), {.category = drinks}},
                            Period{"an item", at(5, 1, 0), at(5, 11, 0), {.item = tea2}}}) {
        SCOPED_TRACE(p.name);
        const InventoryReportData read = report(p.start, p.endExclusive, p.scope);
        // Both sides take their items from the reader, so stock, units and names are the same and
        // a difference can come only from how the documents were read and chosen.
        const InventoryReportData made = InventoryReportEngine().generate({.start = p.start,
                                                                           .endExclusive = p.endExclusive,
                                                                           .items = reader().items(p.scope),
                                                                           .movements = &records,
                                                                           .selectedCategory = p.scope.category,
                                                                           .selectedItem = p.scope.item});
        EXPECT_EQ(comparable(read), comparable(made));
    }

    // And the figures are the shop's: tea sold 12 + 3 pieces and 2 by its name (the line
    // in salt's bag is no tea unit; the return and the credit note are no sales); bought
    // 24 + 6 − 2 pieces for 120 + 33 − 11.
    const InventoryReportData all = report(at(5, 1, 0), at(5, 11, 0));
    // The items come as rice, tea, the second "شاي" and salt, which the indexes below rely on.
    ASSERT_EQ(all.itemReports.size(), 4u);
    const InventoryItemReport& tea = *all.itemReports[1];
    EXPECT_EQ(tea.itemId, QStringLiteral("tea"));
    EXPECT_DOUBLE_EQ(tea.totalSalesQty, 17);
    // A carton at 72.00, 3 pieces at 6.50 and the 2 pieces found by name at 6.00. The carton's tax
    // of 3 is not part of the value.
    EXPECT_DOUBLE_EQ(tea.totalSalesPrice, 72 + 19.5 + 12);
    // Documents are counted, not lines: s1 once although it has two tea lines, s2, and s4, whose
    // tea line in salt's bag adds no quantity but still counts as a sale.
    EXPECT_EQ(tea.salesCount, 3);
    EXPECT_DOUBLE_EQ(tea.totalPurchaseQty, 28);
    EXPECT_DOUBLE_EQ(tea.unitCost, 142.0 / 28);
    EXPECT_EQ(all.itemReports[2]->salesCount, 2);         // the other "شاي" keeps its own
    EXPECT_DOUBLE_EQ(all.itemReports[0]->totalSalesQty, 5);  // rice, one kilo by its English name
    // A unit that is not found counts as one piece per unit for the cost: 3 at 2.00 and 1 at 2.00
    // are 8.00 for 4.
    EXPECT_DOUBLE_EQ(all.itemReports[3]->unitCost, 8.0 / 4);  // salt: 3 bags in a gone unit and 1 by name
    EXPECT_DOUBLE_EQ(all.totals.totalSalesAmount, 141.5 + 30 + 15 + 15);
}

// ---- the rules, on shops built in memory -------------------------------------------------

Item itemOf(const char* id, const char* name, double stock, std::vector<std::pair<const char*, double>> units,
            std::optional<QString> category = std::nullopt)
{
    // The category's id doubles as its name, and below a unit's id as the unit's name. A factor
    // says how many pieces the unit holds, such as 12 for a carton.
    Item item{.id = QString::fromLatin1(id), .name = QString::fromUtf8(name), .qty = stock, .category = category,
              .categoryName = category};
    for (const auto& [unitId, factor] : units)
        item.units.push_back(ItemUnit{.id = QString::fromLatin1(unitId), .item = item.id.value(),
                                      .name = QString::fromLatin1(unitId), .qty = factor});
    // The first unit in the list becomes the item's own, so the one with a factor of 1 is listed
    // first. An item without units gets an empty one.
    item.unit = item.units.empty() ? QString() : item.units.front().id.value();
    return item;
}

SellItem saleLine(const char* item, const char* name, const char* unit, double qty, double price)
{
    return SellItem{.item = QString::fromLatin1(item), .name = QString::fromUtf8(name), .unit = QString::fromLatin1(unit),
                    .qty = qty, .price = price};
}

// Carries no name, so a purchase line made here can be matched by its item id alone.
BuyItem buyLine(const char* item, const char* unit, double qty, double price)
{
    return BuyItem{.item = QString::fromLatin1(item), .unit = QString::fromLatin1(unit), .qty = qty, .price = price};
}

// The total is the sum of the lines, so a return with a quantity of −2 gets a negative total. The
// time, if not given, is noon on 2 May, inside the default period.
Sell saleOf(const char* type, std::vector<SellItem> lines, const DateTime& when = at(5, 2))
{
    double total = 0;
    for (const SellItem& l : lines) total += l.qty * l.price;
    return Sell{.type = QString::fromLatin1(type), .total = total, .items = std::move(lines), .createdAt = when};
}

// Leaves the total at its default, as the rule cases check what was bought through the figures of
// the lines.
Buy buyOf(const char* type, std::vector<BuyItem> lines, const DateTime& when = at(5, 2))
{
    return Buy{.type = QString::fromLatin1(type), .items = std::move(lines), .createdAt = when};
}

// One small shop with its documents and the figures it must give. The cases fill the fields by
// position, so their order matters, and a case has to write out both dates to reach `expected`
// behind them.
struct RuleCase {
    const char* name;
    std::vector<Item> items;
    std::vector<Sell> sales;
    std::vector<Buy> purchases;
    DateTime start = at(5, 1, 0);
    DateTime endExclusive = at(5, 11, 0);
    // Per item, in order: unit cost, quantity sold, value sold, sales count, quantity
    // bought, value bought, purchases count, stock days.
    std::vector<std::array<double, 8>> expected;
};

// Runs the engine without a database or posting, so a case can hold documents that the helpers
// might not accept, such as a line in another item's unit.
TEST(InventoryRules, WhichLinesCountAndHowTheyAddUp)
{
    // Stock days are the stock over the daily sales. In the first case 15 pieces in ten days are
    // 1.5 a day, and 30 / 1.5 = 20; in the same-day case 4 in one day make 8 / 4 = 2. In the
    // shared-unit case the foreign carton gives the first item a cost of 50 / 1 and a purchase
    // count of 1, but a quantity and value bought of 0.
    const std::vector<RuleCase> cases = {
        {"2 cartons of 12 at 60.00 and 6 pieces at 5.50: 153.00 / 30 = 5.10 a piece",
         {itemOf("tea", "شاي", 30, {{"piece", 1}, {"carton", 12}})},
         {saleOf("Cash", {saleLine("tea", "شاي", "carton", 1, 72), saleLine("tea", "شاي", "piece", 3, 6.5)})},
         {buyOf("Cash", {buyLine("tea", "carton", 2, 60), buyLine("tea", "piece", 6, 5.5)})},
         at(5, 1, 0), at(5, 11, 0),
         {{5.10, 15, 91.5, 1, 30, 153, 1, 20}}},
        {"a same-day report has 1 day",
         {itemOf("tea", "شاي", 8, {{"piece", 1}})},
         {saleOf("Cash", {saleLine("tea", "شاي", "piece", 4, 10)}, at(5, 2, 15))},
         {},
         at(5, 2, 0), at(5, 3, 0),
         {{0, 4, 40, 1, 0, 0, 0, 2}}},
        {"a purchase return lowers what was bought; a sale's return is no sale and is left out whole",
         {itemOf("tea", "شاي", 10, {{"piece", 1}})},
         {saleOf("Cash", {saleLine("tea", "شاي", "piece", 5, 10)}), saleOf("Return", {saleLine("tea", "شاي", "piece", -2, 10)})},
         {buyOf("Cash", {buyLine("tea", "piece", 10, 6)}), buyOf("Return", {buyLine("tea", "piece", 4, 6)})},
         at(5, 1, 0), at(5, 11, 0),
         {{6, 5, 50, 1, 6, 36, 2, 10 / 0.5}}},
        {"two items named alike keep their own sales; a line without an id goes to the first so named",
         {itemOf("a", "شاي", 10, {{"a-piece", 1}}), itemOf("b", "شاي", 10, {{"b-piece", 1}})},
         {saleOf("Cash", {saleLine("a", "شاي", "a-piece", 3, 10), saleLine("b", "شاي", "b-piece", 5, 10)}),
          saleOf("Cash", {saleLine("", "شاي", "a-piece", 1, 10)})},
         {},
         at(5, 1, 0), at(5, 11, 0),
         {{0, 4, 40, 2, 0, 0, 0, 25}, {0, 5, 50, 1, 0, 0, 0, 20}}},
        {"a unit id two items share counts for the line's own item; another item's unit gives no figures but its cost",
         {itemOf("a", "شاي", 10, {{"piece", 1}}), itemOf("b", "قهوة", 6, {{"piece", 1}, {"carton", 12}})},
         {saleOf("Cash", {saleLine("a", "شاي", "piece", 2, 10), saleLine("b", "قهوة", "piece", 3, 5),
                          saleLine("a", "شاي", "carton", 1, 100)})},
         {buyOf("Cash", {buyLine("b", "piece", 4, 3), buyLine("a", "carton", 1, 50)})},
         at(5, 1, 0), at(5, 11, 0),
         {{50, 2, 20, 1, 0, 0, 1, 50}, {3, 3, 15, 1, 4, 12, 1, 20}}},
        {"notes and documents outside the period do not count",
         {itemOf("tea", "شاي", 10, {{"piece", 1}})},
         {saleOf("CreditNote", {saleLine("tea", "شاي", "piece", 1, 10)}), saleOf("DebitNote", {saleLine("tea", "شاي", "piece", 1, 10)}),
          saleOf("Cash", {saleLine("tea", "شاي", "piece", 7, 10)}, at(5, 11, 0)),
          saleOf("Cash", {saleLine("tea", "شاي", "piece", 7, 10)}, at(4, 30, 23, 59, 59, 999))},
         {buyOf("Cash", {buyLine("tea", "piece", 3, 6)}, at(5, 11, 0))},
         at(5, 1, 0), at(5, 11, 0),
         {{0, 0, 0, 0, 0, 0, 0, InventoryReportEngine::kNoSales}}},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        const InventoryMovements moves = InventoryMovements::of(c.sales, c.purchases);
        // No category or item is selected: the list of items alone decides what gets a report.
        const InventoryReportData data =
            InventoryReportEngine().generate({.start = c.start, .endExclusive = c.endExclusive, .items = c.items, .movements = &moves});
        // Stops the test if the number of items is off, before the loop indexes both lists.
        ASSERT_EQ(data.itemReports.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            const InventoryItemReport& r = *data.itemReports[i];
            const auto& e = c.expected[i];
            // Cost and stock days are quotients, such as 153 / 30, and so get a small tolerance;
            // quantities and values are compared more tightly.
            EXPECT_NEAR(r.unitCost, e[0], 1e-9);
            EXPECT_DOUBLE_EQ(r.totalSalesQty, e[1]);
            EXPECT_DOUBLE_EQ(r.totalSalesPrice, e[2]);
            EXPECT_EQ(r.salesCount, int(e[3]));
            EXPECT_DOUBLE_EQ(r.totalPurchaseQty, e[4]);
            EXPECT_DOUBLE_EQ(r.totalPurchasePrice, e[5]);
            EXPECT_EQ(r.purchasesCount, int(e[6]));
            EXPECT_NEAR(r.stockDays, e[7], 1e-9);
        }
    }
}

// Highest, lowest and average prices are brought down to one piece before they are compared.
// Otherwise the carton's 72.00 would be the highest price although it is the cheaper way to buy.
TEST(InventoryRules, PricesCompareAPieceWithAPieceWhateverTheUnit)
{
    // A carton of 12 at 72.00 is 6.00 a piece, cheaper than pieces at 6.50.
    const std::vector<Item> items = {itemOf("tea", "شاي", 30, {{"piece", 1}, {"carton", 12}})};
    const std::vector<Sell> sales = {saleOf("Cash", {saleLine("tea", "شاي", "carton", 1, 72)}),
                                     saleOf("Cash", {saleLine("tea", "شاي", "piece", 3, 6.5)})};
    const std::vector<Buy> purchases = {buyOf("Cash", {buyLine("tea", "carton", 2, 60), buyLine("tea", "piece", 6, 5.5)})};
    const InventoryMovements moves = InventoryMovements::of(sales, purchases);
    const InventoryReportData data =
        InventoryReportEngine().generate({.start = at(5, 1, 0), .endExclusive = at(5, 11, 0), .items = items, .movements = &moves});
    const InventoryItemReport& r = *data.itemReports[0];
    EXPECT_DOUBLE_EQ(r.maxSalePrice, 6.5);
    EXPECT_DOUBLE_EQ(r.minSalePrice, 6);
    // Bought by the carton a piece costs 60 / 12 = 5.00, against 5.50 on its own.
    EXPECT_DOUBLE_EQ(r.maxPurchasePrice, 5.5);
    EXPECT_DOUBLE_EQ(r.minPurchasePrice, 5);
    // Weighted by quantity: 91.50 for 15 pieces is 6.10, while the mean of the two piece prices,
    // 6.00 and 6.50, would be 6.25.
    EXPECT_DOUBLE_EQ(r.averageSalePrice, 91.5 / 15);
    // The carton keeps its own prices in its own breakdown.
    ASSERT_EQ(r.unitBreakdowns.size(), 2u);
    // Breakdowns follow the order of the item's units, so [1] is the carton.
    EXPECT_DOUBLE_EQ(r.unitBreakdowns[1].maxSalePrice, 72);
    // The whole stock expressed in this unit: 30 pieces are 2.5 cartons. It is the same stock the
    // piece's breakdown has, not a share of it, so the breakdowns must not be added up.
    EXPECT_DOUBLE_EQ(r.unitBreakdowns[1].currentQty, 2.5);
}

// Two reports on the same two sales: one with no items, where averages and ratios have nothing to
// divide by, and one for part of the shop, where the documents' total is larger than the value of
// the lines reported.
TEST(InventoryRules, AnEmptyReportAndACategoryFilterThatDoesNotDiluteTheMargin)
{
    // No items: only the documents' total stands; the health score is all weaknesses.
    const std::vector<Sell> sales = {saleOf("Cash", {saleLine("tea", "شاي", "piece", 5, 10)}),
                                     saleOf("Cash", {saleLine("mint", "نعناع", "m", 10, 5)})};
    const InventoryMovements moves = InventoryMovements::of(sales, {});
    // An empty list of items means a report on none; it does not stand for the whole shop.
    const InventoryReportData empty =
        InventoryReportEngine().generate({.start = at(5, 1, 0), .endExclusive = at(5, 11, 0), .items = {}, .movements = &moves});
    EXPECT_TRUE(empty.itemReports.empty());
    // 5 × 10.00 and 10 × 5.00, taken from the documents although no item matches their lines.
    EXPECT_DOUBLE_EQ(empty.totals.totalSalesAmount, 100);
    // With no items there is no margin and no stock to average, and both figures must come out as
    // 0 and not as the result of a division by zero.
    EXPECT_DOUBLE_EQ(empty.totals.totalGrossMargin, 0);
    EXPECT_DOUBLE_EQ(empty.totals.averageStockDays, 0);
    EXPECT_TRUE(empty.analytics.alerts.empty());
    EXPECT_EQ(empty.analytics.healthScore.healthRating, QStringLiteral("Critical"));
    EXPECT_EQ(empty.analytics.healthScore.weaknesses.size(), 4);
    EXPECT_EQ(empty.analytics.healthScore.recommendations.size(), 4);
    const Json j = empty.toJson();
    EXPECT_TRUE(j["itemReports"].empty() && j["analytics"]["alerts"].empty() && j["categorySummaries"].empty());
    EXPECT_EQ(j["totals"]["totalItems"], 0);

    // Tea alone (the other half of the shop's sales is mint): the margin is on the period's
    // sales documents.
    const std::vector<Item> tea = {itemOf("tea", "شاي", 20, {{"piece", 1}}, QStringLiteral("drinks")),
                                   itemOf("salt", "ملح", 0, {{"s", 1}}, QStringLiteral("drinks"))};
    // Gives tea a cost of 6.00 a piece; without a purchase its cost would be 0 and the margin
    // would be all of its sales.
    const std::vector<Buy> bought = {buyOf("Cash", {buyLine("tea", "piece", 10, 6)})};
    const InventoryMovements withCost = InventoryMovements::of(sales, bought);
    const InventoryReportData narrowed =
        InventoryReportEngine().generate({.start = at(5, 1, 0), .endExclusive = at(5, 11, 0), .items = tea, .movements = &withCost});
    EXPECT_DOUBLE_EQ(narrowed.totals.totalSalesAmount, 100);
    // Tea's own lines, 5 × 10.00, next to the 100 of all the period's documents. The two figures
    // are kept apart because the ratios below do not share one divisor.
    EXPECT_DOUBLE_EQ(narrowed.totals.totalItemLineRevenue, 50);
    // Tea earned 50 − 5 × 6 = 20. Measured on its own lines, that would be 40 percent.
    EXPECT_DOUBLE_EQ(narrowed.totals.totalGrossMargin, 20);           // 20 of the documents' 100
    // Tea's 20 pieces at a cost of 6.00 are 120. Unlike the margin, this is divided by the 50 of
    // the items' own lines.
    EXPECT_DOUBLE_EQ(narrowed.totals.inventoryToSalesRatio, 120.0 / 50);
    // 5 pieces in ten days are 0.5 a day, and 20 / 0.5 = 40. Were salt's figure for no sales
    // averaged in, it would swamp this one.
    EXPECT_DOUBLE_EQ(narrowed.totals.averageStockDays, 40);           // salt sold nothing: left out
    // Salt, with no stock and no sales: out of stock and overstocked (no daily sales).
    EXPECT_EQ(narrowed.analytics.alerts.size(), 2u);
}

}  // namespace
}  // namespace korval::test

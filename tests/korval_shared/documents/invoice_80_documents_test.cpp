/*
 * Writes purchase receipts, purchase orders, price previews and shift reports to PDF, then reads
 * them back to check their text, page size and word heights. The data flows from hand-filled
 * records through an Invoice80 call into a file, and from there through rollFile, which checks
 * path and page and returns a PdfProbe for the finer checks. A ScopedAppSupportDir has to exist
 * before the document is made, because the expected path is taken from it. Totals on the records
 * are typed in and not summed from the lines, so changing a line means changing its totals as
 * well. The active language is shared state that the last test switches.
 */
#include "korval_shared/documents/invoice_80.h"
#include "korval_shared/l10n/active_language.h"
#include "korval_shared/utils/session_utils.h"

#include "document_test_support.h"
#include "pdf_probe.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace korval;
using korval::test::PdfProbe;

namespace {

using korval::test::font;

Device shop() { return test::cafeShop({QStringLiteral("0500000001")}); }

// Reads the written file back; checks the one 80 mm page every roll layout makes.
PdfProbe rollFile(const QString& path, const test::ScopedAppSupportDir& dir, const char* name)
{
    // The create functions return the path they wrote. Comparing it with the directory's own path
    // proves both the fixed file name and the folder. These are EXPECT checks, so a wrong path is
    // reported and the probe is still built from whatever path came back.
    EXPECT_EQ(path, dir.filePath(QString::fromLatin1(name)));
    PdfProbe probe = PdfProbe::fromFile(path);
    EXPECT_TRUE(probe.ok());
    EXPECT_EQ(probe.pages(), 1);
    EXPECT_NEAR(probe.pageSize().width(), Invoice80::kRollWidth, 0.5);
    return probe;
}

void expectTexts(const QString& text, std::initializer_list<const char*> expected)
{
    // The whole page text is added to a failure, so a missing amount can be compared with what was
    // really printed. One miss does not stop the loop; the remaining texts are still checked.
    for (const char* e : expected) EXPECT_TRUE(PdfProbe::reads(text, QString::fromUtf8(e))) << e << "\n" << text.toStdString();
}

BuyItem buyLine(const QString& name, double qty, double price, double tax)
{
    BuyItem l;
    l.name = name;
    l.unitName = QStringLiteral("Box");
    l.qty = qty;
    l.price = price;
    l.tax = tax;
    return l;
}

// Lines of 30 and 50 before tax, tax 12, discount 5, total 87.
Buy purchase()
{
    Buy b;
    b.invoiceNo = QStringLiteral("000000042");
    b.userName = QStringLiteral("Clerk One");
    b.supplierName = QStringLiteral("Acme Supplies");
    b.supplierTaxNo = QStringLiteral("311111111111113");
    b.type = QStringLiteral("Cash");
    b.createdAt = *DateTime::local(2024, 5, 1, 16, 5);
    // Follows from the lines: 3 x 1.50 + 2.5 x 3.00 = 12. The total is then 30 + 50 - 5 + 12 = 87.
    b.tax = 12;
    b.discount = 5;
    b.total = 87;
    b.cash = 87;
    b.items = {buyLine(QStringLiteral("Flour"), 3, 10, 1.5), buyLine(QStringLiteral("Sugar"), 2.5, 20, 3)};
    return b;
}

PdfProbe purchaseReceipt(const Buy& b, const Device& d = shop())
{
    // The directory lives only for this call, while the returned probe is queried after it is
    // gone. Callers that need the file itself have to hold their own directory, as the order and
    // preview tests do.
    test::ScopedAppSupportDir dir;
    return rollFile(Invoice80::createBuy(b, QStringLiteral("<svg/>"), d, font(), std::nullopt), dir, "invoice.pdf");
}

}  // namespace

TEST(Invoice80PurchaseTest, PrintsThePurchaseWithItsTaxCaptionAndTotals)
{
    const QString text = purchaseReceipt(purchase()).text();
    expectTexts(text, {"Korval Cafe", "1 Market Street", "Tax Invoice", "Tax No", "300000000000003", "Seller", "Clerk One",
                       "Supplier", "Acme Supplies", "311111111111113", "Type", "2024/05/01 04:05 PM", "Invoice No",
                       "000000042",
                       // 3 at 10 + 1.50 and 2.5 at 20 + 3.00, with their tax, as every
                       // roll document prints its rows.
                       "34.50", "11.50", "Flour", "57.50", "23.00", "2.5", "Items Tax",
                       // The lines before tax, the discount taken off, tax, total.
                       "80.00", "5.00", "12.00", "87.00", "Contacts :", "0500000001", "Come again soon"});
    EXPECT_FALSE(text.contains(QStringLiteral("Simplified")));
    EXPECT_FALSE(text.contains(QStringLiteral("Flour (")));  // no unit on purchase lines
    EXPECT_FALSE(text.contains(QStringLiteral("E-Payment")));
    // This count and the next one work as a pair: the word "Price" occurs once and that one place
    // is the heading, so no totals row uses the word as well.
    EXPECT_EQ(text.count(QStringLiteral("Price incl. VAT")), 1);  // the heading: one meaning
    EXPECT_EQ(text.count(QStringLiteral("Price")), 1);
}

TEST(Invoice80PurchaseTest, VariantsOfThePurchase)
{
    // No tax: neither the caption nor the pre-tax row.
    Buy untaxed = purchase();
    // Only the amounts of the purchase change; its lines keep their 1.50 and 3.00. The missing
    // caption below therefore shows that the purchase's own tax decides, not the tax on its lines.
    untaxed.tax = 0;
    untaxed.discount = 0;
    untaxed.total = 80;
    QString text = purchaseReceipt(untaxed).text();
    EXPECT_FALSE(text.contains(QStringLiteral("Items Tax")));
    EXPECT_EQ(text.count(QStringLiteral("Price")), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("80.00")));

    // Dual: the split below the totals.
    Buy dual = purchase();
    // The type switches the split on; the plain cash purchase above prints no "E-Payment". The
    // parts, 70 and 40, differ from the other amounts of this purchase, so finding them means that
    // the split itself was printed.
    dual.type = QStringLiteral("Dual");
    dual.ePayment = 70;
    dual.cash = 40;
    expectTexts(purchaseReceipt(dual).text(), {"E-Payment", "70.00", "Cash", "40.00"});

    // A return prints its totals with their sign.
    Buy ret = purchase();
    // The quantities stay positive here, and the sign comes from the stored totals alone. The
    // amount before tax is worked back from them: -87 + (-5) - (-12) = -80.
    ret.type = QStringLiteral("Return");
    ret.total = -87;
    ret.cash = -87;
    ret.tax = -12;
    ret.discount = -5;
    text = purchaseReceipt(ret).text();
    expectTexts(text, {"Items Tax", "-80.00", "5.00", "-12.00", "-87.00"});

    // An empty shop tax number still draws its box; a null one and a null supplier tax
    // number leave their rows out.
    Device emptyTax = shop();
    // Assigning QString() leaves the optional filled with an empty text, whereas reset() further
    // down empties the optional itself. The layout treats the two differently, so they must not be
    // swapped.
    emptyTax.taxNo = QString();
    Buy noSupplierTax = purchase();
    // Removed from both receipts, so the height difference and the missing "Tax No" depend on the
    // shop's number alone.
    noSupplierTax.supplierTaxNo.reset();
    const double withBox = purchaseReceipt(noSupplierTax, emptyTax).pageSize().height();
    emptyTax.taxNo.reset();
    const PdfProbe without = purchaseReceipt(noSupplierTax, emptyTax);
    EXPECT_GT(withBox - without.pageSize().height(), 15);
    EXPECT_FALSE(without.text().contains(QStringLiteral("Tax No")));
}

TEST(Invoice80PurchaseTest, QrCodeCarriesTheNumberAndIsLeftOutWithoutOne)
{
    const double withCode = purchaseReceipt(purchase()).pageSize().height();
    Buy unnumbered = purchase();
    // Clearing the number costs the page the code and its spacing: on an 80 mm roll of about 226.8
    // pt that is 95.2 + 30, roughly 125.2 pt. The tolerance of 1.5 pt leaves no room for a text
    // row to disappear along with it.
    unnumbered.invoiceNo.clear();
    const double without = purchaseReceipt(unnumbered).pageSize().height();
    // The code's square and the 15 pt round it.
    EXPECT_NEAR(withCode - without, 0.42 * Invoice80::kRollWidth + 30, 1.5);
}

TEST(Invoice80QuotationTest, PurchaseOrderLinesTotalsAndOptionalRows)
{
    PurchaseOrder order;
    order.orderNo = QStringLiteral("PO-20240501-0007");
    order.userName = QStringLiteral("Clerk One");
    order.supplierName = QStringLiteral("Acme Supplies");
    order.createdAt = *DateTime::local(2024, 5, 1, 9, 30);
    // The lines come to 4 x 2.5 + 1.5 x 2.5 = 13.75; with 2.06 tax the order totals 15.81.
    order.tax = 2.06;
    order.total = 15.81;
    order.notes = QStringLiteral("Deliver before noon");
    PurchaseOrderItem flour;
    flour.name = QStringLiteral("Flour");
    flour.unitName = QStringLiteral("Bag");
    flour.qty = 4;
    flour.price = 2.5;
    // Copied from flour, so salt keeps the price of 2.5 and its line prints 3.75. Changing flour's
    // price above changes both rows.
    PurchaseOrderItem salt = flour;
    salt.name = QStringLiteral("Salt");
    // An empty unit still prints its brackets, as "Salt ()". The price preview below leaves them
    // out for an item without a unit.
    salt.unitName.clear();
    salt.qty = 1.5;
    order.items = {flour, salt};

    test::ScopedAppSupportDir dir;
    QString text = rollFile(Invoice80::createPurchaseOrder(QStringLiteral("<svg/>"), shop(), font(), std::nullopt, order), dir,
                            "purchase_order.pdf")
                       .text();
    expectTexts(text, {"Korval Cafe", "PURCHASE ORDER", "NOT A TAX INVOICE", "Seller", "Clerk One", "Supplier",
                       "Acme Supplies", "2024/05/01 09:30 AM", "Order No", "PO-20240501-0007",
                       // 4 at 2.5; the plain quantity; the unit always in brackets.
                       "10.00", "2.50", "4.0", "Flour (Bag)", "Salt ()", "1.5", "3.75",
                       // The lines' 13.75, tax, total.
                       "Deliver before noon", "0500000001"});
    expectTexts(text, {"13.75", "2.06", "15.81"});
    EXPECT_EQ(text.count(QStringLiteral("Price")), 1);  // the heading
    // The shop has a tax number and a note, and both must stay off an order, which is not a tax
    // invoice. Its contact number is still printed.
    for (const char* absent : {"Tax No", "300000000000003", "Come again soon", "Invoice No", "Type"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(absent))) << absent;

    // No supplier, notes or amounts: no supplier row, no notes, an empty totals table.
    order.supplierName.reset();
    order.notes = QString();
    // The item prices go to zero together with the totals, since the amount before tax would
    // otherwise have lines to show. With nothing to total, the word "Total" is left in the column
    // heading alone.
    order.tax = order.discount = order.total = 0;
    for (PurchaseOrderItem& item : order.items) item.price = 0;
    // Writes to the same path as the first order. That is fine here because the first text has
    // already been read into a string and checked.
    text = rollFile(Invoice80::createPurchaseOrder(QString(), shop(), font(), std::nullopt, order), dir, "purchase_order.pdf")
               .text();
    EXPECT_FALSE(text.contains(QStringLiteral("Supplier")));
    EXPECT_FALSE(text.contains(QStringLiteral("Deliver")));
    EXPECT_EQ(text.count(QStringLiteral("Total")), 1);  // the column heading
    EXPECT_EQ(text.count(QStringLiteral("Price")), 1);
}

TEST(Invoice80QuotationTest, PricePreviewLinesTotalsAndValidity)
{
    PricePreview preview;
    preview.previewNo = QStringLiteral("PV-20240501-0003");
    preview.userName = QStringLiteral("Cashier One");
    preview.customerName = QStringLiteral("Walk-in Guest");
    preview.createdAt = *DateTime::local(2024, 5, 1, 18, 0);
    preview.tax = 3;
    preview.total = 23;
    PricePreviewItem tea;
    tea.name = QStringLiteral("Tea");
    tea.qty = 2;
    tea.price = 7.5;
    // Copying tea also copies its missing unit, so the cake's is set below. The lines make 2 x 7.5
    // + 1 x 5 = 20, and 3 of tax brings the total to 23.
    PricePreviewItem cake = tea;
    cake.name = QStringLiteral("Cake");
    cake.unitName = QStringLiteral("Slice");
    cake.qty = 1;
    cake.price = 5;
    preview.items = {tea, cake};

    test::ScopedAppSupportDir dir;
    QString text = rollFile(Invoice80::createPricePreview(QStringLiteral("<svg/>"), shop(), font(), std::nullopt, preview), dir,
                            "price_preview.pdf")
                       .text();
    expectTexts(text, {"PRICE PREVIEW", "NOT A TAX INVOICE", "Seller", "Cashier One", "Customer", "Walk-in Guest",
                       "2024/05/01 06:00 PM", "Preview No", "PV-20240501-0003", "15.00", "7.50", "2.0", "Cake", "(Slice)",
                       "20.00", "3.00", "23.00", "0500000001"});
    EXPECT_FALSE(text.contains(QStringLiteral("Tea (")));
    EXPECT_FALSE(text.contains(QStringLiteral("Discount")));

    // An empty optional drops the customer row with its caption, in the same way as the supplier
    // row of a purchase order.
    preview.customerName.reset();
    const PdfProbe anonymous =
        rollFile(Invoice80::createPricePreview(QString(), shop(), font(), std::nullopt, preview), dir, "price_preview.pdf");
    EXPECT_FALSE(anonymous.text().contains(QStringLiteral("Customer")));
}

TEST(Invoice80SessionTest, ShiftReportPrintsUsersAndTotals)
{
    // Sara's two sales are deliberately not next to each other: they have to be joined by user,
    // not by neighbouring rows. Omar's tax is 30 + 6 = 36, while his delayed 46 counts as neither
    // cash nor e-payment. The shift's tax is 150 + 30 + 6 - 15 = 171 and its total 1150 + 230 + 46
    // - 115 = 1311.
    const std::vector<Sell> sales = {test::shiftSale("u1", "Sara", "Cash", 1150, 1150, 0, 150),
                                     test::shiftSale("u2", "Omar", "E-Payment", 230, 0, 230, 30),
                                     test::shiftSale("u2", "Omar", "Delayed", 46, 0, 0, 6),
                                     test::shiftSale("u1", "Sara", "Return", -115, -115, 0, -15)};
    SessionUtils summary;
    // The summary has to be filled before it is passed on, because createSession gets the summary
    // and not the sales.
    summary.generateData(sales);

    test::ScopedAppSupportDir dir;
    const DateTime start = *DateTime::local(2024, 5, 1, 8, 0);
    const DateTime finish = *DateTime::local(2024, 5, 1, 21, 5);
    // The finish time comes before the font and the start time comes last. Both are DateTime, so
    // swapping them would compile and print the shift backwards.
    const QString text =
        rollFile(Invoice80::createSession(QStringLiteral("<svg/>"), shop(), finish, font(), summary, start), dir, "session.pdf")
            .text();
    expectTexts(text, {"Korval Cafe", "Session Close", "Start Time", "2024/05/01 08:00 AM", "Finish Time",
                       "2024/05/01 09:05 PM", "User", "Cash", "E-Payment", "Tax",
                       // Sara: 1150 less the 115 returned; tax 150 less 15.
                       "Sara", "1,035.00", "135.00", "Omar", "230.00", "36.00",
                       // Totals: e-payment, cash, delayed, tax, total, the return taken off.
                       "46.00", "171.00", "1,311.00", "Credit"});
    // Sara's cash before the return. Finding it would mean the 115 was not taken off her row.
    EXPECT_FALSE(PdfProbe::reads(text, QStringLiteral("1,150.00")));

    // A shift without sales: five totals of 0.00 and no user rows.
    SessionUtils empty;
    empty.generateData({});
    const QString none =
        rollFile(Invoice80::createSession(QString(), shop(), finish, font(), empty, start), dir, "session.pdf").text();
    EXPECT_EQ(none.count(QStringLiteral("0.00")), 5);
    EXPECT_FALSE(none.contains(QStringLiteral("Sara")));
}

// The totals block's labels print at the size of its amounts, "E-Payment" as "Cash".
TEST(Invoice80SessionTest, TheTotalsLabelsPrintAtTheSizeOfTheirAmounts)
{
    // The total, 1150 + 230 = 1380, equals neither user's takings, so "1,380.00" identifies the
    // totals block.
    const std::vector<Sell> sales = {test::shiftSale("u1", "Sara", "Cash", 1150, 1150, 0, 150),
                                     test::shiftSale("u2", "Omar", "E-Payment", 230, 0, 230, 30)};
    SessionUtils summary;
    summary.generateData(sales);
    const UiLanguage previous = ActiveLanguage::current();
    for (const UiLanguage language : {UiLanguage::English, UiLanguage::Arabic}) {
        SCOPED_TRACE(language == UiLanguage::Arabic ? "ar" : "en");
        // Set before createSession runs, so that the layout is produced under this language. The
        // labels are looked up by their English words in both passes.
        ActiveLanguage::set(language);
        test::ScopedAppSupportDir dir;
        const PdfProbe probe = rollFile(Invoice80::createSession(QStringLiteral("<svg/>"), shop(), *DateTime::local(2024, 5, 1, 21, 5),
                                                                 font(), summary, *DateTime::local(2024, 5, 1, 8, 0)),
                                        dir, "session.pdf");
        // The last of each word is the totals block's (the users' takings come first).
        const auto lastHeight = [&](const QString& text) {
            double height = 0;
            // There is no early exit, so the last matching word wins. A word that is not found
            // gives a height of 0.
            for (const PdfProbe::Word& w : probe.words()) if (w.text == text) height = w.box.height();
            return height;
        };
        const double amount = lastHeight(QStringLiteral("1,380.00"));  // the total
        // Without this check a missing total would have height 0, and labels that were missing too
        // would pass as equal to it.
        ASSERT_GT(amount, 10);
        for (const char* label : {"E-Payment", "Cash", "Tax"}) EXPECT_NEAR(lastHeight(QString::fromLatin1(label)), amount, 0.5) << label;
    }
    ActiveLanguage::set(previous);
}

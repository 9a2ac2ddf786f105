/*
 * Checks the sale receipt and the kitchen ticket as printed PDF files, along with the text helpers
 * and the tax QR payload they build on. The text and QR tests call their functions directly and
 * compare strings or bytes, with decodeTlv taking the payload apart again. The receipt tests start
 * from sale() and shop(), change the few fields under test and go through receipt(), which writes
 * the file and returns a probe for text, page height and ink. Kitchen tickets take another path:
 * they land in the system's temporary folder under new names, so their test removes them itself.
 * The stored totals are typed in and must be kept in step with the lines by hand.
 */
#include "korval_shared/documents/invoice_80.h"
#include "korval_shared/utils/log.h"
#include "korval_shared/documents/pdf_kit/tax_qr.h"

#include "document_test_support.h"
#include "pdf_probe.h"
#include "test_support.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

using namespace korval;
using korval::test::PdfProbe;

namespace {

using korval::test::font;

// Two numbers, so that the receipt test can see both contacts printed and not just the first.
Device shop() { return test::cafeShop({QStringLiteral("0500000001"), QStringLiteral("0500000002")}); }

// Price, tax and discount are all for one unit, and the tax is that of the price before the
// discount. Burger at 10 with tax 1.50 and discount 1 prints (10 - 1) x 1.15 = 10.35 a unit.
SellItem line(const QString& name, const QString& unit, double qty, double price, double tax, double discount = 0,
              const QString& category = QStringLiteral("cat-a"))
{
    SellItem l;
    l.name = name;
    l.unitName = unit;
    l.qty = qty;
    l.price = price;
    l.tax = tax;
    l.discount = discount;
    l.category = category;
    return l;
}

// Lines of 20.70 (2 at 10 less 1, tax 15 %) and 57.50, one fee of 10: net 68, tax
// 10.20, total 88.20; the discount with its tax 2.30.
Sell sale()
{
    Sell s;
    s.invoiceNo = QStringLiteral("000000123");
    s.userName = QStringLiteral("Cashier One");
    s.type = QStringLiteral("Cash");
    s.createdAt = *DateTime::local(2024, 5, 1, 13, 5);
    // Taken from the discounted lines: 2 x 9 x 0.15 + 7.50 = 10.20; the fee of 10 adds none. Net
    // 68 plus the fee and this tax gives the 88.20 below.
    s.tax = 10.2;
    // The discount includes its tax: 2 units x 1 x 1.15 = 2.30.
    s.discount = 2.3;
    s.total = 88.2;
    s.cash = 88.2;
    s.items = {line(QStringLiteral("Burger"), QStringLiteral("Piece"), 2, 10, 1.5, 1),
               line(QStringLiteral("Juice"), QString(), 1, 50, 7.5)};
    SellFee fee;
    fee.name = QStringLiteral("خدمة");
    fee.nameEn = QStringLiteral("Service");
    fee.amount = 10;
    s.fees = {fee};
    return s;
}

PdfProbe receipt(const Sell& s, const Device& d = shop(), std::optional<int> orderNo = std::nullopt,
                 const QString& currency = QStringLiteral("<svg/>"), const std::optional<QByteArray>& logo = std::nullopt)
{
    // Goes out of scope when the function returns, so callers work with the probe and not with the
    // file. Tests may call receipt() several times, even though each call writes the same file
    // name.
    test::ScopedAppSupportDir dir;
    const QString path = Invoice80::createSell(currency, d, font(), logo, s, orderNo);
    EXPECT_EQ(path, dir.filePath(QStringLiteral("invoice.pdf")));
    PdfProbe probe = PdfProbe::fromFile(path);
    EXPECT_TRUE(probe.ok());
    return probe;
}

// Rows of ink, top and bottom, in points.
std::pair<double, double> inkExtent(const PdfProbe& probe)
{
    // Two pixels to the point, so positions come out in steps of half a point.
    const double scale = 2.0;
    const QImage img = probe.render(0, scale);
    int first = -1;
    int last = -1;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            if (qGray(img.pixel(x, y)) < 160) {
                if (first < 0) first = y;
                last = y;
                // One dark pixel settles the row. The rest of it is skipped, and the next row is
                // scanned.
                break;
            }
        }
    }
    // The bottom is the lower edge of the last inked row, hence the + 1. A page without ink gives
    // -0.5 and 0, so a bottom of 0 means that nothing was drawn.
    return {first / scale, (last + 1) / scale};
}

struct Tlv {
    int tag;
    QByteArray value;
};

// Walks the entries one after another: a tag byte, a length byte, then that many bytes of value.
// The bytes 1, 2, 'A', 'B' give tag 1 with "AB" and move the index from 0 to 4, where the loop
// ends. A single byte left at the end is ignored.
std::vector<Tlv> decodeTlv(const QByteArray& bytes)
{
    std::vector<Tlv> out;
    for (qsizetype i = 0; i + 1 < bytes.size();) {
        const int tag = static_cast<unsigned char>(bytes[i]);
        // Plain char can be signed, and a length of 254 would then read as -2 and send the index
        // backwards.
        const int length = static_cast<unsigned char>(bytes[i + 1]);
        out.push_back({tag, bytes.mid(i + 2, length)});
        i += 2 + length;
    }
    return out;
}

}  // namespace

TEST(Invoice80TextsTest, LabelMapsAndTheirFallback)
{
    // A key without a text in a language comes back unchanged, so a missing entry shows on paper
    // as its key and not as a gap.
    const struct { const char* key; const char* arabic; const char* english; } cases[] = {
        {"taxInvoice", "فاتورة ضريبية", "Tax Invoice"},
        {"simpleTaxInvoice", "فاتورة ضريبية مبسطه", "Simplified Tax Invoice"},
        {"dual", "مزدوج", "Mixed"},
        {"delayed", "آجل", "Credit"},
        {"cashCustomer", "عميل نقدي", "cashCustomer"},  // no English text: the key itself
        {"creditNote", "إشعار دائن", "Credit note"},
        {"debitNote", "إشعار مدين", "Debit note"},
        {"noSuchKey", "noSuchKey", "noSuchKey"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Invoice80::arabicText(QString::fromUtf8(c.key)), QString::fromUtf8(c.arabic)) << c.key;
        EXPECT_EQ(Invoice80::englishText(QString::fromUtf8(c.key)), QString::fromUtf8(c.english)) << c.key;
    }
    // The keys can't be had by just lowering the first letter: "E-Payment" loses its hyphen and
    // "Return" becomes "invReturn". "Cash" is accepted in both spellings.
    const struct { const char* type; const char* key; } types[] = {
        {"E-Payment", "ePayment"}, {"Return", "invReturn"}, {"Dual", "dual"},        {"Delayed", "delayed"},
        {"Cash", "cash"},          {"cash", "cash"},        {"CreditNote", "creditNote"}, {"DebitNote", "debitNote"}};
    for (const auto& t : types) EXPECT_EQ(Invoice80::saleTypeKey(QString::fromUtf8(t.type)), QString::fromUtf8(t.key)) << t.type;
}

TEST(Invoice80TextsTest, QuantityAndDateTexts)
{
    // The two forms differ only for whole numbers, where the receipt drops the ".0" that the plain
    // form keeps. Neither rounds: 0.1 + 0.2 prints with all its digits, so a computed quantity
    // shows its floating-point remainder.
    const struct { double qty; const char* receipt; const char* plain; } cases[] = {
        {3.0, "3", "3.0"}, {2.5, "2.5", "2.5"}, {2.05, "2.05", "2.05"}, {0.0, "0", "0.0"}, {-2.0, "-2", "-2.0"}, {0.1 + 0.2, "0.30000000000000004", "0.30000000000000004"}};
    for (const auto& c : cases) {
        EXPECT_EQ(Invoice80::quantityText(c.qty), QString::fromLatin1(c.receipt)) << c.qty;
        EXPECT_EQ(Invoice80::plainQuantityText(c.qty), QString::fromLatin1(c.plain)) << c.qty;
    }
    EXPECT_EQ(Invoice80::dateTimeText(*DateTime::local(2024, 5, 1, 13, 5)), QStringLiteral("2024/05/01 01:05 PM"));
    // Half past midnight covers the hour that a 12-hour clock writes as 12 and not as 00.
    EXPECT_EQ(Invoice80::dateTimeText(*DateTime::local(2024, 12, 31, 0, 30)), QStringLiteral("2024/12/31 12:30 AM"));
}

TEST(TaxQrTest, TlvHoldsTheFiveTagsInOrder)
{
    const TaxQrFields fields{QStringLiteral("متجر كورفال"), QStringLiteral("300000000000003"),
                             QStringLiteral("2024-05-01T10:05:00Z"), QStringLiteral("110.00"), QStringLiteral("15.00")};
    const QByteArray tlv = taxQrTlv(fields);
    // Tag byte, length byte, UTF-8 value: the Arabic name is 21 bytes.
    EXPECT_EQ(static_cast<unsigned char>(tlv[0]), 1);
    // The length counts UTF-8 bytes, not characters. The name has 10 Arabic letters of two bytes
    // and a space: 11 characters but 21 bytes.
    EXPECT_EQ(static_cast<unsigned char>(tlv[1]), fields.sellerName.toUtf8().size());
    EXPECT_EQ(fields.sellerName.toUtf8().size(), 21);

    // The payload is the same byte sequence in Base64, so it is decoded before being split.
    const auto decoded = decodeTlv(QByteArray::fromBase64(taxQrPayload(fields).toLatin1()));
    // Has to stop the test, since the loop below indexes five entries.
    ASSERT_EQ(decoded.size(), 5u);
    const QString expected[] = {fields.sellerName, fields.taxNumber, fields.timestamp, fields.total, fields.tax};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(decoded[i].tag, i + 1);
        EXPECT_EQ(QString::fromUtf8(decoded[i].value), expected[i]);
    }
    // Five headers of two bytes plus the values: 10 + 21 + 15 + 20 + 6 + 5 = 77, which leaves no
    // room for separators or an end mark.
    EXPECT_EQ(tlv.size(), 2 * 5 + 21 + 15 + 20 + 6 + 5);
}

TEST(TaxQrTest, LongValuesAreCutAtAWholeCharacter)
{
    TaxQrFields fields;
    // One length byte allows at most 255 bytes. Cutting there would split the 128th letter, so the
    // value ends at 254 bytes, which is 127 whole letters. The digits below take one byte each and
    // fill all 255.
    fields.sellerName = QString(200, QChar(0x0645));  // 400 bytes of two-byte letters
    fields.taxNumber = QString(300, QLatin1Char('9'));
    const auto decoded = decodeTlv(taxQrTlv(fields));
    ASSERT_EQ(decoded.size(), 5u);
    EXPECT_EQ(decoded[0].value.size(), 254);
    EXPECT_EQ(QString::fromUtf8(decoded[0].value), QString(127, QChar(0x0645)));
    EXPECT_EQ(decoded[1].value.size(), 255);
    // A field that was not filled in still gets its tag, with length 0. Leaving it out would break
    // the fixed run of five.
    EXPECT_TRUE(decoded[2].value.isEmpty());
}

TEST(TaxQrTest, FieldsOfASale)
{
    Sell s = sale();
    const TaxQrFields f = taxQrFieldsOf(shop(), s);
    EXPECT_EQ(f.sellerName, QStringLiteral("Korval Cafe"));
    EXPECT_EQ(f.taxNumber, QStringLiteral("300000000000003"));
    // The code carries UTC, while createdAt was given in local time. The expected text is worked
    // out at run time, so the test holds in whatever time zone it runs.
    EXPECT_EQ(f.timestamp, s.createdAt.toQDateTime().toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")));
    EXPECT_EQ(f.total, QStringLiteral("88.20"));
    EXPECT_EQ(f.tax, QStringLiteral("10.20"));

    Device noTax = shop();
    // A shop without a tax number gives an empty field, not an error.
    noTax.taxNo.reset();
    s.type = QStringLiteral("Return");
    // The sign of a return goes into the code as it is stored, so the QR code and the printed
    // totals agree.
    s.total = -110;
    s.tax = -15;
    const TaxQrFields r = taxQrFieldsOf(noTax, s);
    EXPECT_EQ(r.taxNumber, QString());
    EXPECT_EQ(r.total, QStringLiteral("-110.00"));
    EXPECT_EQ(r.tax, QStringLiteral("-15.00"));
}

TEST(Invoice80ReceiptTest, OneRollPageThatFitsItsContent)
{
    const PdfProbe probe = receipt(sale());
    ASSERT_EQ(probe.pages(), 1);
    EXPECT_NEAR(probe.pageSize().width(), Invoice80::kRollWidth, 0.5);
    // Ink starts under the top margin and the block's 5 pt, and ends with the shop note
    // above the bottom margin, the note box's and the block's spacing.
    const auto [top, bottom] = inkExtent(probe);
    // The 0.5 allowed here is one pixel row of inkExtent.
    EXPECT_GE(top, Invoice80::kMargin + 5 - 0.5);
    EXPECT_LT(top, Invoice80::kMargin + 5 + 16);
    const double below = probe.pageSize().height() - bottom;
    EXPECT_GE(below, Invoice80::kMargin + 5 + 2.5 - 0.5);
    EXPECT_LT(below, Invoice80::kMargin + 5 + 2.5 + 20);

    // Without a note it ends with the QR code and its 15 pt of space.
    Device plain = shop();
    // With the note gone, the QR code is the lowest ink on the page, so the space beneath it can
    // be measured directly.
    plain.note.reset();
    const PdfProbe noNote = receipt(sale(), plain);
    const double qrBelow = noNote.pageSize().height() - inkExtent(noNote).second;
    EXPECT_NEAR(qrBelow, Invoice80::kMargin + 5 + 15, 2.0);

    // Every line adds one row: the page grows with the sale.
    Sell longer = sale();
    // The stored totals are left as they were, because only the page height and the last name
    // matter here. Growing by more than 28 x 20 = 560 pt means over 20 pt a row on average; "Item
    // 27" is the last line, counted from 0.
    for (int i = 0; i < 28; ++i) longer.items.push_back(line(QStringLiteral("Item %1").arg(i), QString(), 1, 5, 0.75));
    const PdfProbe tall = receipt(longer);
    EXPECT_GT(tall.pageSize().height(), probe.pageSize().height() + 28 * 20);
    EXPECT_TRUE(tall.text().contains(QStringLiteral("Item 27")));
}

TEST(Invoice80ReceiptTest, PrintsTheSaleTextsAndAmounts)
{
    const QString text = receipt(sale(), shop(), 41).text();
    for (const char* expected : {"Korval Cafe", "Simplified Tax Invoice", "Tax No", "300000000000003", "Seller",
                                 "Cashier One", "Customer", "Type", "Time", "2024/05/01 01:05 PM", "Invoice No",
                                 "000000123", "Order No", "41", "Burger", "(Piece)", "Juice", "Contacts :", "0500000001",
                                 "0500000002", "Come again soon",
                                 // 2 at 10 less 1, tax 15 %: 10.35 a unit with its tax, 20.70 the line.
                                 "10.35", "20.70", "57.50",
                                 // The lines' net, the fee, the tax, the total, the discount they carried.
                                 "68.00", "Service", "10.00", "10.20", "88.20", "included", "2.30"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // These rows hang on data the plain sale lacks: it has no waiter, its type is Cash and not
    // Dual, and Juice has no unit.
    EXPECT_FALSE(text.contains(QStringLiteral("Waiter")));
    EXPECT_FALSE(text.contains(QStringLiteral("E-Payment")));
    EXPECT_FALSE(text.contains(QStringLiteral("Juice (")));
    EXPECT_EQ(text.count(QStringLiteral("Price")), 1);  // the heading; the pre-tax row says "Total before VAT"
}

TEST(Invoice80ReceiptTest, OptionalRowsFollowTheSale)
{
    // Tax invoice title for an empty customer tax number, but no customer tax row.
    Sell withTaxNo = sale();
    // An empty text still counts as a customer tax number for the title, but not for the row. Only
    // an optional with no value gives the simplified title.
    withTaxNo.customerTaxNo = QString();
    Device noShopTax = shop();
    // Takes the shop's own "Tax No" row off the receipt, so the count of 1 further down can only
    // be the customer's.
    noShopTax.taxNo.reset();
    QString text = receipt(withTaxNo, noShopTax).text();
    EXPECT_TRUE(text.contains(QStringLiteral("Tax Invoice")));
    EXPECT_FALSE(text.contains(QStringLiteral("Simplified")));
    EXPECT_FALSE(text.contains(QStringLiteral("Tax No")));
    withTaxNo.customerTaxNo = QStringLiteral("311111111111113");
    text = receipt(withTaxNo, noShopTax).text();
    EXPECT_EQ(text.count(QStringLiteral("Tax No")), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("311111111111113")));

    // Waiter, table and the dual split.
    Sell dual = sale();
    // The type brings up the split of e-payment and cash. Waiter and table have no such switch;
    // their rows appear because the names are set.
    dual.type = QStringLiteral("Dual");
    dual.waiterName = QStringLiteral("Sam");
    dual.tableName = QStringLiteral("T7");
    dual.ePayment = 60;
    dual.cash = 50;
    text = receipt(dual).text();
    for (const char* expected : {"Waiter", "Sam", "Table", "T7", "E-Payment", "60.00", "Cash", "50.00"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();

    // No tax: no pre-tax row; a zero total: no total row.
    Sell untaxed = sale();
    // 4 x 1.50 = 6, the total set below. "Total" is then found twice, in the column heading and
    // the total row; a taxed receipt has a third in "Total before VAT".
    untaxed.items = {line(QStringLiteral("Bread"), QString(), 4, 1.5, 0)};
    untaxed.tax = 0;
    untaxed.discount = 0;
    untaxed.fees.clear();
    untaxed.total = 6;
    text = receipt(untaxed).text();
    EXPECT_EQ(text.count(QStringLiteral("Price")), 1);
    EXPECT_EQ(text.count(QStringLiteral("Total")), 2);
    // A gift at price 0 makes the total 0, which removes the total row and leaves just the
    // heading.
    untaxed.items = {line(QStringLiteral("Gift"), QString(), 1, 0, 0)};
    untaxed.total = 0;
    text = receipt(untaxed).text();
    EXPECT_EQ(text.count(QStringLiteral("Price")), 1);
    EXPECT_EQ(text.count(QStringLiteral("Total")), 1);  // the column heading only
}

TEST(Invoice80ReceiptTest, ReturnsAndNotesPrintTheirTotalsWithTheirSign)
{
    Sell ret = sale();
    ret.type = QStringLiteral("Return");
    // The fee is cleared below, so the total is -(68 + 10.20) = -78.20 and not -88.20.
    ret.total = -78.2;
    ret.cash = -78.2;
    ret.tax = -10.2;
    ret.discount = -2.3;
    ret.fees.clear();
    // A returned sale has negative quantities, unlike the purchase return, and the unit price
    // stays positive: -2 x 10.35 = -20.70.
    for (SellItem& l : ret.items) l.qty = -l.qty;
    const QString text = receipt(ret).text();
    for (const char* expected : {"-78.20", "-10.20", "-2.30", "-68.00", "-2", "-20.70"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();

    // A note of a lowered price: its lines' net and tax, as stored.
    Sell note = sale();
    // A credit note is stored with positive amounts and prints them so; the type alone adds no
    // minus. Its total is 40 + 6 = 46.
    note.type = QStringLiteral("CreditNote");
    note.items = {line(QStringLiteral("Juice"), QString(), 1, 40, 6)};
    note.total = 46;
    note.tax = 6;
    note.discount = 0;
    note.fees.clear();
    const QString noteText = receipt(note).text();
    for (const char* expected : {"40.00", "6.00", "46.00"})
        EXPECT_TRUE(noteText.contains(QString::fromUtf8(expected))) << expected << "\n" << noteText.toStdString();
    EXPECT_EQ(noteText.count(QStringLiteral("Total")), 3);  // the column, before VAT, the total
}

TEST(Invoice80ReceiptTest, AReceiptPrintedWithoutStoringSaysSoAndCarriesNoNumberOrQrCode)
{
    // As a till prints it: the sale was never stored, so it has no number.
    Sell unsaved = sale();
    unsaved.invoiceNo = QString();
    Device plain = shop();
    // The shop note would be the lowest text on both receipts. Without it the QR code or the
    // closing rule comes last, which the measurement further down relies on.
    plain.note.reset();
    test::ScopedAppSupportDir dir;
    const QString path = Invoice80::createUnsavedSell(QStringLiteral("<svg/>"), plain, font(), std::nullopt, unsaved);
    EXPECT_EQ(path, dir.filePath(QStringLiteral("invoice.pdf")));
    const PdfProbe probe = PdfProbe::fromFile(path);
    ASSERT_TRUE(probe.ok());
    const QString text = probe.text();
    EXPECT_TRUE(text.contains(QStringLiteral("Not saved"))) << text.toStdString();
    // The Arabic half is the shared text (the font's Arabic does not read back).
    EXPECT_EQ(Invoice80::arabicText(QStringLiteral("notSaved")), QStringLiteral("غير محفوظة"));
    EXPECT_FALSE(text.contains(QStringLiteral("Invoice No"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("رقم الفاتورة"))) << text.toStdString();
    // Everything else of the receipt is there: the lines and the totals.
    for (const char* expected : {"Burger", "Juice", "20.70", "57.50", "68.00", "10.20", "88.20"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();

    // The stored receipt ends with its QR code under the last text; this one with the
    // rule under the contacts.
    const auto qrUnder = [](const PdfProbe& p) { return inkExtent(p).second - p.textBounds().bottom(); };
    EXPECT_GT(qrUnder(receipt(sale(), plain)), 0.42 * Invoice80::kRollWidth);
    EXPECT_LT(qrUnder(probe), 20);
    EXPECT_FALSE(receipt(sale(), plain).text().contains(QStringLiteral("Not saved")));
}

TEST(Invoice80ReceiptTest, LogoAddsItsBandAndAnUnreadableLogoIsLeftOut)
{
    // Three times as wide as it is high, so at full roll width it would stand a third of that
    // width high, about 75.6 pt. The page must grow by that much.
    QImage picture(300, 100, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");

    const double plain = receipt(sale()).pageSize().height();
    // The currency is empty here, while the plain receipt uses the default one. That doesn't upset
    // the comparison: the unreadable logo below is printed with an empty currency too and matches
    // the plain height.
    const double withLogo = receipt(sale(), shop(), std::nullopt, QString(), png).pageSize().height();
    EXPECT_NEAR(withLogo - plain, Invoice80::kRollWidth / 3, 1.5);

    // Has to exist before the receipt is made, to catch the message logged along the way. The
    // receipt itself is still printed, without the logo's band.
    LogCapture log;
    const double broken = receipt(sale(), shop(), std::nullopt, QString(), QByteArray("not an image")).pageSize().height();
    EXPECT_NEAR(broken, plain, 0.5);
    EXPECT_TRUE(log.containsPrefix(QStringLiteral("Receipt logo skipped")));
}

TEST(Invoice80KitchenTest, TicketListsTheGroupsAndGetsANewFileEachTime)
{
    const std::vector<KitchenGroup> groups = {
        {QStringLiteral("Grill"), {line(QStringLiteral("Burger"), QStringLiteral("Piece"), 2, 10, 1.5),
                                    line(QStringLiteral("Steak"), QString(), 1.5, 40, 6)}}};
    const QString first = Invoice80::createKitchenOrder(QStringLiteral("Walk-in Guest"), shop(), font(), groups, 41);
    const QString second = Invoice80::createKitchenOrder(std::nullopt, shop(), font(), groups, std::nullopt);
    // Both tickets come from the same groups, and still the second must not overwrite the first.
    // The receipts, in contrast, reuse one fixed file name.
    EXPECT_NE(first, second);
    EXPECT_EQ(QFileInfo(first).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    EXPECT_TRUE(first.endsWith(QStringLiteral(".pdf")));

    const PdfProbe probe = PdfProbe::fromFile(first);
    ASSERT_EQ(probe.pages(), 1);
    EXPECT_NEAR(probe.pageSize().width(), Invoice80::kRollWidth, 0.5);
    const QString text = probe.text();
    // The ticket shows quantities in the plain form, "2.0" where a receipt prints "2", and sets
    // the group's name between dashes.
    for (const char* expected : {"Korval Cafe", "Order No", "41", "Customer", "Walk-in Guest", "--- Grill ---",
                                 "2.0", "Burger (Piece)", "1.5", "Steak"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Steak (")));

    const PdfProbe bare = PdfProbe::fromFile(second);
    EXPECT_FALSE(bare.text().contains(QStringLiteral("Order No")));
    EXPECT_FALSE(bare.text().contains(QStringLiteral("Customer")));
    // The block without order number and customer is empty: the ticket is shorter.
    EXPECT_LT(bare.pageSize().height(), probe.pageSize().height() - 20);

    // No groups at all still gives a valid ticket of one page.
    const QString empty = Invoice80::createKitchenOrder(std::nullopt, shop(), font(), {}, std::nullopt);
    EXPECT_EQ(PdfProbe::fromFile(empty).pages(), 1);
    // The tickets lie in the shared temporary folder and no scoped directory covers them, so they
    // are deleted here by hand.
    for (const QString& f : {first, second, empty}) QFile::remove(f);
}

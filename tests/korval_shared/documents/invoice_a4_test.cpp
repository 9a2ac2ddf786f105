#include "korval_shared/l10n/active_language.h"
#include "korval_shared/utils/extensions.h"
#include "korval_shared/documents/invoice_a4.h"
#include "korval_shared/utils/log.h"

#include "document_test_support.h"
#include "pdf_probe.h"
#include "printed_amounts.h"
#include "sample_documents.h"
#include "test_support.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include <algorithm>
#include <numeric>
#include <set>

#include <gtest/gtest.h>

using namespace korval;
using korval::test::PdfProbe;
namespace samples = korval::test::samples;

namespace {

using korval::test::font;

class LanguageScope {
public:
    explicit LanguageScope(UiLanguage language) : m_previous(ActiveLanguage::current()) { ActiveLanguage::set(language); }
    ~LanguageScope() { ActiveLanguage::set(m_previous); }

private:
    UiLanguage m_previous;
};

Device shop()
{
    Device d;
    d.shopName = QStringLiteral("Korval Market");
    d.shopNameEn = QStringLiteral("Korval Market Ltd");
    d.address = QStringLiteral("1 Market Street");
    d.taxNo = QStringLiteral("300000000000003");
    d.regNo = QStringLiteral("1010101010");
    d.contacts = {QStringLiteral("0500000001"), QString()};
    d.note = QStringLiteral("Goods sold are not returned after 7 days");
    return d;
}

QByteArray pngLogo()
{
    QImage picture(300, 100, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png;
}

// Every page read back, with its size.
struct Pages {
    std::vector<QString> texts;
    std::vector<QSizeF> sizes;

    int count() const { return static_cast<int>(texts.size()); }
    // The page numbers (from 1) whose text holds `needle`.
    std::vector<int> holding(const QString& needle) const
    {
        std::vector<int> out;
        for (int i = 0; i < count(); ++i)
            if (texts[static_cast<std::size_t>(i)].contains(needle)) out.push_back(i + 1);
        return out;
    }
    QString all() const
    {
        QString joined;
        for (const QString& t : texts) joined += t + QLatin1Char('\n');
        return joined;
    }
};

Pages read(const QString& path)
{
    const PdfProbe probe = PdfProbe::fromFile(path);
    EXPECT_TRUE(probe.ok()) << path.toStdString();
    Pages pages;
    // Beside the currency sign the reader moves a minus ahead of the space before its
    // digits ("- 122.00"): it resolves the neutral sign with the Arabic next to it.
    static const QRegularExpression detachedMinus(QStringLiteral("-\\s+(?=\\d)"));
    for (int i = 0; i < probe.pages(); ++i) {
        pages.texts.push_back(probe.text(i).replace(detachedMinus, QStringLiteral("-")));
        pages.sizes.push_back(probe.pageSize(i));
    }
    return pages;
}

void expectA4(const Pages& pages)
{
    for (const QSizeF& size : pages.sizes) {
        EXPECT_NEAR(size.width(), 595, 1);
        EXPECT_NEAR(size.height(), 842, 1);
    }
}

void expectContains(const QString& text, std::initializer_list<const char*> needles)
{
    for (const char* needle : needles)
        EXPECT_TRUE(text.contains(QString::fromUtf8(needle))) << needle << "\n" << text.toStdString();
}

// A signed amount, also as the reader gives it back when it takes the amount between two
// Arabic texts for a right-to-left run ("-3.00" read as "00.3 -").
bool hasAmount(const QString& text, const QString& amount)
{
    QString reversed = amount.mid(1);
    std::reverse(reversed.begin(), reversed.end());
    return text.contains(amount) ||
           (amount.startsWith(QLatin1Char('-')) &&
            text.contains(QRegularExpression(QRegularExpression::escape(reversed) + QStringLiteral("\\s*-"))));
}

// "p  / n" or "p / n", whatever spacing the text extraction keeps.
bool hasPageText(const QString& text, int page, int count)
{
    return text.contains(QRegularExpression(QStringLiteral("(^|\\D)%1\\s*/\\s*%2(\\D|$)").arg(page).arg(count)));
}

// ---- Sale fixtures ----

SellItem sellLine(const QString& name, double qty, double price, double tax)
{
    SellItem l;
    l.name = name;
    l.qty = qty;
    l.price = price;
    l.tax = tax;
    return l;
}

// Two lines: 2 x 10 with unit tax 1.5, 1 x 100 with unit tax 15; tax 18, total 138.
Sell twoLineSale()
{
    Sell s;
    s.invoiceNo = QStringLiteral("000000123");
    s.userName = QStringLiteral("Cashier One");
    s.type = QStringLiteral("Cash");
    s.createdAt = *DateTime::local(2025, 3, 7, 16, 5);
    s.items = {sellLine(QStringLiteral("Widget"), 2, 10, 1.5), sellLine(QStringLiteral("Gadget"), 1, 100, 15)};
    s.tax = 18;
    s.total = 138;
    s.cash = 138;
    return s;
}

// `count` lines of 10 with unit tax 1.5.
Sell saleWithLines(int count)
{
    Sell s = twoLineSale();
    s.items.clear();
    for (int i = 1; i <= count; ++i) s.items.push_back(sellLine(QStringLiteral("Line%1x").arg(i), 1, 10, 1.5));
    s.tax = 1.5 * count;
    s.total = s.cash = 11.5 * count;
    return s;
}

Pages taxInvoice(const Sell& sale, std::optional<int> orderNo = std::nullopt, const Device& d = shop(),
                 const std::optional<QByteArray>& logo = std::nullopt)
{
    test::ScopedAppSupportDir dir;
    const QString path = InvoiceA4::createSell(d, font(), logo, sale, orderNo);
    EXPECT_EQ(path, dir.filePath(QStringLiteral("invoice.pdf")));
    return read(path);
}

// ---- Purchase fixtures ----

// `count` lines of 2 at 12.50 with unit tax 1.875, under a discount of 7.25.
Buy purchaseWithLines(int count)
{
    Buy b;
    b.invoiceNo = QStringLiteral("PU-2025-000000042");
    b.userName = QStringLiteral("Buyer One");
    b.type = QStringLiteral("Cash");
    b.supplierName = QStringLiteral("Acme Supplies");
    b.supplierTaxNo = QStringLiteral("399999999999993");
    b.createdAt = *DateTime::local(2025, 3, 7, 16, 5);
    for (int i = 1; i <= count; ++i) {
        BuyItem l;
        l.name = QStringLiteral("Part%1x").arg(i);
        l.qty = 2;
        l.price = 12.5;
        l.tax = 1.875;
        b.items.push_back(l);
    }
    b.discount = 7.25;
    b.tax = 3.75 * count;
    b.total = b.cash = 25 * count - b.discount + b.tax;
    return b;
}

Pages purchaseInvoice(const Buy& purchase, const Device& d = shop())
{
    test::ScopedAppSupportDir dir;
    const QString path = InvoiceA4::createBuy(purchase, d, std::nullopt);
    EXPECT_EQ(path, dir.filePath(QStringLiteral("invoice.pdf")));
    return read(path);
}

// ---- Statement fixtures ----

StatementUtils statementWithRows(int count)
{
    StatementUtils s;
    // One-word names: the reader orders the words of a Latin name on a right-to-left
    // line from the right.
    s.account = Account{.id = QStringLiteral("acc-a"), .name = QStringLiteral("MainCash"), .accountNo = QStringLiteral("1101"),
                        .type = QStringLiteral("debtor")};
    s.openingBalance = 777;
    double balance = s.openingBalance;
    for (int i = 1; i <= count; ++i) {
        JournalEntry e;
        e.serialNo = QStringLiteral("JE%1x").arg(i, 4, 10, QLatin1Char('0'));
        e.date = *DateTime::local(2025, 1, 31);
        e.note = QStringLiteral("Note%1x").arg(i);
        JournalEntryLine l;
        l.accountId = QStringLiteral("acc-a");
        l.debit = 10;
        e.lines = {l};
        balance += 10;
        s.segments.push_back({e, l, balance});
    }
    s.closingBalance = balance + 0.25;  // told apart from every row's balance
    return s;
}

Pages statementPdf(const StatementUtils& s)
{
    test::ScopedAppSupportDir dir;
    const QString path = InvoiceA4::createAccountStatement(shop(), *DateTime::local(2025, 1, 31), font(),
                                                           *DateTime::local(2025, 1, 1), s, QStringLiteral("Report User"));
    EXPECT_EQ(path, dir.filePath(QStringLiteral("sheet_1.pdf")));
    return read(path);
}

// ---- Report fixtures ----

SalesUtils salesWith(int count, std::optional<User> user = std::nullopt, std::optional<Account> account = std::nullopt)
{
    std::vector<Sell> sales;
    for (int i = 1; i <= count; ++i) {
        Sell s;
        s.invoiceNo = QStringLiteral("S%1x").arg(i);
        s.type = QStringLiteral("Cash");
        s.createdAt = *DateTime::local(2025, 2, 3, 10);
        s.items = {sellLine(QStringLiteral("x"), 1.5, 1, 0)};
        s.tax = 1;
        s.total = 11;
        s.cash = 11;
        sales.push_back(s);
    }
    SalesUtils utils;
    utils.generateData(sales, account, user);
    return utils;
}

Pages salesReportPdf(const SalesUtils& report)
{
    test::ScopedAppSupportDir dir;
    const QString path = InvoiceA4::createSalesReport(shop(), *DateTime::local(2025, 2, 28, 23, 59), font(), report,
                                                      *DateTime::local(2025, 2, 1));
    EXPECT_EQ(path, dir.filePath(QStringLiteral("sheet_1.pdf")));
    return read(path);
}

}  // namespace

// ---- Texts ------------------------------------------------------------------------------------

TEST(InvoiceA4TextsTest, LabelsFollowTheActiveLanguage)
{
    const struct {
        const char* type;
        const char* english;
        const char* arabic;
    } types[] = {{"E-Payment", "Deposit", "دفع إلكتروني"},  {"Return", "Return", "مرتجع"},
                 {"Dual", "Dual", "مزدوج"},                 {"Delayed", "Delayed", "مؤجل"},
                 {"CreditNote", "Credit note", "إشعار دائن"}, {"DebitNote", "Debit note", "إشعار مدين"},
                 {"Cash", "Cash", "نقدي"},                  {"cash", "Cash", "نقدي"}};
    const struct {
        const char* type;
        const char* english;
        const char* arabic;
    } titles[] = {{"outgoing", "Pay", "صرف"},         {"cash_out", "Pay", "صرف"},     {"expense", "Pay", "صرف"},
                  {"supplier_payment", "Pay", "صرف"}, {"cash_in", "Receive", "قبض"}, {"customer_payment", "Receive", "قبض"},
                  {"cash_transfer", "Transfer", "تحويل"}, {"opening", "opening", "opening"}};
    for (const UiLanguage language : {UiLanguage::English, UiLanguage::Arabic, UiLanguage::NoView}) {
        LanguageScope scope(language);
        const bool english = language == UiLanguage::English;
        for (const auto& t : types)
            EXPECT_EQ(InvoiceA4::saleTypeLabel(QString::fromUtf8(t.type)), QString::fromUtf8(english ? t.english : t.arabic)) << t.type;
        for (const auto& t : titles)
            EXPECT_EQ(InvoiceA4::bondTitle(QString::fromUtf8(t.type)), QString::fromUtf8(english ? t.english : t.arabic)) << t.type;
    }
    EXPECT_EQ(InvoiceA4::dateText(*DateTime::local(2025, 1, 31, 23, 59)), QStringLiteral("2025-01-31"));
    EXPECT_EQ(InvoiceA4::pageText(2, 3), QStringLiteral("2  / 3"));
}

TEST(InvoiceA4TextsTest, NumbersKeepTheirOrderInBothLanguages)
{
    // Every amount of a return reads sign first, as a person reads it off the paper; a
    // date or a number in an Arabic note keeps its order.
    static const QRegularExpression signAfter(QStringLiteral("\\d\\.\\d\\d\\s*-(?!\\d)|-\\s+\\d"));
    const auto text = [](const QString& path) {
        const PdfProbe probe = PdfProbe::fromFile(path);
        EXPECT_TRUE(probe.ok());
        QString joined;
        for (const QString& line : test::printed::visualLines(probe)) joined += line + QLatin1Char('\n');
        return joined;
    };
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        LanguageScope language(arabic ? UiLanguage::Arabic : UiLanguage::English);
        test::ScopedAppSupportDir dir;
        const Sell saleReturn = samples::saleReturn(arabic);
        const Buy purchaseReturn = samples::purchaseReturn(arabic);
        const struct {
            QString text;
            double total;
        } returns[] = {
            {text(InvoiceA4::createSell(samples::shop(arabic), font(), std::nullopt, saleReturn, std::nullopt,
                                        QStringLiteral("000000321"))),
             saleReturn.total},
            {text(InvoiceA4::createBuy(purchaseReturn, samples::shop(arabic), std::nullopt, QStringLiteral("000000042"))),
             purchaseReturn.total},
        };
        for (const auto& r : returns) {
            EXPECT_FALSE(r.text.contains(signAfter)) << r.text.toStdString();
            EXPECT_TRUE(r.text.contains(DoubleActions::formatCurrency(r.total))) << r.text.toStdString();
        }

        const QString voucher = text(InvoiceA4::createBond(samples::voucher(arabic), samples::shop(arabic), QStringLiteral("Cash"),
                                                           std::nullopt, QStringLiteral("Acme Supplies")));
        for (const char* kept : {"2025-03-01", "000000042", "1,234,567.89"})
            EXPECT_EQ(voucher.count(QString::fromLatin1(kept)), 2) << kept << "\n" << voucher.toStdString();
        EXPECT_FALSE(voucher.contains(QStringLiteral("01-03-2025"))) << voucher.toStdString();
    }
}

// ---- Tax invoice ------------------------------------------------------------------------------

TEST(InvoiceA4SellTest, TwelveLinesAPageWithTheWholeSaleOnEveryPage)
{
    LanguageScope english(UiLanguage::English);
    const struct {
        int lines;
        int pages;
        int lastOnPage;  // the page of the last line
    } cases[] = {{12, 1, 1}, {13, 2, 2}, {24, 2, 2}, {25, 3, 3}};
    for (const auto& c : cases) {
        const Pages pages = taxInvoice(saleWithLines(c.lines));
        ASSERT_EQ(pages.count(), c.pages) << c.lines;
        expectA4(pages);
        EXPECT_EQ(pages.holding(QStringLiteral("Line1x")), std::vector<int>{1});
        EXPECT_EQ(pages.holding(QStringLiteral("Line%1x").arg(c.lines)), std::vector<int>{c.lastOnPage}) << c.lines;
        if (c.lines > 12) {
            EXPECT_EQ(pages.holding(QStringLiteral("Line13x")), std::vector<int>{2});
        }
        for (int p = 1; p <= c.pages; ++p) {
            const QString& t = pages.texts[static_cast<std::size_t>(p - 1)];
            EXPECT_TRUE(hasPageText(t, p, c.pages)) << c.lines << " page " << p << "\n" << t.toStdString();
            // The header and the whole sale's totals stand on every page.
            expectContains(t, {"Korval Market", "000000123", "Total Price", "Goods sold are not returned"});
            EXPECT_TRUE(t.contains(DoubleActions::formatCurrency(11.5 * c.lines))) << c.lines;
        }
    }
    // Rows are numbered on across pages: page 2 starts at 13.
    const Pages two = taxInvoice(saleWithLines(13));
    EXPECT_TRUE(two.texts[1].contains(QRegularExpression(QStringLiteral("(^|\\D)13(\\D|$)"))));

    // A sale without lines still gets a page, numbered 1 / 1.
    const Pages empty = taxInvoice(saleWithLines(0));
    ASSERT_EQ(empty.count(), 1);
    EXPECT_TRUE(hasPageText(empty.texts[0], 1, 1));
}

TEST(InvoiceA4SellTest, EveryPageIsAWholeSheetWhateverTheTotalsTake)
{
    // Thirty lines under two fees and a split payment: the totals block is tall, so a
    // page takes fewer lines, and every page still carries the header, its lines, the
    // whole sale's totals and a QR code of the whole sale.
    LanguageScope english(UiLanguage::English);
    Device d = shop();
    d.note = QStringLiteral("Goods are exchanged within seven days with the receipt; opened goods are not taken back.");
    const std::vector<SellFee> fees = {test::saleFee(QStringLiteral("خدمة التوصيل"), QStringLiteral("Home delivery"), 15, 2.25),
                                       test::saleFee(QStringLiteral("خصم العضوية"), QStringLiteral("Member discount"), 5, 0.75, true)};
    Sell sale = test::postedSale(test::groceryLines(30), fees, 100.0);
    sale.customerName = QStringLiteral("Jane Buyer");
    sale.customerTaxNo = QStringLiteral("311111111111113");
    sale.address = QStringLiteral("9 Harbour Road, Riyadh");

    test::ScopedAppSupportDir dir;
    const QString path = InvoiceA4::createSell(d, font(), std::nullopt, sale, 41);
    const PdfProbe probe = PdfProbe::fromFile(path);
    ASSERT_TRUE(probe.ok());
    const int pageCount = probe.pages();
    std::vector<int> linesOnPage;
    std::vector<int> rowNumbers;
    for (int p = 0; p < pageCount; ++p) {
        SCOPED_TRACE(p + 1);
        const std::vector<QString> lines = probe.lines(p);
        QString text;
        for (const QString& l : lines) text += l + QLatin1Char('\n');
        const std::vector<test::printed::ItemRow> rows = test::printed::itemRows(lines, 3);
        linesOnPage.push_back(static_cast<int>(rows.size()));
        static const QRegularExpression lastNumber(QStringLiteral("(\\d+)$"));
        for (const QString& l : lines)
            if (test::printed::itemRowPattern(3).match(l).hasMatch()) rowNumbers.push_back(lastNumber.match(l).captured(1).toInt());
        EXPECT_TRUE(hasPageText(text, p + 1, pageCount)) << text.toStdString();
        expectContains(text, {"Invoice No", "000000321", "Jane Buyer", "Total Net", "Home delivery", "Member discount",
                              "E-Payment", "opened goods"});
        EXPECT_EQ(test::printed::amountBeside(lines, QStringLiteral("Total Price")), test::printed::amountOf(
                                                                                         DoubleActions::formatCurrency(sale.total)))
            << text.toStdString();
        // Nothing runs past the 8 pt margins, where the page is cut.
        const QRectF bounds = probe.textBounds(p);
        EXPECT_GE(bounds.top(), 8 - 0.5);
        EXPECT_LE(bounds.bottom(), pdf::kA4.height() - 8);

        // The QR code of the page reads back as the whole sale's, its tax as stored.
        const QByteArray tlv = QByteArray::fromBase64(probe.qrCode(p));
        EXPECT_EQ(test::printed::tlvValue(tlv, 4), fixedDecimals(sale.total, 2));
        EXPECT_EQ(test::printed::tlvValue(tlv, 5), fixedDecimals(sale.tax, 2));
    }
    // Full pages of fewer than 12 rows, the rest on the last; lines numbered on across
    // pages, the two fees after them unnumbered.
    ASSERT_GE(pageCount, 3);
    const int perPage = linesOnPage.front();
    EXPECT_LT(perPage, 12);
    EXPECT_EQ(pageCount, (32 + perPage - 1) / perPage);
    for (int p = 0; p + 1 < pageCount; ++p) EXPECT_EQ(linesOnPage[static_cast<std::size_t>(p)], perPage) << p + 1;
    EXPECT_EQ(linesOnPage.back(), 32 - perPage * (pageCount - 1));
    std::vector<int> expected(30);
    std::iota(expected.begin(), expected.end(), 1);
    expected.insert(expected.end(), {0, 0});
    EXPECT_EQ(rowNumbers, expected);

    // Without the fees and the split the same lines go twelve to a page.
    const PdfProbe plain = PdfProbe::fromFile(InvoiceA4::createSell(d, font(), std::nullopt, test::postedSale(test::groceryLines(30))));
    EXPECT_EQ(plain.pages(), 3);
    EXPECT_EQ(test::printed::itemRows(plain.lines(0), 3).size(), 12u);
}

TEST(InvoiceA4SellTest, PrintsTheSaleTextsAndAmounts)
{
    LanguageScope english(UiLanguage::English);
    const QString text = taxInvoice(twoLineSale(), 41, shop(), pngLogo()).all();
    expectContains(text, {// Header card.
                          // The reader mixes the two names' lines; "Market Ltd" is the English one.
                          "Korval Market", "Market Ltd", "1 Market Street", "0500000001", "VAT", "300000000000003",
                          "CR", "1010101010", "Invoice No", "000000123", "Order No", "41", "Date", "2025/03/07 04:05 PM",
                          "Type", "Cash", "Seller", "Cashier One", "Page",
                          // Title and customer box.
                          "Simplified Tax Invoice", "Customer", "---",
                          // Lines: the price with its tax, the tax, price x qty.
                          "Widget", "2.0", "11.50", "3.00", "23.00", "Gadget", "1.0", "115.00", "15.00", "115.00",
                          // Totals.
                          "Total Net", "120.00", "Tax", "18.00", "Total Price", "138.00", "Goods sold are not returned"});
    EXPECT_FALSE(text.contains(QStringLiteral("Discount")));
    EXPECT_FALSE(text.contains(QStringLiteral("E-Payment")));
    EXPECT_FALSE(text.contains(QStringLiteral("Address")));
    EXPECT_EQ(text.count(QStringLiteral("•")), 0);  // one contact only: nothing to join

    // No shop names in English, no registration numbers, no order number.
    Device plain = shop();
    plain.shopNameEn.reset();
    plain.taxNo.reset();
    plain.regNo = QString();  // empty counts as present
    const QString bare = taxInvoice(twoLineSale(), std::nullopt, plain).all();
    EXPECT_FALSE(bare.contains(QStringLiteral("Market Ltd")));
    EXPECT_FALSE(bare.contains(QStringLiteral("VAT\n")));  // the shop's VAT field; the columns say "incl. VAT"
    EXPECT_TRUE(bare.contains(QStringLiteral("CR")));
    EXPECT_FALSE(bare.contains(QStringLiteral("Order No")));
}

TEST(InvoiceA4SellTest, CustomerAndTotalsFollowTheSale)
{
    LanguageScope english(UiLanguage::English);
    // A tax invoice for a customer with a tax number and an address.
    Sell taxed = twoLineSale();
    taxed.customerName = QStringLiteral("Jane Buyer");
    taxed.customerTaxNo = QStringLiteral("311111111111113");
    taxed.address = QStringLiteral("9 Harbour Road");
    QString text = taxInvoice(taxed).all();
    expectContains(text, {"Tax Invoice", "Jane Buyer", "Tax No", "311111111111113", "Address", "9 Harbour Road"});
    EXPECT_FALSE(text.contains(QStringLiteral("Simplified")));

    // Without tax: one net row holding the total, no tax-inclusive row.
    Sell untaxed = twoLineSale();
    for (SellItem& l : untaxed.items) l.tax = 0;
    untaxed.tax = 0;
    untaxed.total = 120;
    untaxed.customerName = QString();
    text = taxInvoice(untaxed).all();
    expectContains(text, {"Total Net", "120.00"});
    EXPECT_FALSE(text.contains(QStringLiteral("Total Price")));
    EXPECT_FALSE(text.contains(QStringLiteral("---")));

    // A line discount of 1 a unit and two fees: net 18 + 100, tax 2.70 + 15, total
    // 118 + 14.50 + 17.70; the discount with its tax under the total.
    Sell feeSale = twoLineSale();
    feeSale.items[0].discount = 1;
    feeSale.discount = 2.3;
    feeSale.tax = 17.7;
    feeSale.total = 150.2;
    SellFee fee;
    fee.name = QStringLiteral("خدمة");
    fee.amount = 10;
    SellFee delivery;
    delivery.name = QStringLiteral("توصيل");
    delivery.nameEn = QStringLiteral("Delivery");
    delivery.amount = 4.5;
    feeSale.fees = {fee, delivery};
    text = taxInvoice(feeSale).all();
    expectContains(text, {"118.00", "10.00", "Delivery", "4.50", "17.70", "150.20", "Discount included", "2.30"});

    // The dual split beside the note.
    Sell dual = twoLineSale();
    dual.type = QStringLiteral("Dual");
    dual.cash = 38;
    dual.ePayment = 100;
    text = taxInvoice(dual).all();
    expectContains(text, {"Dual", "E-Payment", "100.00", "Cash", "38.00"});
}

TEST(InvoiceA4SellTest, ReturnsAndNotesPrintTheirTotalsWithTheirSign)
{
    LanguageScope english(UiLanguage::English);
    Sell ret = twoLineSale();
    ret.type = QStringLiteral("Return");
    ret.tax = -18;
    ret.total = -138;
    ret.cash = -138;
    for (SellItem& l : ret.items) l.qty = -l.qty;
    QString text = taxInvoice(ret).all();
    expectContains(text, {"Return", "-2.0", "-3.00", "-23.00", "-120.00", "-18.00", "-138.00"});

    Sell note = twoLineSale();
    note.type = QStringLiteral("CreditNote");
    text = taxInvoice(note).all();
    expectContains(text, {"Credit note", "120.00", "18.00", "138.00"});
    note.type = QStringLiteral("DebitNote");
    EXPECT_TRUE(taxInvoice(note).all().contains(QStringLiteral("Debit note")));
}

// The settlement rows of a debit note owed by a customer and of a return taken off an
// account stand beside the shop's note, which prints whole at the size of the totals;
// each settlement amount prints at the size of the total's.
TEST(InvoiceA4SellTest, SettlementRowsLeaveTheShopsNoteWholeAndPrintTheirAmountsFullSize)
{
    Device d = shop();
    d.note = QStringLiteral("Goods are exchanged within seven days with the receipt; opened goods and goods on offer "
                            "are not taken back or exchanged.");
    Sell debit = twoLineSale();
    debit.type = QStringLiteral("DebitNote");
    debit.customerName = QStringLiteral("Huda Salem");
    debit.cash = 0;
    debit.paid = 38;  // 38 at the till, 100 owed by Huda
    Sell back = twoLineSale();
    back.type = QStringLiteral("Return");
    back.customerName = QStringLiteral("Huda Salem");
    back.tax = -18;
    back.total = -138;
    back.cash = -100;  // 100 out of the till, 38 off the account
    for (SellItem& l : back.items) l.qty = -l.qty;
    const struct {
        const char* name;
        const Sell* paper;
        std::vector<const char*> labels;
    } papers[] = {{"debit note", &debit, {"Paid at the till", "Owed by Huda Salem"}},
                  {"return", &back, {"Paid out", "Taken off the account"}}};
    for (const UiLanguage language : {UiLanguage::English, UiLanguage::Arabic}) {
        LanguageScope scope(language);
        for (const auto& p : papers) {
            SCOPED_TRACE(std::string(p.name) + (language == UiLanguage::Arabic ? " (ar)" : " (en)"));
            test::ScopedAppSupportDir dir;
            const PdfProbe probe = PdfProbe::fromFile(InvoiceA4::createSell(d, font(), std::nullopt, *p.paper));
            ASSERT_EQ(probe.pages(), 1);
            std::vector<QString> lines = probe.lines(0);
            QString all;
            for (const QString& l : lines) all += l + QLatin1Char('\n');
            for (const char* label : p.labels) EXPECT_TRUE(all.contains(QString::fromUtf8(label))) << label << "\n" << all.toStdString();
            const std::vector<PdfProbe::Word> words = probe.words(0);
            const auto heightOf = [&](const QString& text, bool last = false) {
                double height = 0;
                for (const PdfProbe::Word& w : words)
                    if (w.text == text && (last || height == 0)) height = w.box.height();
                return height;
            };
            // The total's amount is the size every other amount and the note are measured by.
            const double full = heightOf(QStringLiteral("-138.00")) + heightOf(QStringLiteral("138.00"));
            ASSERT_GT(full, 10);
            for (const char* amount : {"100.00", "38.00"})
                EXPECT_NEAR(heightOf(QString::fromLatin1(amount), true), full, 0.5) << amount;
            // Every word of the note, at the size of the total.
            for (const QString& word : d.note->split(QLatin1Char(' '))) {
                const double h = heightOf(word);
                EXPECT_NEAR(h, full, 0.5) << word.toStdString() << "\n" << all.toStdString();
            }
        }
    }
}

// ---- Purchase invoice --------------------------------------------------------------------------

TEST(InvoiceA4BuyTest, TwentyOneLinesAPageAndTheTotalsOnTheLast)
{
    const struct {
        int lines;
        int pages;
        int lastLineOnPage;
    } cases[] = {{0, 1, 0}, {13, 1, 1}, {14, 2, 1}, {20, 2, 1}, {21, 2, 1}, {35, 3, 2}};
    for (const auto& c : cases) {
        const Pages pages = purchaseInvoice(purchaseWithLines(c.lines));
        ASSERT_EQ(pages.count(), c.pages) << c.lines;
        expectA4(pages);
        for (int p = 1; p <= c.pages; ++p) {
            const QString& t = pages.texts[static_cast<std::size_t>(p - 1)];
            EXPECT_TRUE(hasPageText(t, p, c.pages)) << c.lines << " page " << p << "\n" << t.toStdString();
            expectContains(t, {"Inv.No", "Supplier", "Acme Supplies"});
        }
        // The totals (and their QR code) only on the last page.
        const QString total = DoubleActions::formatCurrency(purchaseWithLines(c.lines).total);
        EXPECT_EQ(pages.holding(total), std::vector<int>{c.pages}) << c.lines;
        if (c.lines > 0) {
            EXPECT_EQ(pages.holding(QStringLiteral("Part%1x").arg(c.lines)), std::vector<int>{c.lastLineOnPage}) << c.lines;
        }
    }
    // Numbering runs on: page 2 of 35 lines holds rows 22 to 35.
    const Pages three = purchaseInvoice(purchaseWithLines(35));
    EXPECT_EQ(three.holding(QStringLiteral("Part22x")), std::vector<int>{2});
    EXPECT_TRUE(three.texts[1].contains(QRegularExpression(QStringLiteral("(^|\\D)22(\\D|$)"))));
}

TEST(InvoiceA4BuyTest, PrintsThePurchaseTextsAndAmounts)
{
    Buy dual = purchaseWithLines(48);
    dual.items.resize(2);  // the rest of the 1,200.00 before tax in two lines of their own
    dual.items[1].qty = 94;
    dual.type = QStringLiteral("Dual");
    dual.cash = 1000;
    dual.ePayment = dual.total - 1000;
    QString text = purchaseInvoice(dual).all();
    expectContains(text, {"Korval Market", "1 Market Street", "Inv.No", "000000042", "Vat No", "300000000000003",
                          "Inv.Date", "2025/03/07 04:05 PM", "Payment Method", "Page", "Seller", "Buyer One",
                          "399999999999993", "Supplier", "Acme Supplies", "Part1x", "2.0",
                          // 2 at 12.50 + 1.875 tax: the unit with its tax to the decimal that makes
                          // price × quantity the row as stored (14.38 × 2 would be 28.76).
                          "14.375", "28.75", "Price incl. VAT", "Total incl. VAT",
                          // Totals: before tax, the discount taken off, tax, with tax; then the split.
                          "Total before tax", "1,200.00", "7.25", "180.00", "Total with tax", "1,372.75", "1,000.00",
                          "372.75", "0500000001"});
    EXPECT_FALSE(text.contains(QStringLiteral("PU-2025")));
    EXPECT_FALSE(text.contains(QStringLiteral("Invoice Type")));

    // A return prints its totals with their sign; a shop without a tax number leaves
    // its half empty; no discount, no gross row.
    Buy ret = purchaseWithLines(1);
    ret.type = QStringLiteral("Return");
    ret.invoiceNo = QStringLiteral("000000043");
    ret.discount = 0;
    ret.tax = -3;
    ret.total = -28;
    ret.cash = -28;
    ret.supplierTaxNo.reset();
    Device noTax = shop();
    noTax.taxNo.reset();
    noTax.contacts = {QString()};
    text = purchaseInvoice(ret, noTax).all();
    expectContains(text, {"Invoice Type", "000000043"});
    EXPECT_TRUE(hasAmount(text, QStringLiteral("-3.00"))) << text.toStdString();
    EXPECT_TRUE(hasAmount(text, QStringLiteral("-28.00"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("300000000000003")));
    EXPECT_EQ(text.count(QStringLiteral("Vat No")), 1);  // the supplier's, empty
    EXPECT_FALSE(text.contains(QStringLiteral("Payment Method")));
}

// ---- Voucher ------------------------------------------------------------------------------------

TEST(InvoiceA4BondTest, OnePageWithTheVoucherTwice)
{
    Bond voucher;
    voucher.serialNo = QStringLiteral("000000077");
    voucher.type = QStringLiteral("cash_in");
    voucher.price = 1234.5;
    voucher.userName = QStringLiteral("Clerk One");
    voucher.createdAt = *DateTime::local(2025, 3, 7, 16, 5);
    voucher.note = QStringLiteral("Paid for the March rent of the store room behind the main hall, first of two parts");

    LanguageScope english(UiLanguage::English);
    test::ScopedAppSupportDir dir;
    const QString path = InvoiceA4::createBond(voucher, shop(), QStringLiteral("Main Cash"), pngLogo(),
                                               QStringLiteral("Rent Expense"));
    EXPECT_EQ(path, dir.filePath(QStringLiteral("bond.pdf")));
    const Pages pages = read(path);
    ASSERT_EQ(pages.count(), 1);
    expectA4(pages);
    const QString& text = pages.texts[0];
    for (const char* expected : {"Korval Market", "1 Market Street", "Receive", "Voucher No : 000000077",
                                 "Date : 2025/03/07 04:05 PM", "From Account : Main Cash",
                                 "To Account : Rent Expense", "Amount : 1,234.50", "User : Clerk One", "Note", "Paid for the",
                                 "Signature", "............"})
        EXPECT_EQ(text.count(QString::fromUtf8(expected)), 2) << expected << "\n" << text.toStdString();

    // Without a note, an address or a number to encode.
    voucher.note.reset();
    voucher.serialNo.clear();
    voucher.type = QStringLiteral("cash_transfer");
    Device noAddress = shop();
    noAddress.address.reset();
    const QString plain = read(InvoiceA4::createBond(voucher, noAddress, QStringLiteral("A"), std::nullopt, QStringLiteral("B"))).texts[0];
    EXPECT_FALSE(plain.contains(QStringLiteral("Note")));
    // A logo that is no picture is left out; the voucher still prints.
    LogCapture log;
    EXPECT_EQ(read(InvoiceA4::createBond(voucher, shop(), QStringLiteral("A"), QByteArray("junk"), QStringLiteral("B"))).count(), 1);
    EXPECT_TRUE(log.containsPrefix(QStringLiteral("Document logo skipped")));
    EXPECT_FALSE(plain.contains(QStringLiteral("1 Market Street")));
    // A transfer is titled as one on both copies; its code is not printed.
    EXPECT_EQ(plain.count(QStringLiteral("Transfer")), 2);
    EXPECT_FALSE(plain.contains(QStringLiteral("cash_transfer")));

    // Arabic labels; the amount still reads back.
    LanguageScope arabic(UiLanguage::Arabic);
    const QString ar = read(InvoiceA4::createBond(voucher, shop(), QStringLiteral("MainCash"), std::nullopt,
                                                   QStringLiteral("Rent Expense")))
                           .texts[0];
    EXPECT_FALSE(ar.contains(QStringLiteral("From Account")));
    EXPECT_EQ(ar.count(QStringLiteral("1 Market Street")), 2);
    EXPECT_EQ(ar.count(QStringLiteral("1,234.50")), 2) << ar.toStdString();
    EXPECT_EQ(ar.count(QStringLiteral("MainCash")), 2);
}

// ---- Account statement --------------------------------------------------------------------------

TEST(InvoiceA4StatementTest, FourteenRowsAPageOpenedAndClosed)
{
    const struct {
        int rows;
        int pages;
    } cases[] = {{0, 1}, {13, 1}, {14, 2}, {30, 3}};
    for (const auto& c : cases) {
        const StatementUtils s = statementWithRows(c.rows);
        const Pages pages = statementPdf(s);
        ASSERT_EQ(pages.count(), c.pages) << c.rows;
        expectA4(pages);
        EXPECT_EQ(pages.holding(QStringLiteral("777.00")), std::vector<int>{1}) << c.rows;
        EXPECT_EQ(pages.holding(DoubleActions::formatCurrency(s.closingBalance)), std::vector<int>{c.pages}) << c.rows;
        for (int p = 1; p <= c.pages; ++p) {
            const QString& t = pages.texts[static_cast<std::size_t>(p - 1)];
            EXPECT_TRUE(hasPageText(t, p, c.pages)) << c.rows << " page " << p << "\n" << t.toStdString();
            expectContains(t, {"Korval Market", "Report User", "2025-01-01", "2025-01-31", "1101", "MainCash"});
        }
        for (int r = 1; r <= c.rows; ++r)
            EXPECT_EQ(pages.holding(QStringLiteral("JE%1x").arg(r, 4, 10, QLatin1Char('0'))),
                      std::vector<int>{(r - 1) / 14 + 1})
                << r;
    }
}

TEST(InvoiceA4StatementTest, RowsShowTheirAmountsAndNarration)
{
    StatementUtils s = statementWithRows(2);
    s.segments[1].line.debit = 0;
    s.segments[1].line.credit = 2037;
    s.segments[1].balance = -1250;
    s.segments[1].entry.note.reset();
    JournalEntryLine other;
    other.accountId = QStringLiteral("acc-b");
    other.accountName = QStringLiteral("Sales Revenue");
    s.segments[1].entry.lines.push_back(other);
    const QString text = statementPdf(s).all();
    expectContains(text, {"Note1x", "10.00", "787.00", "2,037.00", "-1,250.00", "Sales Revenue", "--"});
}

// A customer matches each row to his invoice: the program's "Sale <number>" prints with
// the number, in Arabic, and a person's own note keeps its words in their order.
TEST(InvoiceA4StatementTest, RowsNameTheirInvoiceAndKeepAFreeNoteInItsOrder)
{
    StatementUtils s = statementWithRows(3);
    s.segments[0].entry.note = QStringLiteral("Sale 000001245");
    s.segments[1].entry.note = QStringLiteral("Sale 000001246");
    s.segments[2].entry.note = QStringLiteral("V1 receipt from Ahmed");
    test::ScopedAppSupportDir dir;
    const PdfProbe probe = PdfProbe::fromFile(InvoiceA4::createAccountStatement(
        shop(), *DateTime::local(2025, 1, 31), font(), *DateTime::local(2025, 1, 1), s, QStringLiteral("Report User")));
    const std::vector<QString> lines = test::printed::visualLines(probe);
    const auto lineWith = [&](const QString& needle) {
        const auto at = std::find_if(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(needle); });
        return at == lines.end() ? QString() : *at;
    };
    for (const char* number : {"000001245", "000001246"}) {
        const QString row = lineWith(QString::fromLatin1(number));
        EXPECT_FALSE(row.isEmpty()) << number;
        EXPECT_FALSE(row.contains(QStringLiteral("Sale"))) << row.toStdString();  // printed in Arabic
    }
    // Wrapped in its cell, yet in its own order: never "receipt from Ahmed V1".
    EXPECT_FALSE(lineWith(QStringLiteral("V1 receipt")).isEmpty());
    EXPECT_TRUE(lineWith(QStringLiteral("Ahmed V1")).isEmpty());
}

// ---- Sales and purchases reports ----------------------------------------------------------------

TEST(InvoiceA4ReportTest, ElevenSalesAPageAndTheTotalsOnTheLast)
{
    const struct {
        int sales;
        int pages;
    } cases[] = {{0, 1}, {11, 2}, {12, 2}, {22, 3}};
    for (const auto& c : cases) {
        const Pages pages = salesReportPdf(salesWith(c.sales));
        ASSERT_EQ(pages.count(), c.pages) << c.sales;
        expectA4(pages);
        for (int p = 1; p <= c.pages; ++p) {
            const QString& t = pages.texts[static_cast<std::size_t>(p - 1)];
            EXPECT_TRUE(hasPageText(t, p, c.pages)) << c.sales << " page " << p << "\n" << t.toStdString();
            expectContains(t, {"Korval Market", "2025-02-01", "2025-02-28"});
        }
        // Totals: quantity 1.5 a sale, net 10, tax 1, total 11 a sale.
        const QString qty = fixedDecimals(1.5 * c.sales, 2);
        const QString total = DoubleActions::formatCurrency(11.0 * c.sales);
        EXPECT_TRUE(pages.texts.back().contains(qty)) << c.sales;
        EXPECT_TRUE(pages.texts.back().contains(total)) << c.sales;
        for (int r = 1; r <= c.sales; ++r)
            EXPECT_EQ(pages.holding(QStringLiteral("S%1x").arg(r)), std::vector<int>{(r - 1) / 11 + 1}) << r;
    }
    // No sales: the totals row reads 0.00.
    EXPECT_TRUE(salesReportPdf(salesWith(0)).texts[0].contains(QStringLiteral("0.00")));
}

TEST(InvoiceA4ReportTest, RowsFiltersAndReturns)
{
    std::vector<Sell> sales;
    Sell big;
    big.invoiceNo = QStringLiteral("000000501");
    big.type = QStringLiteral("Cash");
    big.createdAt = *DateTime::local(2025, 2, 9, 18);
    big.items = {sellLine(QStringLiteral("x"), 3, 1, 0)};
    big.tax = 100;
    big.discount = 20;
    big.total = 1234.5;
    Sell ret;
    ret.invoiceNo = QStringLiteral("000000502");
    ret.type = QStringLiteral("Return");
    ret.createdAt = *DateTime::local(2025, 2, 10, 9);
    ret.items = {sellLine(QStringLiteral("x"), -1, 1, 0)};
    ret.tax = -50;
    ret.total = -400.25;
    sales = {big, ret};
    SalesUtils report;
    report.generateData(sales, Account{.name = QStringLiteral("JaneCustomer"), .accountNo = QStringLiteral("12507")},
                        User{.name = QStringLiteral("Report User")});
    QString text = salesReportPdf(report).all();
    expectContains(text, {"000000501", "2025-02-09", "3.00", "1,134.50",  // net: total - tax
                          "20.00", "100.00", "1234.50",                   // the total without grouping
                          "000000502", "-1.00", "-350.25", "-50.00", "-400.25",
                          // Totals take the return off, its quantity too.
                          "2.00", "784.25", "834.25", "Report User", "12507", "JaneCustomer"});

    // Without filters the user and account lines are left out.
    report.generateData(sales, std::nullopt, std::nullopt);
    text = salesReportPdf(report).all();
    EXPECT_FALSE(text.contains(QStringLiteral("Report User")));
    EXPECT_FALSE(text.contains(QStringLiteral("12507")));

    // The purchases report prints the same way from purchases.
    std::vector<Buy> purchases;
    for (int i = 1; i <= 22; ++i) {
        Buy b;
        b.invoiceNo = QStringLiteral("P%1x").arg(i);
        b.type = i == 22 ? QStringLiteral("Return") : QStringLiteral("Cash");
        b.createdAt = *DateTime::local(2025, 2, 3);
        b.total = i == 22 ? -500 : 10;
        BuyItem l;
        l.qty = 2;
        b.items = {l};
        purchases.push_back(b);
    }
    PurchasesUtils bought;
    bought.generateData(purchases, Account{.name = QStringLiteral("AcmeSupplies"), .accountNo = QStringLiteral("21103")},
                        std::nullopt);
    test::ScopedAppSupportDir dir;
    const Pages pages = read(InvoiceA4::createPurchasesReport(shop(), *DateTime::local(2025, 2, 28), font(), bought,
                                                              *DateTime::local(2025, 2, 1)));
    ASSERT_EQ(pages.count(), 3);
    expectA4(pages);
    EXPECT_EQ(pages.holding(QStringLiteral("P22x")), std::vector<int>{2});
    EXPECT_EQ(pages.holding(QStringLiteral("AcmeSupplies")), (std::vector<int>{1, 2, 3}));
    expectContains(pages.texts[2], {"40.00", "-290.00"});  // the return taken off, its quantity too
}

// A report written from a source: the rows are printed as one record, refilled for each
// document in turn, comes by; the source runs once for the figures and once for the
// pages; the totals row is the signed sum of the rows. A source that hands on another
// number of documents than were counted fails and leaves the previous file as it was.
TEST(InvoiceA4ReportTest, ASourcesDocumentsArePrintedAsTheyCome)
{
    constexpr int kCount = 250;  // 250 / 11 + 1 = 23 pages, the last holding 243 to 250
    int runs = 0;
    int handedOn = kCount;
    const TradeDocuments<Sell> source = [&](const TradeDocumentSink<Sell>& each) {
        ++runs;
        UnitFactors factors;
        factors.byUnit.insert(QStringLiteral("box"), 6);
        Sell doc;
        for (int i = 1; i <= handedOn; ++i) {
            const bool refund = i % 7 == 0;
            doc.invoiceNo = QStringLiteral("R%1x").arg(i, 4, 10, QLatin1Char('0'));
            doc.type = refund ? QStringLiteral("Return") : QStringLiteral("Cash");
            doc.createdAt = *DateTime::local(2025, 2, 1 + i % 28, 10);
            doc.total = (refund ? -1 : 1) * (i + 0.35);
            doc.tax = (refund ? -1 : 1) * (i % 5 + 0.05);
            doc.items.assign(std::size_t(1 + i % 3), sellLine(QStringLiteral("x"), refund ? -1 : 1, 1, 0));
            for (SellItem& line : doc.items) line.unit = QStringLiteral("box");
            each(doc, factors);
        }
    };
    long long total = 0, tax = 0, qty = 0;
    for (int i = 1; i <= kCount; ++i) {
        const int sign = i % 7 == 0 ? -1 : 1;
        total += sign * (i * 100 + 35);
        tax += sign * ((i % 5) * 100 + 5);
        qty += sign * 6 * (1 + i % 3);
    }

    SalesUtils report;
    report.generateFrom(source, std::nullopt, std::nullopt);
    EXPECT_EQ(report.data.count, kCount);
    EXPECT_TRUE(report.data.sales.empty());
    EXPECT_EQ(std::llround(report.data.total * 100), total);
    EXPECT_EQ(std::llround(report.data.totalQty()), qty);

    test::ScopedAppSupportDir dir;
    const auto write = [&] {
        return InvoiceA4::createSalesReport(shop(), *DateTime::local(2025, 2, 28, 23, 59), font(), report,
                                            *DateTime::local(2025, 2, 1), source);
    };
    const QString path = write();
    EXPECT_EQ(runs, 2);
    const Pages pages = read(path);
    ASSERT_EQ(pages.count(), 23);
    expectA4(pages);
    EXPECT_TRUE(hasPageText(pages.texts.front(), 1, 23));
    EXPECT_TRUE(hasPageText(pages.texts.back(), 23, 23));
    for (const auto& [number, page] : {std::pair{"R0001x", 1}, std::pair{"R0011x", 1}, std::pair{"R0012x", 2},
                                       std::pair{"R0242x", 22}, std::pair{"R0243x", 23}, std::pair{"R0250x", 23}})
        EXPECT_EQ(pages.holding(QString::fromLatin1(number)), std::vector<int>{page}) << number;
    const QString& last = pages.texts.back();
    EXPECT_TRUE(hasAmount(last, DoubleActions::formatCurrency(total / 100.0))) << last.toStdString();
    EXPECT_TRUE(hasAmount(last, DoubleActions::formatCurrency(tax / 100.0))) << last.toStdString();
    EXPECT_TRUE(hasAmount(last, DoubleActions::formatCurrency((total - tax) / 100.0))) << last.toStdString();
    EXPECT_TRUE(hasAmount(last, fixedDecimals(double(qty), 2))) << last.toStdString();

    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray before = written.readAll();
    written.close();
    for (const int wrong : {kCount - 1, kCount + 1}) {
        handedOn = wrong;
        EXPECT_THROW(write(), std::runtime_error) << wrong;
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), before) << wrong;
        written.close();
    }
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files), QStringList{QStringLiteral("sheet_1.pdf")});
}

// Without a chosen user the header's first line is the page part alone: no bar stands at
// its left end as a stray "|".
TEST(InvoiceA4ReportTest, NoBarStandsAloneWhenNoUserIsChosen)
{
    // The tallest dark run of pixels in a column left of the middle, between the shop
    // name and the period line (the box's left rule, at the margin, left out).
    const auto tallestBarLeftOfMiddle = [](const std::optional<User>& user) {
        test::ScopedAppSupportDir dir;
        const PdfProbe probe = PdfProbe::fromFile(InvoiceA4::createSalesReport(shop(), *DateTime::local(2025, 2, 28, 23, 59), font(),
                                                                               salesWith(1, user), *DateTime::local(2025, 2, 1)));
        constexpr double scale = 2;
        const QImage page = probe.render(0, scale);
        double top = 0, bottom = 0;
        for (const PdfProbe::Word& w : probe.words(0)) {
            if (w.text == QStringLiteral("Korval") && top == 0) top = w.box.bottom();
            if (w.text == QStringLiteral("2025-02-01")) bottom = w.box.top();
        }
        EXPECT_GT(bottom, top);
        int tallest = 0;
        for (int x = int(30 * scale); x < int((page.width() / scale / 2 - 25) * scale); ++x) {
            int run = 0;
            for (int y = int(top * scale); y < int(bottom * scale); ++y) {
                run = qGray(page.pixel(x, y)) < 100 ? run + 1 : 0;
                tallest = std::max(tallest, run);
            }
        }
        return tallest / scale;
    };
    // Nothing at all left of the middle: the bar is 12 pt tall.
    EXPECT_LT(tallestBarLeftOfMiddle(std::nullopt), 2);
}

// A goods description on a tax invoice is whole: a long name wraps onto more lines in a
// taller row, nothing of it cut or lying under the next cell.
TEST(InvoiceA4SellTest, LongItemNamesPrintWholeOnMoreLines)
{
    LanguageScope english(UiLanguage::English);
    Sell sale = saleWithLines(14);
    sale.items[0].name = QStringLiteral("Extra virgin olive oil cold pressed from the green mountain farms bottle 750ml");
    sale.items[13].name = QStringLiteral("Basmati rice long grain aged two years premium selection sack 5kg");
    const Pages pages = taxInvoice(sale);
    test::ScopedAppSupportDir dir;
    const PdfProbe probe = PdfProbe::fromFile(InvoiceA4::createSell(shop(), font(), std::nullopt, sale));
    std::set<QString> words;
    for (int p = 0; p < probe.pages(); ++p) {
        for (const PdfProbe::Word& w : probe.words(p)) words.insert(w.text);
        EXPECT_EQ(test::printed::overlappingWords(probe, p), (std::vector<std::pair<QString, QString>>{})) << p;
        const QRectF bounds = probe.textBounds(p);
        EXPECT_LE(bounds.bottom(), pdf::kA4.height() - 8);
    }
    for (const char* word : {"Extra", "farms", "750ml", "Basmati", "selection", "5kg"}) EXPECT_TRUE(words.count(QString::fromLatin1(word))) << word;
    // Every line is there, numbered on across the pages.
    for (int n = 1; n <= 14; ++n)
        EXPECT_FALSE(pages.holding(QStringLiteral("Line%1x").arg(n)).empty() && n != 1 && n != 14) << n;
}

// A purchase's voucher carries the program's note in English, as stored; the voucher
// prints it in its own language, the number kept.
TEST(InvoiceA4BondTest, TheProgramsNoteIsPrintedInTheVouchersLanguage)
{
    Bond voucher{.serialNo = QStringLiteral("000000078"), .type = QStringLiteral("purchase_cash"),
                 .note = QStringLiteral("Purchase 000000007 - Cash"), .price = 115, .createdAt = *DateTime::local(2025, 3, 7, 16, 5)};
    for (const UiLanguage language : {UiLanguage::English, UiLanguage::Arabic}) {
        LanguageScope scope(language);
        test::ScopedAppSupportDir dir;
        const QString text = read(InvoiceA4::createBond(voucher, shop(), QStringLiteral("Main Cash"), std::nullopt,
                                                        QStringLiteral("Purchases")))
                                 .all();
        EXPECT_TRUE(text.contains(QStringLiteral("000000007"))) << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("Purchase 000000007")), language == UiLanguage::English) << text.toStdString();
    }
}

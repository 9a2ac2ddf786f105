// Every printed total is the sum of the rows above it: the figures of the sale and
// purchase documents, then realistic documents written and read back from the PDF.
#include "korval_shared/l10n/active_language.h"
#include "korval_shared/documents/document_totals.h"
#include "korval_shared/documents/invoice_80.h"
#include "korval_shared/documents/invoice_a4.h"
#include "korval_shared/utils/sales_utils.h"

#include "document_test_support.h"
#include "sample_documents.h"
#include "printed_amounts.h"
#include "pdf_probe.h"
#include "test_support.h"

#include <QRegularExpression>

#include <array>
#include <cmath>

#include <gtest/gtest.h>

using namespace korval;
using korval::test::PdfProbe;
using namespace korval::test::printed;

namespace {

using Kind = TotalsRow::Kind;

class EnglishScope {
public:
    EnglishScope() : m_previous(ActiveLanguage::current()) { ActiveLanguage::set(UiLanguage::English); }
    ~EnglishScope() { ActiveLanguage::set(m_previous); }

private:
    UiLanguage m_previous;
};

Device shop() { return test::cafeShop({QStringLiteral("0500000001")}); }

const SellFee kDelivery = test::saleFee(QStringLiteral("خدمة التوصيل"), QStringLiteral("Home delivery"), 15, 2.25);
const SellFee kMemberDiscount = test::saleFee(QStringLiteral("خصم العضوية"), QStringLiteral("Member discount"), 5, 0.75, true);

std::vector<QString> receiptLines(const Sell& sale, const std::optional<QString>& original = std::nullopt)
{
    test::ScopedAppSupportDir dir;
    const PdfProbe probe = PdfProbe::fromFile(
        Invoice80::createSell(QStringLiteral("<svg/>"), shop(), test::font(), std::nullopt, sale, std::nullopt, original));
    EXPECT_EQ(probe.pages(), 1);
    return visualLines(probe);
}

// The rows of a totals block read back in their order, by label; Rounding when printed.
struct Printed {
    double net = 0;
    std::vector<double> fees;
    double tax = 0;
    double rounding = 0;
    double total = 0;
    long long sumCents() const
    {
        long long sum = cents(net) + cents(tax) + cents(rounding);
        for (double f : fees) sum += cents(f);
        return sum;
    }
};

Sell returnOf(std::vector<SellItem> lines)
{
    Sell ret = test::postedSale(std::move(lines));
    ret.type = QStringLiteral("Return");
    for (SellItem& l : ret.items) l.qty = -l.qty;
    ret.total = -ret.total;
    ret.cash = -ret.cash;
    ret.tax = -ret.tax;
    ret.discount = -ret.discount;
    ret.paid = ret.total;
    return ret;
}

}  // namespace

// ---- Figures ------------------------------------------------------------------------------

TEST(DocumentTotalsTest, TheWorkedExampleAndTheSignsOfFees)
{
    // 2 x 10.00, tax 1.50 (15 %), discount 1.00 a unit: net 18.00, tax 2.70, total 20.70,
    // and the discount with its tax 2.30.
    SellItem line;
    line.qty = 2;
    line.price = 10;
    line.tax = 1.5;
    line.discount = 1;
    const SaleLineFigures f = saleLineFigures(line);
    EXPECT_DOUBLE_EQ(f.unitPrice, 9);
    EXPECT_DOUBLE_EQ(f.unitTax, 1.35);
    EXPECT_DOUBLE_EQ(f.total, 20.7);
    Sell sale = test::postedSale({line});
    EXPECT_DOUBLE_EQ(sale.total, 20.7);
    DocumentTotals t = saleTotals(sale);
    EXPECT_DOUBLE_EQ(t.net, 18);
    EXPECT_DOUBLE_EQ(t.tax, 2.7);
    EXPECT_DOUBLE_EQ(t.total, 20.7);
    EXPECT_DOUBLE_EQ(t.discountIncluded, 2.3);
    EXPECT_EQ(t.adjustment, 0);
    const auto kinds = [](const DocumentTotals& totals) {
        std::vector<Kind> out;
        for (const TotalsRow& r : totals.rows()) out.push_back(r.kind);
        return out;
    };
    EXPECT_EQ(kinds(t), (std::vector<Kind>{Kind::Net, Kind::Tax, Kind::Total, Kind::DiscountIncluded}));

    // A fee adds, a discount fee takes off, each with its tax in the tax row.
    sale = test::postedSale({line}, {kDelivery, kMemberDiscount});
    t = saleTotals(sale);
    EXPECT_EQ(t.fees, (std::vector<double>{15, -5}));
    EXPECT_DOUBLE_EQ(t.tax, 2.7 + 2.25 - 0.75);
    EXPECT_DOUBLE_EQ(t.total, 20.7 + 17.25 - 5.75);
    EXPECT_EQ(t.adjustment, 0);

    // A stored total the rows do not reach shows the difference: a cent of rounding, or
    // more as an adjustment.
    sale.total += 0.01;
    EXPECT_EQ(kinds(saleTotals(sale))[4], Kind::Rounding);
    sale.total += 10;
    t = saleTotals(sale);
    EXPECT_DOUBLE_EQ(t.adjustment, 10.01);
    EXPECT_EQ(kinds(t)[4], Kind::Adjustment);

    // A return gives its amounts back whatever its lines' sign; a purchase return too.
    const DocumentTotals ret = saleTotals(returnOf({line}));
    EXPECT_DOUBLE_EQ(ret.net, -18);
    EXPECT_DOUBLE_EQ(ret.tax, -2.7);
    EXPECT_EQ(ret.adjustment, 0);
    Buy purchase;
    purchase.type = QStringLiteral("Return");
    purchase.items = {BuyItem{.qty = 2, .price = 12.5}};
    purchase.discount = -5;
    purchase.tax = -3;
    purchase.total = -23;
    const DocumentTotals bought = purchaseTotals(purchase);
    EXPECT_DOUBLE_EQ(bought.net, -25);
    EXPECT_DOUBLE_EQ(bought.discount, -5);  // with the return's sign, subtracted
    EXPECT_EQ(bought.adjustment, 0);

    // Every purchase paper prints the rows signed as they add up: 8,186.55 − 12.50 +
    // 1,226.11 = 9,400.16, and a return's −25.00 + 5.00 − 3.00 = −23.00.
    Buy bigger;
    bigger.items = {BuyItem{.qty = 1, .price = 8186.55}};
    bigger.discount = 12.5;
    bigger.tax = 1226.11;
    bigger.total = 9400.16;
    for (const Buy* b : {&bigger, &purchase}) {
        const std::vector<TotalsRow> rows = purchaseTotals(*b).rows();
        long long sum = 0, printedTotal = 0;
        for (const TotalsRow& r : rows) {
            if (r.kind == Kind::Discount) { EXPECT_EQ(cents(r.amount), -cents(b->discount)); }
            (r.kind == Kind::Total ? printedTotal : sum) += cents(r.amount);
        }
        EXPECT_EQ(sum, printedTotal);
        EXPECT_EQ(printedTotal, cents(b->total));
    }

    // Nothing at all: no rows.
    EXPECT_TRUE(saleTotals(Sell{}).rows().empty());
}

// ---- Documents read back ------------------------------------------------------------------

TEST(DocumentTotalsTest, ThirtyLineReceiptWithDiscountsAndADiscountFeeAddsUp)
{
    Sell sale = test::postedSale(test::groceryLines(30), {kDelivery, kMemberDiscount});
    sale.customerName = QStringLiteral("عبدالرحمن الغامدي");
    const std::vector<QString> lines = receiptLines(sale);
    const auto all = [&] {
        QString joined;
        for (const QString& l : lines) joined += l + QLatin1Char('\n');
        return joined.toStdString();
    };

    // Item rows: the line total and the unit price, both with their tax after discount,
    // the quantity; price × quantity is the total but for the unit price's own rounding
    // (half a cent a unit at most).
    const std::vector<ItemRow> items = itemRows(lines, 2);
    ASSERT_EQ(items.size(), 30u) << all();
    long long lineTotals = 0;
    for (const ItemRow& r : items) {
        lineTotals += cents(r.amounts[0]);
        EXPECT_LE(std::llabs(workedOut(r.amounts[1], r.qty) - cents(r.amounts[0])), std::llround(0.5 * std::abs(r.qty)) + 1)
            << r.amounts[1] << " x " << r.qty;
    }

    // Price, the two fees, tax, [rounding], total, and the discount under it.
    const std::vector<double> totals = rollTotals(lines);
    ASSERT_GE(totals.size(), 6u) << all();
    Printed p;
    p.net = totals[0];
    p.fees = {totals[1], totals[2]};
    p.tax = totals[3];
    p.rounding = totals.size() == 7 ? totals[4] : 0;
    p.total = totals[totals.size() - 2];
    EXPECT_EQ(amountBeside(lines, QStringLiteral("before")), p.net) << all();  // "Total before VAT", wrapped
    EXPECT_EQ(amountBeside(lines, QStringLiteral("Tax")), p.tax) << all();
    EXPECT_EQ(p.fees, (std::vector<double>{15, -5})) << all();  // whole, and the discount subtracted
    EXPECT_EQ(cents(p.total), cents(sale.total)) << all();
    EXPECT_EQ(p.sumCents(), cents(p.total)) << all();
    // The lines, with the fees and their tax, give the total.
    EXPECT_EQ(lineTotals + cents(15 + 2.25) - cents(5 + 0.75), cents(p.total)) << all();
    EXPECT_FALSE(amountBeside(lines, QStringLiteral("Adjustment"))) << all();
    // Under the total, the discount the lines carried, with its tax.
    EXPECT_EQ(cents(totals.back()), cents(sale.discount)) << all();
}

TEST(DocumentTotalsTest, SplitPaymentTaxInvoiceWithAFeeAddsUpAndNothingIsCut)
{
    EnglishScope english;
    Device d = shop();
    d.shopNameEn = QStringLiteral("Korval Cafe Ltd");
    d.regNo = QStringLiteral("1010101010");
    d.note = QStringLiteral("Goods sold are exchanged within seven days with the receipt; opened goods are not taken back.");
    for (const int count : {3, 12, 25}) {
        SCOPED_TRACE(count);
        Sell sale = test::postedSale(test::groceryLines(count), {kDelivery, kMemberDiscount}, 100.0);
        sale.customerName = QStringLiteral("عبدالرحمن الغامدي");
        sale.customerTaxNo = QStringLiteral("311111111111113");
        sale.address = QStringLiteral("حي النخيل، شارع الأمير سلطان، مبنى ١٢، الرياض");
        test::ScopedAppSupportDir dir;
        const PdfProbe probe = PdfProbe::fromFile(InvoiceA4::createSell(d, test::font(), std::nullopt, sale, 41));
        ASSERT_TRUE(probe.ok());
        for (int page = 0; page < probe.pages(); ++page) {
            // Every text stays inside the 8 pt margins, where the page is cut.
            const QRectF text = probe.textBounds(page);
            EXPECT_GE(text.top(), 8 - 0.5) << page;
            EXPECT_LE(text.bottom(), pdf::kA4.height() - 8) << page;
        }
        const std::vector<QString> lines = visualLines(probe);
        // Line rows: total (or the amount before tax), tax, unit price after discount, then
        // the quantity; the two fees follow as rows of their own, their tax in the column.
        const std::vector<ItemRow> items = itemRows(lines, 3);
        ASSERT_EQ(items.size(), static_cast<std::size_t>(count) + 2);
        long long lineTotals = 0;
        long long lineTaxes = 0;
        long long columnTax = 0;
        for (std::size_t i = 0; i < items.size(); ++i) {
            columnTax += cents(items[i].amounts[1]);
            if (i >= static_cast<std::size_t>(count)) continue;
            lineTotals += cents(items[i].amounts[0]);
            lineTaxes += cents(items[i].amounts[1]);
        }
        const double net = amountBeside(lines, QStringLiteral("Total Net")).value_or(-1);
        const double fee = amountBeside(lines, QStringLiteral("Home delivery")).value_or(-1);
        const double discount = amountBeside(lines, QStringLiteral("Member discount")).value_or(-1);
        const double tax = amountBeside(lines, QStringLiteral("Tax")).value_or(-1);
        const double total = amountBeside(lines, QStringLiteral("Total Price")).value_or(-1);
        EXPECT_EQ(cents(net), lineTotals - lineTaxes);
        EXPECT_DOUBLE_EQ(fee, 15);
        EXPECT_DOUBLE_EQ(discount, -5);
        EXPECT_EQ(cents(tax), lineTaxes + cents(2.25) - cents(0.75));
        EXPECT_EQ(cents(tax), columnTax);  // the VAT column is the VAT charged
        EXPECT_EQ(cents(net) + cents(fee) + cents(discount) + cents(tax), cents(total));
        EXPECT_EQ(cents(total), cents(sale.total));
        // The split under the totals: both rows, adding up to the total.
        const double ePayment = amountBeside(lines, QStringLiteral("E-Payment")).value_or(-1);
        const double cash = amountBeside(lines, QStringLiteral("Cash")).value_or(-1);
        EXPECT_DOUBLE_EQ(ePayment, 100);
        EXPECT_EQ(cents(ePayment) + cents(cash), cents(total));
    }
}

TEST(DocumentTotalsTest, ReturnsAndCreditNotesSayWhatTheyAreAndAddUp)
{
    EnglishScope english;
    // A partial return: 2 of a sale's 5 lines.
    const std::vector<SellItem> sold = test::groceryLines(5);
    const Sell ret = returnOf({sold[1], sold[3]});
    Sell note = test::postedSale({test::cartLine(QStringLiteral("Olive oil"), QStringLiteral("Bottle"), 3, 2.3, 15)});
    note.type = QStringLiteral("CreditNote");
    note.cash = 0;

    // (The Arabic titles do not read back: the font's shaped letters carry no text.)
    const struct {
        const Sell& doc;
        const char* english;
    } cases[] = {{ret, "Return"}, {note, "Credit note"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.english);
        const QString original = QStringLiteral("000000321");
        test::ScopedAppSupportDir dir;
        const PdfProbe roll = PdfProbe::fromFile(Invoice80::createSell(QStringLiteral("<svg/>"), shop(), test::font(),
                                                                       std::nullopt, c.doc, std::nullopt, original));
        const PdfProbe a4 = PdfProbe::fromFile(InvoiceA4::createSell(shop(), test::font(), std::nullopt, c.doc, std::nullopt, original));
        for (const PdfProbe* probe : {&roll, &a4}) {
            const QString text = probe->text();
            EXPECT_TRUE(text.contains(QString::fromUtf8(c.english))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("Original invoice: #000000321"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("#000000321"))) << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("Tax Invoice"))) << text.toStdString();
        }

        // Signed as stored, and the rows add up on both.
        const std::vector<QString> rollLines = visualLines(roll);
        const std::vector<double> totals = rollTotals(rollLines);
        ASSERT_GE(totals.size(), 3u);
        const double net = totals[0];
        const double tax = totals[1];
        const double total = totals[2];
        EXPECT_EQ(amountBeside(rollLines, QStringLiteral("before")), net);
        EXPECT_EQ(cents(total), cents(c.doc.total));
        EXPECT_EQ(cents(net) + cents(tax), cents(total));
        long long lineTotals = 0;
        for (const ItemRow& r : itemRows(rollLines, 2)) lineTotals += cents(r.amounts[0]);
        EXPECT_EQ(lineTotals, cents(total));

        const std::vector<QString> a4Lines = visualLines(a4);
        const double a4Net = amountBeside(a4Lines, QStringLiteral("Total Net")).value_or(0);
        const double a4Tax = amountBeside(a4Lines, QStringLiteral("Tax")).value_or(0);
        EXPECT_EQ(cents(a4Net), cents(net));
        EXPECT_EQ(cents(a4Net) + cents(a4Tax), cents(amountBeside(a4Lines, QStringLiteral("Total Price")).value_or(0)));
    }
}

TEST(DocumentTotalsTest, PurchaseReturnsSayWhatTheyReturnAndCarryTheReturnsSign)
{
    EnglishScope english;
    // Two lines of a purchase sent back: the goods and every amount go back, the
    // discount given on them too; the purchase itself keeps its title.
    const Buy ret = test::samples::purchaseReturn(false);
    const QString original = QStringLiteral("000000042");
    EXPECT_EQ(Invoice80::arabicText(QStringLiteral("purchaseReturn")), QStringLiteral("مرتجع مشتريات"));
    test::ScopedAppSupportDir dir;
    const PdfProbe roll =
        PdfProbe::fromFile(Invoice80::createBuy(ret, QStringLiteral("<svg/>"), shop(), test::font(), std::nullopt, original));
    const PdfProbe a4 = PdfProbe::fromFile(InvoiceA4::createBuy(ret, shop(), std::nullopt, original));
    for (const PdfProbe* probe : {&roll, &a4}) {
        SCOPED_TRACE(probe == &roll ? "80 mm" : "A4");
        const std::vector<QString> lines = withoutArabic(visualLines(*probe));
        QString text;
        for (const QString& l : lines) text += l + QLatin1Char('\n');
        EXPECT_TRUE(text.contains(QStringLiteral("Purchase return"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Original invoice: #000000042"))) << text.toStdString();
        EXPECT_EQ(text.count(QStringLiteral("#000000042")), 2) << text.toStdString();  // the Arabic line names it too
        for (const char* purchaseTitle : {"Tax Invoice", "Purchase Invoice"})
            EXPECT_FALSE(text.contains(QString::fromLatin1(purchaseTitle))) << purchaseTitle;

        // Each line's goods go back at their price; every total is negative but the
        // discount returned, which prints with the sign it adds with: the rows add up.
        const std::vector<ItemRow> rows = itemRows(lines, 2);
        ASSERT_EQ(rows.size(), 2u) << text.toStdString();
        for (const ItemRow& r : rows) {
            EXPECT_LT(r.qty, 0);
            EXPECT_LT(r.amounts[0], 0);
            EXPECT_GT(r.amounts[1], 0);
        }
        const std::vector<double> totals = totalsAfter(lines, 2);
        ASSERT_EQ(totals.size(), 4u) << text.toStdString();
        for (const std::size_t t : {0u, 2u, 3u}) EXPECT_LT(totals[t], 0) << text.toStdString();
        EXPECT_GT(totals[1], 0) << text.toStdString();
        EXPECT_EQ(cents(totals[0]) + cents(totals[1]) + cents(totals[2]), cents(totals[3]));
        EXPECT_EQ(cents(totals[3]), cents(ret.total));
    }

    // The purchase: titled a purchase invoice on A4, its discount printed taken off.
    const PdfProbe bought = PdfProbe::fromFile(InvoiceA4::createBuy(test::samples::purchase(false), shop(), std::nullopt));
    const std::vector<QString> lines = withoutArabic(visualLines(bought));
    QString text;
    for (const QString& l : lines) text += l + QLatin1Char('\n');
    EXPECT_TRUE(text.contains(QStringLiteral("Purchase Invoice"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Original invoice"))) << text.toStdString();
    const std::vector<double> totals = totalsAfter(lines, 2);
    ASSERT_EQ(totals.size(), 4u);
    EXPECT_LT(totals[1], 0);
    EXPECT_EQ(cents(totals[0]) + cents(totals[1]) + cents(totals[2]), cents(totals[3]));
}

TEST(DocumentTotalsTest, AStoredSaleCarryingFeesPrintsEachFeeAndItsStoredTax)
{
    // The sale as a read gives it back, fees and all, its tax the lines' and the fees'
    // VAT: each fee prints as a row of its own, no row is left to square the total, and
    // the QR code's VAT is the stored tax.
    EnglishScope english;
    const Sell posted = test::postedSale(test::samples::saleLines(false), test::samples::saleFees(false), 100.0);
    const Sell stored = Sell::fromServer(posted.toServerCreate());
    ASSERT_EQ(stored.fees.size(), 2u);
    ASSERT_DOUBLE_EQ(stored.tax, posted.tax);

    test::ScopedAppSupportDir dir;
    const PdfProbe roll =
        PdfProbe::fromFile(Invoice80::createSell(QStringLiteral("<svg/>"), shop(), test::font(), std::nullopt, stored));
    const PdfProbe a4 = PdfProbe::fromFile(InvoiceA4::createSell(shop(), test::font(), std::nullopt, stored));
    for (const PdfProbe* probe : {&roll, &a4}) {
        SCOPED_TRACE(probe == &roll ? "80 mm" : "A4");
        const std::vector<QString> lines = withoutArabic(visualLines(*probe));
        QString text;
        for (const QString& l : lines) text += l + QLatin1Char('\n');
        // Net, the two fees, tax, total; the discount included and the split under it.
        const std::vector<double> totals = totalsAfter(lines, probe == &roll ? 2 : 3);
        ASSERT_EQ(totals.size(), 8u) << text.toStdString();
        EXPECT_EQ(cents(totals[1]), 1500);
        EXPECT_EQ(cents(totals[2]), -500);
        EXPECT_EQ(cents(totals[3]), cents(stored.tax));
        EXPECT_EQ(cents(totals[4]), cents(stored.total));
        // The A4 lists the fee among the lines too, its VAT in the VAT column.
        EXPECT_EQ(text.count(QStringLiteral("delivery")), probe == &roll ? 1 : 2);
        for (const char* squaring : {"Adjustment", "Rounding"}) EXPECT_FALSE(text.contains(QString::fromLatin1(squaring)));

        const QByteArray tlv = QByteArray::fromBase64(probe->qrCode());
        EXPECT_EQ(tlvValue(tlv, 4), fixedDecimals(stored.total, 2));
        EXPECT_EQ(tlvValue(tlv, 5), fixedDecimals(stored.tax, 2));
    }
}

TEST(DocumentTotalsTest, ReportTotalsAreTheSumsOfTheirRows)
{
    // A month of sales with a partial return and a credit note of one of them, over two
    // pages: the totals row is the sum of the rows printed, notes and returns taken off.
    std::vector<Sell> sales;
    for (int i = 0; i < 12; ++i) {
        Sell s = test::postedSale(test::groceryLines(30 - 2 * i));
        s.invoiceNo = QStringLiteral("0000005%1").arg(i, 2, 10, QLatin1Char('0'));
        sales.push_back(s);
    }
    Sell ret = returnOf({test::groceryLines(3)[1]});
    ret.invoiceNo = QStringLiteral("000000600");
    Sell note = test::postedSale({test::cartLine(QStringLiteral("Olive oil"), QStringLiteral("Bottle"), 3, 2.3, 15)});
    note.type = QStringLiteral("CreditNote");
    note.cash = 0;
    note.invoiceNo = QStringLiteral("000000601");
    sales.push_back(ret);
    sales.push_back(note);
    SalesUtils report;
    report.generateData(sales, std::nullopt, std::nullopt);

    test::ScopedAppSupportDir dir;
    const PdfProbe probe = PdfProbe::fromFile(InvoiceA4::createSalesReport(shop(), *DateTime::local(2025, 3, 31), test::font(),
                                                                           report, *DateTime::local(2025, 3, 1)));
    ASSERT_EQ(probe.pages(), 2);
    // From the left: total, tax, discount, net, quantity ("--" for a note).
    const QRegularExpression row(QStringLiteral("^(%1)\\s+(%1)\\s+(%1)\\s+(%1)\\s+(%1|--)\\s").arg(kAmountPattern));
    std::vector<std::array<double, 5>> rows;
    std::vector<bool> noQty;
    for (const QString& line : visualLines(probe)) {
        const QRegularExpressionMatch m = row.match(line);
        if (!m.hasMatch()) continue;
        rows.push_back({amountOf(m.captured(1)), amountOf(m.captured(2)), amountOf(m.captured(3)), amountOf(m.captured(4)),
                        m.captured(5) == QLatin1String("--") ? 0 : amountOf(m.captured(5))});
        noQty.push_back(m.captured(5) == QLatin1String("--"));
    }
    ASSERT_EQ(rows.size(), 15u);  // 14 documents and the totals
    std::array<long long, 5> sums{};
    for (std::size_t r = 0; r + 1 < rows.size(); ++r) {
        EXPECT_EQ(cents(rows[r][3]), cents(rows[r][0]) - cents(rows[r][1])) << r;  // net = total - tax
        for (std::size_t c = 0; c < 5; ++c) sums[c] += cents(rows[r][c]);
    }
    for (std::size_t c = 0; c < 5; ++c) EXPECT_EQ(sums[c], cents(rows.back()[c])) << c;
    // The return and the credit note lower the sales; only the note moves no goods.
    EXPECT_LT(rows[12][0], 0);
    EXPECT_LT(rows[12][4], 0);
    EXPECT_EQ(cents(rows[13][0]), -cents(note.total));
    EXPECT_EQ(cents(rows[13][1]), -cents(note.tax));
    EXPECT_TRUE(noQty[13]);
    EXPECT_EQ(cents(report.data.net), cents(rows.back()[3]));
    // Beside the totals, the returns as the report's figures hold them: their total and count.
    const QString last = probe.text(1);
    const QString totalsRow = DoubleActions::formatCurrency(rows.back()[0]);
    ASSERT_TRUE(last.contains(totalsRow)) << last.toStdString();
    const QString beside = last.mid(last.indexOf(totalsRow) + totalsRow.size());
    EXPECT_EQ(report.data.returnsCount, 1);
    EXPECT_TRUE(beside.contains(DoubleActions::formatCurrency(report.data.returnsTotal))) << beside.toStdString();
    EXPECT_TRUE(beside.contains(QStringLiteral("1 "))) << beside.toStdString();
}

// From the cart to the paper, for every kind of payment: a cart with line discounts, a
// typed cart discount, a percent fee, a fixed fee and a discount fee is sold, partly
// returned and then returned whole. The stored documents, their journal entries, the
// 80 mm receipts and A4 invoices read back as text, the QR codes' tags and the shift
// report agree to the cent, and every printed total is the sum of the rows above it.
#include "sell_shop_fixture.h"

#include "korval_pos/providers/checkout.h"
#include "korval_pos/services/helpers/accounting/journal_entry_helper.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/services/helpers/sales/session_helper.h"
#include "korval_pos/services/printing/print_service.h"
#include "korval_pos/services/stores.h"
#include "korval_pos/services/shift_closing.h"
#include "korval_shared/documents/document_totals.h"
#include "korval_shared/documents/invoice_80.h"
#include "korval_shared/documents/invoice_a4.h"
#include "korval_shared/documents/pdf_kit/pdf_kit.h"
#include "korval_shared/documents/pdf_kit/tax_qr.h"
#include "korval_shared/utils/line_money.h"
#include "korval_shared/utils/session_utils.h"

#include "pdf_probe.h"
#include "test_fixtures/standard_chart.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>
#include "korval_pos/services/raw_writes.h"

namespace korval::test {
namespace {

class NoPrinter final : public PrinterProgram {
public:
    PrintRun print(const QString&, const QString&) override { return {}; }
};

// Walks records of one tag byte, one length byte and that many bytes of UTF-8 text. The bytes 4,
// 5, "62.18" give out[4] = "62.18" and move i on by 7. A tag that comes twice keeps its last
// value.
std::map<int, QString> tlvTags(const QByteArray& tlv)
{
    std::map<int, QString> out;
    // The test on i + 1 makes sure both the tag and the length byte are there before they are
    // read. An empty array gives an empty map, and mid() cuts a value short at the end of the
    // data.
    for (qsizetype i = 0; i + 1 < tlv.size();) {
        // A plain char may be signed: without the cast a length of 200 could read as -56 and send
        // i backwards.
        const int length = static_cast<unsigned char>(tlv[i + 1]);
        out[static_cast<unsigned char>(tlv[i])] = QString::fromUtf8(tlv.mid(i + 2, length));
        i += 2 + length;
    }
    return out;
}

// Two decimals, used both for the discount typed into the cart and for the text looked for on
// paper and in the QR code.
QString money(double v) { return fixedDecimals(v, 2); }

class CartToPaperTest : public SellShopFixture {
protected:
    // The base SetUp comes first because db() is used straight after it, and service() is used
    // only after startServices().
    void SetUp() override
    {
        SellShopFixture::SetUp();
        db().executeScript(QStringLiteral("INSERT INTO users (id, name, username) VALUES ('u7', 'Rana', 'rana');"));
        startServices();
        // The shift belongs to "u7", the same id as the user rana who makes the sales, and it is
        // kept for the shift report at the end of the first test.
        shift = *SessionRawWrites{*service().sessionHelper}.createSession(
            Session{.user = QStringLiteral("u7"), .userName = QStringLiteral("Rana"), .started = DateTime::now()});
        // The fees are kept so that fillCart can apply them. Their sort orders, 2 and 3, match the
        // order they are applied in, and the second test relies on the discount fee being the
        // sale's third.
        packing = addFee({.name = QStringLiteral("تغليف"), .nameEn = QStringLiteral("Packing"),
                          .calcMode = QStringLiteral("fixed"), .fixedAmount = 7.50, .taxable = true,
                          .accountId = standardAccountId(QStringLiteral("421")), .accountNo = QStringLiteral("421"),
                          .sortOrder = 2});
        // Posted to "423", the account that also takes the cart's discounts. A return therefore
        // credits this account when it takes back part of the fee.
        promo = addFee({.name = QStringLiteral("عرض"), .nameEn = QStringLiteral("Promo"), .calcMode = QStringLiteral("fixed"),
                        .fixedAmount = 5, .taxable = true, .isDiscount = true,
                        .accountId = standardAccountId(QStringLiteral("423")), .accountNo = QStringLiteral("423"),
                        .sortOrder = 3});
    }

    // The cart: tea with 1.15 off each piece, coffee with 2.30 off each cup, cake, the
    // three fees, and 3.00 typed on top of the lines' own discounts.
    QString fillCart(const std::optional<Account>& customer)
    {
        const QString tab = *tabs().createTab();
        SellItem teaLine = line(QStringLiteral("tea-piece"), 3);
        // The discounts are per unit and include tax: 1.15 is 1.00 and its 15 %, 2.30 is 2.00 and
        // its 15 %.
        teaLine.setDiscountWithTax(1.15);
        SellItem coffeeLine = line(QStringLiteral("coffee-cup"), 2);
        coffeeLine.setDiscountWithTax(2.30);
        tabs().updateActiveTabItems({teaLine, coffeeLine, line(QStringLiteral("cake-piece"), 7)});
        if (customer) tabs().updateActiveTabCustomer(customer);
        tabs().applyFeeToActiveTab(serviceFee);
        tabs().applyFeeToActiveTab(packing);
        tabs().applyFeeToActiveTab(promo);
        // The text typed into the cart is the whole discount, not an addition, so the lines' own
        // discounts are read first and 3.00 is added: 3 × 1.15 + 2 × 2.30 = 8.05, typed as
        // "11.05".
        const TabTotals own = tabs().totals(*tabs().activeTab());
        tabs().updateActiveTabDiscount(money(own.discount + 3.00));
        return tab;
    }

    // Every figure printed and encoded for the document agrees with it.
    void expectPaperAgrees(const Sell& document, const std::optional<QString>& original = std::nullopt)
    {
        // Works for sales, returns and credit notes alike. Pass the sale's invoice number as
        // `original` for a document that refers back to a sale.
        const DocumentTotals totals = saleTotals(document);
        // The sum below leaves the adjustment out, so the rows must reach the total without a
        // balancing figure.
        EXPECT_DOUBLE_EQ(totals.adjustment, 0);
        double rows = totals.net + totals.discount + totals.tax;
        for (double fee : totals.fees) rows += fee;
        EXPECT_NEAR(rows, document.total, 1e-9);
        EXPECT_NEAR(totals.tax, document.tax, 1e-9);

        const Device shop = *app().device();
        const QByteArray font = pdf::bundledFont(pdf::BundledFont::Regular);
        for (const QString& path :
             {Invoice80::createSell(QStringLiteral("SAR"), shop, font, std::nullopt, document, std::nullopt, original),
              InvoiceA4::createSell(shop, font, std::nullopt, document, std::nullopt, original)}) {
            const PdfProbe probe = PdfProbe::fromFile(path);
            // An ASSERT here leaves only this helper: the test that called it goes on with its
            // next line, marked as failed.
            ASSERT_TRUE(probe.ok());
            QString text;
            // The text of all pages is joined, so a figure is found even when the totals fall on a
            // later page.
            for (int p = 0; p < probe.pages(); ++p) text += probe.text(p);
            for (const char* row : {"Adjustment", "Rounding", "تسوية"})
                EXPECT_FALSE(text.contains(QString::fromUtf8(row))) << row << " in " << path.toStdString();
            // A return's total is negative, so the figures are looked for by size, whatever sign
            // the paper gives them.
            for (double figure : {document.total, totals.net, totals.tax})
                EXPECT_TRUE(PdfProbe::reads(text, money(std::abs(figure)))) << figure;
            for (double fee : totals.fees) EXPECT_TRUE(PdfProbe::reads(text, money(std::abs(fee)))) << fee;
        }
        // Tag 4 holds the total with tax and tag 5 the tax. They are compared with their sign,
        // unlike the printed figures, and at() throws when a tag is absent instead of adding an
        // empty one.
        const std::map<int, QString> tags = tlvTags(taxQrTlv(taxQrFieldsOf(shop, document)));
        EXPECT_EQ(tags.at(4), money(document.total));
        EXPECT_EQ(tags.at(5), money(document.tax));
    }

    // The document's entry balances and gives "216" the document's tax.
    void expectEntryAgrees(const Sell& document)
    {
        const auto entries =
            service().journalEntryHelper->findJournalEntries(Filter("sourceId = ?", {jText(*document.id)}));
        // One document has exactly one entry, and front() below needs it to exist.
        ASSERT_EQ(entries.size(), 1u);
        double debit = 0, credit = 0, vat = 0;
        for (const JournalEntryLine& l : service().journalEntryHelper->loadLinesFor(*entries.front().id)) {
            debit += l.debit;
            credit += l.credit;
            // Credit less debit is positive for a sale and negative for a return, like the
            // document's own tax. A credit note has a positive total while its VAT is debited, so
            // the second test checks its entry by account instead.
            if (l.accountNo == QLatin1String("216")) vat += l.credit - l.debit;
            // Each line must be whole cents, not just the sums: 2.615 gives 261.5 against 262 and
            // fails, even if another line evens it out.
            EXPECT_NEAR(l.debit * 100, std::round(l.debit * 100), 1e-6);
            EXPECT_NEAR(l.credit * 100, std::round(l.credit * 100), 1e-6);
        }
        EXPECT_NEAR(debit, credit, 1e-9);
        EXPECT_NEAR(vat, document.tax, 1e-9);
    }

    // "sellEdit" is needed because every cart here has a typed discount, which checkout.start
    // refuses without that role.
    const User rana{.id = QStringLiteral("u7"), .name = QStringLiteral("Rana"),
                    .roles = {QStringLiteral("sell"), QStringLiteral("sellEdit"), QStringLiteral("sales")}};
    FeeDefinition packing, promo;
    Session shift;
};

TEST_F(CartToPaperTest, EveryFigureFromTheCartToTheShiftReportAgreesToTheCent)
{
    // Declared first, so it is destroyed last and outlives the checkout and every document the
    // test writes.
    ScopedAppSupportDir dir;
    NoPrinter printer;
    PrintService printing(printer);
    Checkout checkout(app(), tabs(), storesOf(service()), printing);
    SalesHelper& sales = *service().salesHelper;

    // All four rounds run in one shift on the same accounts. The report after the loop covers them
    // together.
    for (PaymentKind kind : {PaymentKind::Cash, PaymentKind::EPayment, PaymentKind::Dual, PaymentKind::Delayed}) {
        SCOPED_TRACE(kind.stored().toStdString());
        // Only the delayed sale is given a customer, whose account carries what is owed.
        const QString tab = fillCart(kind == PaymentKind::Delayed ? std::optional<Account>(customerHuda) : std::nullopt);
        const TabTotals cart = tabs().totals(*tabs().tabById(tab));
        EXPECT_NEAR(cart.linesNet + cart.tax + cart.fees, cart.totalDue, 1e-9);

        ASSERT_TRUE(checkout.start(rana, tab, kind));
        // Only a dual payment is split: 20.00 in cash and the remainder by e-payment. The other
        // kinds pass the whole total as cash, and the kind decides where it is posted.
        const Outcome<Sell> sold = checkout.complete(
            TransactionResult{.total = cart.totalDue, .cash = kind == PaymentKind::Dual ? std::optional<double>(20.00)
                                                                                       : std::optional<double>(cart.totalDue),
                              .print = false, .save = true});
        ASSERT_TRUE(sold);
        // Read back from the store, so the checks and the returns work on what was saved, with the
        // ids of its lines.
        const Sell sale = *sales.findSale(*sold->id);
        EXPECT_NEAR(sale.total, cart.totalDue, 1e-9);
        EXPECT_NEAR(sale.discount, cart.discount, 1e-9);
        // The cart's tax is that of the lines alone, while the sale's tax includes the fees' tax.
        // The cart's fees already contain theirs, which is why the sum above reaches the total
        // due.
        EXPECT_NEAR(sale.tax, roundMoney(cart.tax + feesMoney(sale.fees).tax), 1e-9);
        ASSERT_EQ(sale.fees.size(), 3u);
        expectEntryAgrees(sale);
        expectPaperAgrees(sale);

        // Part of the tea back (less its share of the discount fee), then everything
        // that is left.
        const Outcome<Sell> part =
            sales.processReturn(rana, *sale.id, {sale.items[0].copyWith(2.0)}, QStringLiteral("part"),
                                ReturnKind::Lines);
        ASSERT_TRUE(part);
        // Strictly less than the two teas' own price, because the share of the discount fee is
        // held back. The return's total is negative, hence the minus.
        EXPECT_LT(-part->total, lineMoney(sale.items[0].copyWith(2.0)).total());
        expectEntryAgrees(*part);
        expectPaperAgrees(*part, sale.invoiceNo);
        // No lines are named: the whole-document kind takes back whatever the first return left.
        const Outcome<Sell> rest = sales.processReturn(rana, *sale.id, {}, QStringLiteral("rest"),
                                                       ReturnKind::WholeDocument);
        ASSERT_TRUE(rest);
        expectEntryAgrees(*rest);
        expectPaperAgrees(*rest, sale.invoiceNo);
        // The whole sale comes back to the cent, its fees with it.
        EXPECT_NEAR(-(part->total + rest->total), sale.total, 1e-9);
    }

    SessionUtils report;
    // Fills `report` and returns the path of the printed file, so the figures and the paper can
    // both be checked.
    const QString path = writeShiftReport(*service().sessionHelper, app().device(), shift, DateTime::now(), report);
    EXPECT_NEAR(report.total, roundMoney(report.cash + report.ePayment + report.delayed), 1e-9);
    const auto balance = [this](const char* no) {
        return (*db().queryOne(QStringLiteral("SELECT balance FROM accounts WHERE accountNo = ?"), {no}))["balance"]
            .get<double>();
    };
    // The balances hold everything ever posted, the report only this shift. They agree because no
    // other sales are made here. Part refunds of e-payment sales leave the till while the payment
    // stays in the bank, so neither figure need be zero although every sale came back.
    EXPECT_NEAR(report.cash, balance("12101"), 1e-9);
    EXPECT_NEAR(report.ePayment, balance("12102"), 1e-9);
    EXPECT_NEAR(report.delayed, balance("125"), 1e-9);
    EXPECT_NEAR(report.tax, balance("216"), 1e-9);
    const PdfProbe printed = PdfProbe::fromFile(path);
    ASSERT_TRUE(printed.ok());
    for (double figure : {report.cash, report.ePayment, report.delayed, report.tax, report.total})
        EXPECT_TRUE(PdfProbe::reads(printed.text(), money(figure))) << figure;
}

// The order matters: the credit note lowers what the tea was paid, the partial return is worked
// out on that lowered amount, and the last return must settle exactly what the other two left.
TEST_F(CartToPaperTest, ACreditNoteThenAPartialReturnThenTheRestSettleEveryPaymentKindToTheCent)
{
    ScopedAppSupportDir dir;
    NoPrinter printer;
    PrintService printing(printer);
    Checkout checkout(app(), tabs(), storesOf(service()), printing);
    SalesHelper& sales = *service().salesHelper;
    const auto balance = [this](const QString& no) {
        return (*db().queryOne(QStringLiteral("SELECT balance FROM accounts WHERE accountNo = ?"), {jText(no)}))["balance"]
            .get<double>();
    };
    // Whole cents compare exactly, without a tolerance: 3.4499999 and 3.45 both give 345.
    const auto cents = [](double v) { return std::llround(v * 100); };
    // The document's entry: (account no → debit − credit).
    const auto entryOf = [&](const Sell& document) {
        std::map<QString, double> out;
        const auto entries =
            service().journalEntryHelper->findJournalEntries(Filter("sourceId = ?", {jText(*document.id)}));
        EXPECT_EQ(entries.size(), 1u);
        // A lambda that returns a value cannot use ASSERT, so it returns an empty map here and
        // front() is not reached. Reading an absent account from the map then gives 0, and the
        // checks on it fail.
        if (entries.size() != 1) return out;
        for (const JournalEntryLine& l : service().journalEntryHelper->loadLinesFor(*entries.front().id))
            out[l.accountNo] = roundMoney(out[l.accountNo] + l.debit - l.credit);
        return out;
    };

    for (PaymentKind kind : {PaymentKind::Cash, PaymentKind::EPayment, PaymentKind::Dual, PaymentKind::Delayed}) {
        SCOPED_TRACE(kind.stored().toStdString());
        const bool onAccount = kind == PaymentKind::Delayed;
        // Refunds go to the customer's account for a delayed sale and out of the till for every
        // other kind, even when the payment went to the bank.
        const QString refundFrom = onAccount ? QStringLiteral("12501") : QStringLiteral("12101");
        const QString tab = fillCart(onAccount ? std::optional<Account>(customerHuda) : std::nullopt);
        const TabTotals cart = tabs().totals(*tabs().tabById(tab));
        // Taken before the sale, so the checks below count the sale's own pieces as well.
        const double teaStock = stockOf(QStringLiteral("tea")), coffeeStock = stockOf(QStringLiteral("coffee")),
                     cakeStock = stockOf(QStringLiteral("cake"));
        // What the customer paid in or owes: the till and the bank, or the account.
        const auto held = [&] {
            // An e-payment comes into the bank and is refunded from the till, so neither returns
            // to its old balance alone. Only their sum does.
            return onAccount ? balance(refundFrom) : roundMoney(balance(QStringLiteral("12101")) + balance(QStringLiteral("12102")));
        };
        const double owedBefore = held(), vatBefore = balance(QStringLiteral("216"));
        ASSERT_TRUE(checkout.start(rana, tab, kind));
        const Outcome<Sell> sold = checkout.complete(TransactionResult{
            .total = cart.totalDue, .cash = kind == PaymentKind::Dual ? std::optional<double>(20.00) : std::optional<double>(cart.totalDue),
            .print = false, .save = true});
        ASSERT_TRUE(sold);
        const Sell sale = *sales.findSale(*sold->id);
        ASSERT_EQ(sale.fees.size(), 3u);
        const SellItem& tea = sale.items[0];
        ASSERT_EQ(tea.qty, 3);
        // The fee as stored on the sale, with its amount and tax. It hides the fixture's fee
        // definition of the same name.
        const SellFee& promo = sale.fees[2];
        ASSERT_TRUE(promo.isDiscount);

        // 1. A credit note of 1.00 a tea before tax: 3.00 + 0.45 VAT.
        SellItem lower = tea;
        // The copy becomes a line of its own that points back to the sold one through
        // sourceLineId.
        lower.id.reset();
        lower.sourceLineId = tea.id;
        // On a credit note the price is the amount taken off each unit, not a new price: 3 × 1.00
        // = 3.00.
        lower.price = 1.00;
        // Tax in the sold line's own proportion, here 0.15 a tea, or 0.45 for three.
        lower.tax = 1.00 * tea.tax / tea.price;
        // The copy still carries the tea's discount, which would cut the 1.00 credited.
        lower.discount = 0;
        const Outcome<Sell> credit = sales.createCreditNote(rana, *sale.id, {lower}, QStringLiteral("late"));
        ASSERT_TRUE(credit);
        EXPECT_NEAR(credit->total, 3.45, 1e-9);
        std::map<QString, double> entry = entryOf(*credit);
        // Debits are positive in this map: the returns account and the VAT are debited, and the
        // refund is a credit of the same 3.45.
        EXPECT_NEAR(entry[QStringLiteral("422")], 3.00, 1e-9);
        EXPECT_NEAR(entry[QStringLiteral("216")], 0.45, 1e-9);
        EXPECT_NEAR(entry[refundFrom], -3.45, 1e-9);
        expectPaperAgrees(*credit, sale.invoiceNo);

        // 2. Two of the three teas: two thirds of what the tea line was paid after the
        // note, less two thirds of the tea's share of the discount fee (its net over the
        // lines' nets), each in cents.
        const LineMoney teaSold = lineMoney(tea);
        const double teaPaidNet = teaSold.net - 3.00, teaPaidTax = teaSold.tax - 0.45;
        // Taken from the nets as sold, before the credit note, because the fee was shared out over
        // the sale's own lines.
        const double netShare = teaSold.net / linesMoney(sale.items).net;
        const Outcome<Sell> part =
            sales.processReturn(rana, *sale.id, {tea.copyWith(2.0)}, QStringLiteral("part"), ReturnKind::Lines);
        ASSERT_TRUE(part);
        // Only the discount fee follows a partial return. The service and packing fees wait for
        // the whole one.
        ASSERT_EQ(part->fees.size(), 1u);
        const double promoBack = -part->fees[0].amount, promoTaxBack = -part->fees[0].tax;
        // The share is rounded to cents and may fall a cent away from the exact fraction. The
        // 0.001 on top is slack for floating point.
        EXPECT_NEAR(promoBack, promo.amount * netShare * 2 / 3, 0.011);
        EXPECT_NEAR(promoTaxBack, promo.tax * netShare * 2 / 3, 0.011);
        // Net and tax are rounded apart, then added. With 5.00 net and 0.74 tax, two thirds give
        // 3.33 + 0.49 = 3.82, while rounding the sum would give 3.83.
        const double linesBack = roundMoney(roundMoney(teaPaidNet * 2 / 3) + roundMoney(teaPaidTax * 2 / 3));
        // Uses the fee amounts the return really stored, so this check is exact although their
        // shares above have a tolerance.
        EXPECT_EQ(cents(-part->total), cents(linesBack - promoBack - promoTaxBack));
        entry = entryOf(*part);
        EXPECT_NEAR(entry[QStringLiteral("422")], roundMoney(teaPaidNet * 2 / 3), 1e-9);
        EXPECT_NEAR(entry[QStringLiteral("216")], roundMoney(roundMoney(teaPaidTax * 2 / 3) - promoTaxBack), 1e-9);
        // The discount fee was debited when sold, so taking part of it back is a credit, negative
        // here.
        EXPECT_NEAR(entry[QStringLiteral("423")], -promoBack, 1e-9);
        EXPECT_NEAR(entry[refundFrom], part->total, 1e-9);
        // Three teas went out and two came back. The credit note moved money only, no stock.
        EXPECT_NEAR(stockOf(QStringLiteral("tea")), teaStock + 2 - 3, 1e-9);
        expectEntryAgrees(*part);
        expectPaperAgrees(*part, sale.invoiceNo);

        // 3. The rest: every line, the rest of the discount fee and the refundable fees.
        const Outcome<Sell> rest = sales.processReturn(rana, *sale.id, {}, QStringLiteral("rest"), ReturnKind::WholeDocument);
        ASSERT_TRUE(rest);
        // What is left of the discount fee, and the two other fees in full.
        EXPECT_EQ(rest->fees.size(), 3u);
        expectEntryAgrees(*rest);
        expectPaperAgrees(*rest, sale.invoiceNo);
        // The credit note's total is positive and the returns' are negative, so subtracting the
        // returns adds up all that was given back.
        EXPECT_EQ(cents(credit->total - part->total - rest->total), cents(sale.total));
        EXPECT_NEAR(stockOf(QStringLiteral("tea")), teaStock, 1e-9);
        EXPECT_NEAR(stockOf(QStringLiteral("coffee")), coffeeStock, 1e-9);
        EXPECT_NEAR(stockOf(QStringLiteral("cake")), cakeStock, 1e-9);
        // The customer owes nothing and has nothing to come; the VAT is all undone.
        EXPECT_NEAR(held(), owedBefore, 1e-9);
        EXPECT_NEAR(balance(QStringLiteral("216")), vatBefore, 1e-9);
    }
}

TEST_F(CartToPaperTest, EveryDocumentPrintsTheDiscountTheSaleStored)
{
    // 3 × 7.99, 1 × 12.50 and 17 × 0.35 before 15 % VAT (48.79), 5.00 typed as the cart's
    // discount: the unrounded discounts of the units come to 4.99196.
    std::vector<SellItem> lines;
    // All three lines use the tea item and its unit, so the catalogue needs nothing new. Only the
    // names, quantities and prices differ, and the tax stays unrounded, as in 7.99 × 0.15 =
    // 1.1985.
    for (const auto& [name, qty, price] : {std::tuple{"Rice", 3.0, 7.99}, std::tuple{"Oil", 1.0, 12.50},
                                           std::tuple{"Salt", 17.0, 0.35}})
        lines.push_back(SellItem{.item = QStringLiteral("tea"), .name = QString::fromLatin1(name),
                                 .unit = QStringLiteral("tea-piece"), .unitName = QStringLiteral("Piece"), .qty = qty,
                                 .price = price, .tax = price * 0.15});
    ASSERT_NEAR(linesMoney(lines).total(), 48.79, 1e-9);
    // Spreads the discount directly, with no tab, so the sale's figures have to be worked out from
    // the spread lines.
    Sell sale{.type = QStringLiteral("Cash"), .items = SellTabsProvider::spreadDiscount(lines, 5.00)};
    const LineMoney money = linesMoney(sale.items);
    // Discount, total and tax come from the lines' rounded money, not from the typed 5.00. The
    // checks below prove that they still meet it: 48.79 - 5.00 = 43.79.
    sale.discount = money.discountWithTax();
    sale.total = sale.cash = money.total();
    sale.tax = money.tax;
    ASSERT_NEAR(sale.discount, 5.00, 1e-9);
    ASSERT_NEAR(sale.total, 43.79, 1e-9);
    const Outcome<Sell> stored = service().salesHelper->createSale(rana, sale);
    ASSERT_TRUE(stored);
    EXPECT_NEAR(saleTotals(*stored).discountIncluded, 5.00, 1e-9);

    ScopedAppSupportDir dir;
    const Device shop = *app().device();
    const QByteArray font = pdf::bundledFont(pdf::BundledFont::Regular);
    for (const QString& path : {Invoice80::createSell(QStringLiteral("SAR"), shop, font, std::nullopt, *stored),
                                InvoiceA4::createSell(shop, font, std::nullopt, *stored)}) {
        const PdfProbe probe = PdfProbe::fromFile(path);
        ASSERT_TRUE(probe.ok());
        QString text;
        for (int p = 0; p < probe.pages(); ++p) text += probe.text(p);
        EXPECT_TRUE(PdfProbe::reads(text, QStringLiteral("5.00"))) << path.toStdString();
        // Adding up the unrounded unit discounts would print 4.99196 as 4.99, so that figure must
        // not appear on either paper.
        EXPECT_FALSE(PdfProbe::reads(text, QStringLiteral("4.99"))) << path.toStdString();
    }
}

}  // namespace
}  // namespace korval::test

// A sale's figures as stored, read back, posted, printed and uploaded, on a real
// database: its fees travel with it and their VAT is in its tax; a return gives the
// fees back with their VAT; returns and notes are whole cents, line by line.
#include "korval_pos/services/helpers/posting_fixture.h"

#include "korval_pos/l10n/refusal_texts.h"
#include "korval_pos/services/helpers/accounting/account_helper.h"
#include "korval_pos/services/helpers/accounting/journal_entry_helper.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_shared/documents/document_totals.h"
#include "korval_shared/documents/invoice_80.h"
#include "korval_shared/documents/invoice_a4.h"
#include "korval_shared/documents/pdf_kit/pdf_kit.h"
#include "korval_shared/documents/pdf_kit/tax_qr.h"
#include "korval_shared/l10n/active_language.h"
#include "korval_shared/utils/line_money.h"
#include "korval_pos/services/helpers/sales/fee_definition_helper.h"
#include "korval_shared/models/fee_definition.h"
#include "test_fixtures/shop_owner.h"

#include "pdf_probe.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <map>

namespace korval::test {
namespace {

// The TLV record's values by tag.
std::map<int, QString> tlvTags(const QByteArray& tlv)
{
    std::map<int, QString> out;
    for (qsizetype i = 0; i + 1 < tlv.size();) {
        const int tag = static_cast<unsigned char>(tlv[i]);
        const int length = static_cast<unsigned char>(tlv[i + 1]);
        out[tag] = QString::fromUtf8(tlv.mid(i + 2, length));
        i += 2 + length;
    }
    return out;
}

class SaleMoneyTest : public PostingFixture {
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        addTea();
        db().execute(QStringLiteral("UPDATE items SET qty = 1000 WHERE id = 'tea'"));
        for (const auto& [id, no] : {std::pair{"acc-424", "424"}, std::pair{"acc-425", "425"}})
            ASSERT_TRUE(service().accountHelper->createAccount(shopOwner(), sampleAccount(
                QString::fromLatin1(id), QString::fromLatin1(no), QStringLiteral("creditor"), QStringLiteral("42"))));
    }

    SalesHelper& sales() { return *service().salesHelper; }

    // A tea line at a tax-inclusive price, 15 %, as the cart splits it.
    static SellItem tea(double inclusive, double qty, double discount = 0)
    {
        return SellItem{.item = QStringLiteral("tea"), .name = QStringLiteral("Tea"), .unit = QStringLiteral("tea-piece"),
                        .unitName = QStringLiteral("Piece"), .qty = qty, .price = inclusive * 100 / 115,
                        .tax = inclusive - inclusive / 1.15, .discount = discount};
    }
    static SellFee fee(const char* name, const char* accountNo, double amount, bool isDiscount = false)
    {
        return SellFee{.name = QString::fromLatin1(name), .nameEn = QString::fromLatin1(name), .amount = amount,
                       .tax = roundMoney(amount * 0.15), .accountId = standardAccountId(QString::fromLatin1(accountNo)),
                       .accountNo = QString::fromLatin1(accountNo), .taxable = true, .isDiscount = isDiscount};
    }
    // Twelve lines whose VAT comes to 164.66, a service charge of 111.87, a delivery fee
    // of 15.00 and a discount fee of 5.00, paid as `type`.
    Sell saleWithFees(const char* type = "Cash")
    {
        Sell sale{.user = QStringLiteral("u1"), .userName = QStringLiteral("Amal"), .type = QString::fromLatin1(type)};
        const std::pair<double, double> lines[] = {{23.00, 2}, {11.50, 3}, {138.00, 1}, {5.75, 4},
                                                   {49.99, 2}, {7.25, 6},  {99.00, 1},  {15.40, 3},
                                                   {64.30, 1}, {3.10, 10}, {120.00, 2}, {396.95, 1}};
        for (const auto& [price, qty] : lines) sale.items.push_back(tea(price, qty));
        sale.fees = {fee("Service charge", "424", 111.87), fee("Delivery", "425", 15.00), fee("Promo", "423", 5.00, true)};
        const SaleMoney money = saleMoney(sale.items, sale.fees);
        sale.total = money.total();
        sale.tax = linesMoney(sale.items).tax;  // as the checkout used to store it
        if (sale.type == QLatin1String("Cash")) sale.cash = sale.total;
        return sale;
    }
    double accountBalance(const char* no) { return std::abs(balanceOf(no)); }
    Sell stored(const Outcome<Sell>& outcome)
    {
        EXPECT_TRUE(outcome) << (outcome ? std::string() : refusalText(outcome.refusal(), RefusalTexts::english()).toStdString());
        return outcome ? *outcome : Sell{};
    }

    const User clerk{.id = QStringLiteral("u2"), .name = QStringLiteral("Badr"), .roles = {QStringLiteral("sales")}};
};

TEST_F(SaleMoneyTest, ASaleCarriesItsFeesWhereverItIsReadAndItsTaxIsThatOfLinesAndFees)
{
    const Sell sale = stored(sales().createSale(editor, saleWithFees()));
    ASSERT_TRUE(sale.id);
    EXPECT_NEAR(linesMoney(sale.items).tax, 164.66, 1e-9);
    EXPECT_NEAR(sale.tax, 182.94, 1e-9);  // 164.66 + 16.78 + 2.25 − 0.75
    EXPECT_NEAR(accountBalance("216"), 182.94, 1e-9);
    ASSERT_EQ(sale.fees.size(), 3u);

    // Every read of the stored sale: by id, in the list, and the document uploaded.
    const std::optional<Sell> found = sales().findSale(*sale.id);
    ASSERT_TRUE(found);
    const ListPage<Sell> listed = sales().listSales({});
    ASSERT_EQ(listed.rows.size(), 1u);
    for (const Sell* read : {&*found, &listed.rows[0]}) {
        ASSERT_EQ(read->fees.size(), 3u);
        EXPECT_EQ(read->fees[0].name, QStringLiteral("Service charge"));
        EXPECT_NEAR(read->fees[0].amount, 111.87, 1e-9);
        EXPECT_TRUE(read->fees[2].isDiscount);
        EXPECT_NEAR(read->tax, 182.94, 1e-9);
    }
    const Json uploaded = found->toServerCreate();
    ASSERT_EQ(uploaded["fees"].size(), 3u);
    EXPECT_EQ(uploaded["fees"][1]["name"], "Delivery");

    // The receipt and the invoice print one row per fee and nothing to adjust; the QR
    // code says the tax charged.
    ScopedAppSupportDir dir;
    const QByteArray font = pdf::bundledFont(pdf::BundledFont::Regular);
    const Device shop = *service().deviceHelper->getDevice();
    for (const QString& path : {Invoice80::createSell(QStringLiteral("SAR"), shop, font, std::nullopt, *found),
                                InvoiceA4::createSell(shop, font, std::nullopt, *found)}) {
        const PdfProbe probe = PdfProbe::fromFile(path);
        ASSERT_TRUE(probe.ok());
        QString text;
        for (int p = 0; p < probe.pages(); ++p) text += probe.text(p);
        for (const char* row : {"Adjustment", "تسوية"}) EXPECT_FALSE(text.contains(QString::fromUtf8(row))) << row;
        for (const char* name : {"Service charge", "Delivery", "Promo"}) EXPECT_TRUE(text.contains(QString::fromLatin1(name)));
        EXPECT_TRUE(PdfProbe::reads(text, QStringLiteral("182.94")));
    }
    const std::map<int, QString> tags = tlvTags(taxQrTlv(taxQrFieldsOf(shop, *found)));
    EXPECT_EQ(tags.at(4), fixedDecimals(found->total, 2));
    EXPECT_EQ(tags.at(5), QStringLiteral("182.94"));
}

SellItem inclusiveLine(const char* name, double inclusive, double qty, double offWithTax);

// A fee posts on its account: net sales 42 is a heading. The fee's settings refuse it,
// and a sale carrying a fee that still names it (saved before, or pushed so) is refused
// with the fee's name, nothing written.
TEST_F(SaleMoneyTest, AFeeNeverPostsToAHeading)
{
    const QString heading = service().ledger().accountByNo(QStringLiteral("42"))->name;
    FeeDefinition definition;
    definition.name = QStringLiteral("Service");
    definition.nameEn = QStringLiteral("Service");
    definition.calcMode = QStringLiteral("percentOfNet");
    definition.percent = 10;
    definition.accountId = standardAccountId(QStringLiteral("42"));
    definition.accountNo = QStringLiteral("42");
    const QString before = snapshot();
    expectRefusals(service().feeDefinitionHelper->saveFee(shopOwner(), definition).refusals(),
                   {{{RefusalCode::FeeAccountIsHeading, {QStringLiteral("Service"), heading}},
                     QStringLiteral("The fee Service posts to the account ") + heading +
                         QStringLiteral(", a heading that takes no postings of its own."),
                     QStringLiteral("الرسم ") + isolatedValue("Service") + QStringLiteral(" يُقيد على الحساب ") +
                         QChar(0x2068) + heading + QChar(0x2069) + QStringLiteral("، وهو حساب رئيسي لا تُقيد عليه قيود.")}});
    EXPECT_EQ(snapshot(), before);
    definition.accountId = standardAccountId(QStringLiteral("424"));
    definition.accountNo = QStringLiteral("424");
    const Outcome<FeeDefinition> saved = service().feeDefinitionHelper->saveFee(shopOwner(), definition);
    ASSERT_TRUE(saved);
    // Made a heading afterwards: the stored fee still names it, and so does the cart.
    definition = *saved;
    definition.accountId = standardAccountId(QStringLiteral("42"));
    EXPECT_EQ(service().feeDefinitionHelper->saveFee(shopOwner(), definition).refusals(),
              (Refusals{{RefusalCode::FeeAccountIsHeading, {QStringLiteral("Service"), heading}}}));

    Sell given = saleWithFees();
    given.fees[0] = fee("Service charge", "42", 111.87);
    given.total = saleMoney(given.items, given.fees).total();
    given.cash = given.total;
    const QString unsold = snapshot();
    EXPECT_EQ(sales().createSale(editor, given).refusals(),
              (Refusals{{RefusalCode::FeeAccountIsHeading, {QStringLiteral("Service charge"), heading}}}));
    EXPECT_EQ(snapshot(), unsold);
    EXPECT_TRUE(stored(sales().createSale(editor, saleWithFees())).id);
}

// One unit at 11.70 (net 10.17, VAT 1.53): credit notes of 5.15 and 5.02 a unit take the
// whole net but, each rounded, 0.01 less VAT; three at 7.99 with notes of 2.0892 and
// 4.855 a unit the same. The last return gives back that cent of VAT and no net, paid in
// cash or on account: VAT, sales and returns, and the till or the customer end at 0.00.
TEST_F(SaleMoneyTest, TheLastCentOfVatComesBackWhenCreditNotesTookTheWholeNet)
{
    ASSERT_TRUE(service().accountHelper->createAccount(shopOwner(),
        sampleAccount(QStringLiteral("cust"), QStringLiteral("12501"), QStringLiteral("debtor"), QStringLiteral("125"))));
    const struct {
        const char* name;
        double inclusive, qty;
        std::vector<double> notes;  // a unit, before VAT
    } cases[] = {{"one at 11.70", 11.70, 1, {5.15, 5.02}}, {"three at 7.99", 7.99, 3, {2.0892, 4.855}}};
    for (const auto& c : cases)
        for (const char* type : {"Cash", "Delayed"}) {
            SCOPED_TRACE(std::string(c.name) + ", " + type);
            Sell given{.user = QStringLiteral("u1"), .userName = QStringLiteral("Amal"), .type = QString::fromLatin1(type),
                       .items = {tea(c.inclusive, c.qty)}};
            given.customer = QStringLiteral("cust");
            given.total = saleMoney(given.items, {}).total();
            if (given.type == QLatin1String("Cash")) given.cash = given.total;
            const Sell sale = stored(sales().createSale(editor, given));
            ASSERT_TRUE(sale.id);
            std::vector<QString> sources = {*sale.id};
            LineMoney credited;
            for (const double unit : c.notes) {
                SellItem line = sale.items[0];
                line.id.reset();
                line.sourceLineId = sale.items[0].id;
                line.price = unit;
                line.tax = unit * 0.15;
                const Sell note = stored(sales().createCreditNote(clerk, *sale.id, {line}, QString()));
                sources.push_back(*note.id);
                credited += lineMoney(note.items[0]);
            }
            const LineMoney sold = lineMoney(sale.items[0]);
            ASSERT_NEAR(credited.net, sold.net, 1e-9);  // the whole net credited
            ASSERT_NEAR(roundMoney(sold.tax - credited.tax), 0.01, 1e-9);

            const Sell back = stored(sales().processReturn(clerk, *sale.id, {}, QString(), ReturnKind::WholeDocument));
            sources.push_back(*back.id);
            EXPECT_NEAR(back.total, -0.01, 1e-9);
            EXPECT_NEAR(back.tax, -0.01, 1e-9);
            EXPECT_NEAR(-linesMoney(back.items).net, 0, 1e-9);
            // Read back as stored, it is the same money.
            const std::optional<Sell> reread = sales().findSale(*back.id);
            ASSERT_TRUE(reread);
            EXPECT_NEAR(linesMoney(reread->items).tax, -0.01, 1e-9);
            EXPECT_NEAR(linesMoney(reread->items).net, 0, 1e-9);

            std::map<QString, long long> moved;
            for (const QString& source : sources)
                for (const JournalEntry& e :
                     service().journalEntryHelper->findJournalEntries(Filter("sourceId = ?", {jText(source)})))
                    for (const JournalEntryLine& l : service().journalEntryHelper->loadLinesFor(*e.id))
                        moved[l.accountNo] += std::llround(l.debit * 100) - std::llround(l.credit * 100);
            EXPECT_EQ(moved[QStringLiteral("216")], 0);
            EXPECT_EQ(moved[QStringLiteral("421")] + moved[QStringLiteral("422")], 0);
            EXPECT_EQ(moved[QStringLiteral("12101")] + moved[QStringLiteral("12501")], 0);
            EXPECT_EQ(sales().processReturn(clerk, *sale.id, {}, QString(), ReturnKind::WholeDocument).refusal().code,
                      RefusalCode::SaleFullyReturned);
            if (HasFailure()) return;
        }
}

// The discount a sale gave comes back whole over its returns, to the cent: two TVs at
// 934.36 with 17.13 off a unit back one by one, and 1.5 kg of veal with 3.33 off a kilo
// after a credit note, back in two. Each return stores and prints its share; together
// they give back the sale's discount.
TEST_F(SaleMoneyTest, TheReturnsGiveBackExactlyTheDiscountTheSaleGave)
{
    const struct {
        const char* name;
        SellItem line;
        std::vector<double> steps;
        double creditUnit;  // a credit note first, a unit before VAT; 0 for none
    } cases[] = {
        {"two televisions", inclusiveLine("Television", 934.36 * 1.15, 2, 17.13 * 1.15), {1, 1}, 0},
        {"veal", inclusiveLine("Veal", 45.95, 1.5, 3.33 * 1.15), {0.7, 0.8}, 2.2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sell given{.user = QStringLiteral("u1"), .userName = QStringLiteral("Amal"), .type = QStringLiteral("Cash"),
                   .items = {c.line}};
        given.total = given.cash = saleMoney(given.items, {}).total();
        given.discount = saleMoney(given.items, {}).discount();
        const Sell sale = stored(sales().createSale(editor, given));
        ASSERT_TRUE(sale.id);
        ASSERT_GT(sale.discount, 0);
        if (c.creditUnit > 0) {
            SellItem line = sale.items[0];
            line.id.reset();
            line.sourceLineId = sale.items[0].id;
            line.price = c.creditUnit;
            line.tax = c.creditUnit * 0.15;
            line.discount = 0;
            stored(sales().createCreditNote(clerk, *sale.id, {line}, QString()));
        }
        double givenBack = 0;
        Sell last;
        for (const double qty : c.steps) {
            last = stored(sales().processReturn(clerk, *sale.id, {sale.items[0].copyWith(qty)}, QString(), ReturnKind::Lines));
            EXPECT_LE(last.discount, 0);
            givenBack += last.discount;
        }
        EXPECT_NEAR(-givenBack, sale.discount, 1e-9);
        // The last receipt says its share.
        ScopedAppSupportDir dir;
        const QByteArray font = pdf::bundledFont(pdf::BundledFont::Regular);
        const Device shop = *service().deviceHelper->getDevice();
        const PdfProbe probe = PdfProbe::fromFile(Invoice80::createSell(QStringLiteral("SAR"), shop, font, std::nullopt, last));
        ASSERT_TRUE(probe.ok());
        QString text;
        for (int p = 0; p < probe.pages(); ++p) text += probe.text(p);
        EXPECT_TRUE(PdfProbe::reads(text, DoubleActions::formatCurrency(std::abs(last.discount)))) << text.toStdString();
    }
}

TEST_F(SaleMoneyTest, AFullReturnGivesTheFeesBackFromTheirAccountsAndTheirVatFromTheVatAccount)
{
    for (const char* type : {"Cash", "Delayed"}) {
        SCOPED_TRACE(type);
        Sell given = saleWithFees(type);
        if (given.type == QLatin1String("Delayed")) given.customer = standardAccountId(QStringLiteral("125"));
        const Sell sale = stored(sales().createSale(editor, given));
        const Sell back = stored(sales().processReturn(clerk, *sale.id, {}, QStringLiteral("changed mind"),
                                                       ReturnKind::WholeDocument));
        EXPECT_NEAR(back.total, -sale.total, 1e-9);
        EXPECT_NEAR(back.tax, -182.94, 1e-9);
        ASSERT_EQ(back.fees.size(), 3u);
        EXPECT_NEAR(back.fees[0].amount, -111.87, 1e-9);
        // Printed with one row per fee given back and nothing to adjust.
        const DocumentTotals printed = saleTotals(back);
        EXPECT_DOUBLE_EQ(printed.adjustment, 0);
        ASSERT_EQ(printed.fees.size(), 3u);
        EXPECT_DOUBLE_EQ(printed.fees[0], -111.87);
        EXPECT_DOUBLE_EQ(printed.fees[2], 5.00);
        EXPECT_NEAR(printed.tax, -182.94, 1e-9);
    }
    // Both sales are undone to the cent: nothing left on VAT, the fee accounts, the
    // cash, the customers, the revenue less its returns, or the discounts.
    EXPECT_NEAR(balanceOf("216"), 0, 1e-9);
    EXPECT_NEAR(balanceOf("424"), 0, 1e-9);
    EXPECT_NEAR(balanceOf("425"), 0, 1e-9);
    EXPECT_NEAR(balanceOf("12101"), 0, 1e-9);
    EXPECT_NEAR(balanceOf("125"), 0, 1e-9);
    EXPECT_NEAR(balanceOf("423"), 0, 1e-9);
    EXPECT_NEAR(std::abs(balanceOf("421")) - std::abs(balanceOf("422")), 0, 1e-9);
}

TEST_F(SaleMoneyTest, ReturnsAndNotesAreWholeCentsAndLinesReturnedOneByOneGiveBackTheSale)
{
    // One unit of 7.99 before tax with 0.82 off at 15 %: 7.17 + 1.0755 unrounded.
    SellItem unit{.item = QStringLiteral("tea"), .name = QStringLiteral("Tea"), .unit = QStringLiteral("tea-piece"),
                  .unitName = QStringLiteral("Piece"), .qty = 1, .price = 7.99, .tax = 7.99 * 0.15, .discount = 0.82};
    Sell one{.user = QStringLiteral("u1"), .userName = QStringLiteral("Amal"), .type = QStringLiteral("Cash"),
             .cash = 8.25, .discount = 0.94, .total = 8.25, .items = {unit}};
    const Sell sale = stored(sales().createSale(editor, one));
    const Sell back = stored(sales().processReturn(clerk, *sale.id, {sale.items[0]}, QString(), ReturnKind::Lines));
    EXPECT_DOUBLE_EQ(back.total, -8.25);
    EXPECT_DOUBLE_EQ(back.tax, -1.08);
    EXPECT_DOUBLE_EQ(back.cash, -8.25);

    // A debit note of 9.12 before tax on a unit still held: 10.488 unrounded.
    const Sell kept = stored(sales().createSale(editor, one));
    SellItem raise = kept.items[0];
    raise.price = 9.12;
    raise.tax = 9.12 * 0.15;
    raise.discount = 0;
    const Sell note = stored(sales().createDebitNote(clerk, *kept.id, {raise}, QString()));
    EXPECT_DOUBLE_EQ(note.total, 10.49);
    EXPECT_DOUBLE_EQ(note.tax, 1.37);

    // Every line of a sale returned one at a time gives back exactly the sale: each line
    // less its share of the discount fee, the last one with the fees given back.
    const Sell many = stored(sales().createSale(editor, saleWithFees()));
    double refunded = 0, refundedTax = 0;
    for (const SellItem& line : many.items) {
        const Sell r = stored(sales().processReturn(clerk, *many.id, {line}, QString(), ReturnKind::Lines));
        refunded += r.total;
        refundedTax += r.tax;
    }
    EXPECT_NEAR(-refunded, many.total, 1e-6);
    EXPECT_NEAR(-refundedTax, many.tax, 1e-6);

    // Every amount the documents and the journal hold is whole cents.
    for (const char* sql : {"SELECT total AS v FROM sales UNION ALL SELECT tax FROM sales UNION ALL SELECT cash FROM sales",
                            "SELECT debit AS v FROM journal_entry_lines UNION ALL SELECT credit FROM journal_entry_lines"}) {
        for (const Json& row : db().query(QString::fromLatin1(sql))) {
            const double v = row["v"].get<double>();
            EXPECT_NEAR(v * 100, std::round(v * 100), 1e-6) << sql << ": " << v;
        }
    }
}

// A loaf before tax: `price` a unit, no tax.
SellItem loaf(double qty, double price)
{
    return SellItem{.item = QStringLiteral("tea"), .name = QStringLiteral("Loaf"), .unit = QStringLiteral("tea-piece"),
                    .unitName = QStringLiteral("Piece"), .qty = qty, .price = price, .tax = 0};
}

TEST_F(SaleMoneyTest, AfterCreditAndDebitNotesTheWholeSaleComesBackAtWhatWasPaidForIt)
{
    // 3 loaves at 1.15 (3.45), a credit note of 0.35 a loaf (1.05): each loaf was paid
    // 0.80; a debit note of 0.10 a loaf after it raises that to 0.90.
    struct Case {
        const char* name;
        bool linked;                       // the note names its sale line, as the dialog makes it
        double debit;                      // a unit, 0 for none
        std::vector<std::vector<double>> returns;  // quantities per return; empty: whole return
        std::vector<double> refunds;
    };
    const Case cases[] = {
        {"whole return", true, 0, {{}}, {2.40}},
        {"loaf by loaf", true, 0, {{1}, {1}, {1}}, {0.80, 0.80, 0.80}},
        {"two, then the rest whole", true, 0, {{2}, {}}, {1.60, 0.80}},
        {"a note that names no line", false, 0, {{2}, {1}}, {1.60, 0.80}},
        {"a debit note after the credit", true, 0.10, {{1}, {}}, {0.90, 1.80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sell given{.user = QStringLiteral("u1"), .userName = QStringLiteral("Amal"), .type = QStringLiteral("Cash"),
                   .cash = 3.45, .total = 3.45, .items = {loaf(3, 1.15)}};
        const Sell sale = stored(sales().createSale(editor, given));
        const double cashBefore = balanceOf("12101") - 3.45;
        const double owedBefore = balanceOf("125");
        const double stockBefore = *db().queryOne(QStringLiteral("SELECT qty FROM items WHERE id = 'tea'"))->at("qty").get_ptr<const double*>();
        const auto note = [&](double unit) {
            SellItem line = sale.items[0];
            line.id.reset();
            line.price = unit;
            if (c.linked) line.sourceLineId = sale.items[0].id;
            return line;
        };
        EXPECT_DOUBLE_EQ(stored(sales().createCreditNote(clerk, *sale.id, {note(0.35)}, QString())).total, 1.05);
        if (c.debit > 0) stored(sales().createDebitNote(clerk, *sale.id, {note(c.debit)}, QString()));
        double refunded = 0;
        for (std::size_t i = 0; i < c.returns.size(); ++i) {
            const bool whole = c.returns[i].empty();
            const Sell back = stored(sales().processReturn(
                clerk, *sale.id, whole ? std::vector<SellItem>{} : std::vector<SellItem>{sale.items[0].copyWith(c.returns[i][0])},
                QString(), whole ? ReturnKind::WholeDocument : ReturnKind::Lines));
            EXPECT_NEAR(-back.total, c.refunds[i], 1e-9) << "return " << i;
            if (c.debit == 0) { EXPECT_NEAR(back.cash, back.total, 1e-9); }
            refunded += -back.total;
        }
        // Everything is back, and the till holds nothing of the sale.
        const double paid = roundMoney(3 * (1.15 - 0.35 + c.debit));
        EXPECT_NEAR(refunded, paid, 1e-9);
        EXPECT_NEAR(*db().queryOne(QStringLiteral("SELECT qty FROM items WHERE id = 'tea'"))->at("qty").get_ptr<const double*>(),
                    stockBefore + 3, 1e-9);
        // The till is back where it was and the debit note is owed no more.
        EXPECT_NEAR(balanceOf("12101") - cashBefore, 0, 1e-9);
        EXPECT_NEAR(balanceOf("125") - owedBefore, 0, 1e-9);
        EXPECT_FALSE(sales().processReturn(clerk, *sale.id, {}, QString(), ReturnKind::WholeDocument));
    }
}

TEST_F(SaleMoneyTest, AReturnAfterADebitNoteTakesTheRaiseOffTheAccountAndPaysOutOfTheTillOnlyWhatWasPaidThere)
{
    // A cash sale of 7 at 1.15 before 15 % VAT: 8.05 + 1.21 = 9.26 paid in cash. A debit
    // note of 0.13 a unit raises it by 0.91 + 0.14 = 1.05, owed on account. Three come
    // back: 3/7 of 8.96 + 1.35 is 3.84 + 0.58 = 4.42, of which 3/7 of the raise, 0.45,
    // comes off the account and 3.97 out of the till; the rest come back with 5.12 + 0.77
    // = 5.89: the 0.60 left of the raise off the account, 5.29 out of the till. Without a
    // customer the raise is paid into the till at once (nothing is owed on the heading
    // "125"), and the returns pay everything out of the till.
    ASSERT_TRUE(service().accountHelper->createAccount(shopOwner(),
        sampleAccount(QStringLiteral("cust"), QStringLiteral("12501"), QStringLiteral("debtor"), QStringLiteral("125"))));
    for (const bool named : {true, false}) {
        SCOPED_TRACE(named ? "a named customer" : "no customer");
        const char* accountNo = named ? "12501" : "125";
        const SellItem seven{.item = QStringLiteral("tea"), .name = QStringLiteral("Tea"), .unit = QStringLiteral("tea-piece"),
                             .unitName = QStringLiteral("Piece"), .qty = 7, .price = 1.15, .tax = 1.15 * 0.15};
        Sell given{.user = QStringLiteral("u1"), .userName = QStringLiteral("Amal"), .type = QStringLiteral("Cash"),
                   .cash = 9.26, .total = 9.26, .items = {seven}};
        if (named) given.customer = QStringLiteral("cust");
        const Sell sale = stored(sales().createSale(editor, given));
        ASSERT_TRUE(sale.id);
        const double till = balanceOf("12101"), owed = balanceOf(accountNo);
        const double stock = *db().queryOne(QStringLiteral("SELECT qty FROM items WHERE id = 'tea'"))->at("qty").get_ptr<const double*>();

        SellItem raise = sale.items[0];
        raise.id.reset();
        raise.sourceLineId = sale.items[0].id;
        raise.price = 0.13;
        raise.tax = 0.13 * 0.15;
        const Sell debit = stored(sales().createDebitNote(clerk, *sale.id, {raise}, QString()));
        EXPECT_DOUBLE_EQ(debit.total, 1.05);
        EXPECT_NEAR(balanceOf(accountNo) - owed, named ? 1.05 : 0, 1e-9);
        EXPECT_NEAR(balanceOf("12101") - till, named ? 0 : 1.05, 1e-9);
        EXPECT_NEAR(debit.paid.value_or(0), named ? 0 : 1.05, 1e-9);

        struct Step {
            double qty;  // 0: the rest, as a whole return
            double net, tax, offAccount, fromTill;
        };
        const Step namedSteps[] = {{3, 3.84, 0.58, 0.45, 3.97}, {0, 5.12, 0.77, 0.60, 5.29}};
        const Step walkInSteps[] = {{3, 3.84, 0.58, 0, 4.42}, {0, 5.12, 0.77, 0, 5.89}};
        const Step* steps = named ? namedSteps : walkInSteps;
        double tillBefore = balanceOf("12101"), owedBeforeStep = balanceOf(accountNo);
        for (const Step& step : {steps[0], steps[1]}) {
            SCOPED_TRACE(step.qty);
            const bool whole = step.qty == 0;
            const Sell back = stored(sales().processReturn(
                clerk, *sale.id, whole ? std::vector<SellItem>{} : std::vector<SellItem>{sale.items[0].copyWith(step.qty)},
                QString(), whole ? ReturnKind::WholeDocument : ReturnKind::Lines));
            ASSERT_TRUE(back.id);
            EXPECT_NEAR(back.total, -(step.net + step.tax), 1e-9);
            EXPECT_NEAR(back.tax, -step.tax, 1e-9);
            EXPECT_NEAR(back.cash, -step.fromTill, 1e-9);

            // The entry: the return and its VAT against the account and the till.
            std::map<QString, double> entry;  // debit − credit by account
            const auto entries = service().journalEntryHelper->findJournalEntries(Filter("sourceId = ?", {jText(*back.id)}));
            ASSERT_EQ(entries.size(), 1u);
            for (const JournalEntryLine& l : service().journalEntryHelper->loadLinesFor(*entries.front().id))
                entry[l.accountNo] += l.debit - l.credit;
            EXPECT_EQ(entry.size(), named ? 4u : 3u);
            EXPECT_NEAR(entry[QStringLiteral("422")], step.net, 1e-9);
            EXPECT_NEAR(entry[QStringLiteral("216")], step.tax, 1e-9);
            EXPECT_NEAR(entry[QString::fromLatin1(accountNo)], -step.offAccount, 1e-9);
            EXPECT_NEAR(entry[QStringLiteral("12101")], -step.fromTill, 1e-9);

            EXPECT_NEAR(balanceOf("12101") - tillBefore, -step.fromTill, 1e-9);
            EXPECT_NEAR(balanceOf(accountNo) - owedBeforeStep, -step.offAccount, 1e-9);
            tillBefore = balanceOf("12101");
            owedBeforeStep = balanceOf(accountNo);
        }
        // Everything came back: the till holds what it held before the sale, nothing is
        // owed, and the goods are in stock again.
        EXPECT_NEAR(balanceOf("12101"), till - 9.26, 1e-9);
        EXPECT_NEAR(balanceOf(accountNo), owed, 1e-9);
        EXPECT_NEAR(*db().queryOne(QStringLiteral("SELECT qty FROM items WHERE id = 'tea'"))->at("qty").get_ptr<const double*>(),
                    stock + 7, 1e-9);
    }
}

TEST_F(SaleMoneyTest, AReturnTakesOffItsShareOfTheDiscountFeesAndTheLastGivesBackTheRefundableFees)
{
    // On account: a croissant 5.75, a sandwich 14.25 and a juice 9.20 (29.20, 15 % VAT),
    // delivery 7.50 + 1.13 VAT and a discount fee of 2.81 + 0.42 VAT: 34.60.
    for (const bool refundable : {true, false}) {
        SCOPED_TRACE(refundable ? "refundable delivery" : "delivery kept");
        Sell given{.user = QStringLiteral("u1"), .userName = QStringLiteral("Amal"), .type = QStringLiteral("Delayed")};
        given.customer = standardAccountId(QStringLiteral("125"));
        for (const auto& [name, net] : {std::pair{"Croissant", 5.00}, std::pair{"Sandwich", 12.39}, std::pair{"Juice", 8.00}}) {
            SellItem line = loaf(1, net);
            line.name = QString::fromLatin1(name);
            line.tax = net * 0.15;
            given.items.push_back(line);
        }
        SellFee delivery = fee("Delivery", "425", 7.50);
        delivery.tax = 1.13;
        delivery.refundable = refundable;
        SellFee promo = fee("Promo", "423", 2.81, true);
        promo.tax = 0.42;
        given.fees = {delivery, promo};
        given.total = 34.60;
        const double owedBefore = balanceOf("125"), vatBefore = balanceOf("216");
        const Sell sale = stored(sales().createSale(editor, given));
        ASSERT_NEAR(sale.total, 34.60, 1e-9);

        // The croissant less its share of the discount (by the lines' nets): 5.75 − 0.55 − 0.08.
        const Sell croissant = stored(sales().processReturn(clerk, *sale.id, {sale.items[0]}, QString(), ReturnKind::Lines));
        EXPECT_NEAR(croissant.total, -5.12, 1e-9);
        ASSERT_EQ(croissant.fees.size(), 1u);
        EXPECT_NEAR(croissant.fees[0].amount, -0.55, 1e-9);
        EXPECT_NEAR(croissant.fees[0].tax, -0.08, 1e-9);
        EXPECT_NEAR(croissant.tax, -(0.75 - 0.08), 1e-9);
        // What is printed adds up to what is stored.
        const DocumentTotals printed = saleTotals(croissant);
        EXPECT_DOUBLE_EQ(printed.adjustment, 0);

        // The rest: 23.45 less the rest of the discount (2.26 + 0.34), and the delivery
        // when it is given back with the goods.
        const Sell rest = stored(sales().processReturn(clerk, *sale.id, {}, QString(), ReturnKind::WholeDocument));
        EXPECT_NEAR(rest.total, refundable ? -29.48 : -20.85, 1e-9);
        EXPECT_DOUBLE_EQ(saleTotals(rest).adjustment, 0);
        const double owed = refundable ? 0 : 8.63;
        EXPECT_NEAR(balanceOf("125") - owedBefore, owed, 1e-9);
        EXPECT_NEAR(std::abs(balanceOf("216") - vatBefore), refundable ? 0 : 1.13, 1e-9);
    }
    // Delivery given back once, kept once; the discount fee undone both times.
    EXPECT_NEAR(std::abs(balanceOf("425")), 7.50, 1e-9);
    EXPECT_NEAR(balanceOf("423"), 0, 1e-9);
}

TEST_F(SaleMoneyTest, ATotalHalfACentOffItsLinesIsSettledToThemAndAnyOtherIsRefusedAsSuch)
{
    // Tea piece 1 × 2.50 (0.375 tax) and box 3 × 16.00 (2.40 tax): 2.875 + 55.20 = 58.075,
    // summed unrounded to 58.07; the lines in cents come to 58.08.
    const SellItem piece{.item = QStringLiteral("tea"), .name = QStringLiteral("Tea"), .unit = QStringLiteral("tea-piece"),
                         .unitName = QStringLiteral("Piece"), .qty = 1, .price = 2.50, .tax = 0.375};
    SellItem box = piece;
    box.unit = QStringLiteral("tea-box");
    box.unitName = QStringLiteral("Box");
    box.qty = 3;
    box.price = 16.00;
    box.tax = 2.40;
    Sell given{.user = QStringLiteral("u1"), .userName = QStringLiteral("Amal"), .type = QStringLiteral("Cash"),
               .cash = 58.07, .total = 58.07, .items = {piece, box}};
    const Sell sale = stored(sales().createSale(editor, given));
    EXPECT_DOUBLE_EQ(sale.total, 58.08);
    EXPECT_DOUBLE_EQ(sale.cash, 58.08);
    EXPECT_NEAR(balanceOf("12101"), 58.08, 1e-9);

    // Many such lines summed unrounded drift further from their cents: settled too.
    Sell many = given;
    many.items.clear();
    double exact = 0;
    for (int i = 0; i < 9; ++i) {
        many.items.push_back(piece);
        exact += 2.875;
    }
    many.total = many.cash = roundMoney(exact);  // 25.875 → 25.88; the lines' cents: 9 × 2.88
    const Sell settled = stored(sales().createSale(editor, many));
    EXPECT_DOUBLE_EQ(settled.total, 25.92);
    EXPECT_DOUBLE_EQ(settled.cash, 25.92);

    given.total = given.cash = 58.05;
    const Outcome<Sell> refused = sales().createSale(editor, given);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.refusals(), (Refusals{{RefusalCode::SaleTotalMismatch}}));
    EXPECT_EQ(refusalText(refused.refusal(), RefusalTexts::english()),
              QStringLiteral("Sale total does not match its lines and fees"));
}

// A line at a VAT-inclusive unit price (15 %), with `offWithTax` off a unit.
SellItem inclusiveLine(const char* name, double inclusive, double qty, double offWithTax)
{
    return SellItem{.item = QStringLiteral("tea"), .name = QString::fromLatin1(name), .unit = QStringLiteral("tea-piece"),
                    .unitName = QStringLiteral("Piece"), .qty = qty, .price = inclusive / 1.15,
                    .tax = inclusive / 1.15 * 0.15, .discount = offWithTax / 1.15};
}

// `typed` off the cart spread over its lines as the cart does, in whole cents of the
// lines' totals.
std::vector<SellItem> withCartDiscount(std::vector<SellItem> lines, double typed)
{
    std::vector<double> weights;
    for (const SellItem& l : lines) weights.push_back(lineMoney(l).total());
    const std::vector<double> shares = centShares(typed, weights);
    for (std::size_t i = 0; i < lines.size(); ++i) lines[i].discount += shares[i] / lines[i].qty / 1.15;
    return lines;
}

// The cart: juice 3 × 7.99 with 10 % off a unit, chocolate 5 × 1.15, olives
// 1.5 kg × 9.99 (VAT included), 2.50 typed as cart discount.
std::vector<SellItem> correctionsCart()
{
    return withCartDiscount({inclusiveLine("Juice", 7.99, 3, 0.799), inclusiveLine("Chocolate", 1.15, 5, 0),
                             inclusiveLine("Olives", 9.99, 1.5, 0)},
                            2.50);
}

// The same cheap lines after two TVs of 934.36 before VAT with 13.13 off a unit, and
// 7.77 typed as cart discount: a line whose net is far above a hundred.
std::vector<SellItem> televisionCart()
{
    return withCartDiscount({inclusiveLine("Television", 1074.51, 2, 13.13), inclusiveLine("Juice", 7.99, 3, 0.799),
                             inclusiveLine("Chocolate", 1.15, 5, 0), inclusiveLine("Olives", 9.99, 1.5, 0)},
                            7.77);
}

TEST_F(SaleMoneyTest, EveryOrderOfNotesAndReturnsGivesBackNetAndVatToTheCentForEveryWayOfPaying)
{
    // On the first line of the cart: a credit note of 0.30 a unit (C), a debit note
    // raising it by 1.00 (D), a return of one unit (P) or partial returns line by line
    // (L: one unit of the first line, then part of each other line, a return each), in
    // every order of any of them, then the rest back whole or line by line; the sale
    // paid in cash by a customer, by card, split, on account, or in cash by a walk-in
    // customer. Everything comes back to the cent but the packing fee, which is not
    // refundable: its 1.25 stays revenue and its 0.19 VAT.
    // A thousand sales and their corrections on a file that need not outlive the test:
    // its commits are not waited for on the disk.
    db().execute(QStringLiteral("PRAGMA synchronous=OFF"));
    ASSERT_TRUE(service().accountHelper->createAccount(shopOwner(),
        sampleAccount(QStringLiteral("cust"), QStringLiteral("12501"), QStringLiteral("debtor"), QStringLiteral("125"))));
    ASSERT_TRUE(service().accountHelper->createAccount(shopOwner(),
        sampleAccount(QStringLiteral("acc-426"), QStringLiteral("426"), QStringLiteral("creditor"), QStringLiteral("42"))));
    struct Kind {
        const char* type;
        bool named;
    };
    const Kind kinds[] = {{"Cash", true}, {"E-Payment", true}, {"Dual", true}, {"Delayed", true}, {"Cash", false}};
    const char* orders[] = {"",    "C",   "D",   "CD",  "DC",  "P",   "L",   "CP",  "PC",
                            "CL",  "LC",  "DP",  "PD",  "DL",  "LD",  "CDP", "CPD", "DCP",
                            "DPC", "PCD", "PDC", "CDL", "CLD", "DCL", "DLC", "LCD", "LDC"};
    struct Cart {
        const char* name;
        std::vector<SellItem> lines;
        std::vector<double> partly;  // what L takes back of each line
    };
    const Cart carts[] = {{"the issue's cart", correctionsCart(), {1, 2, 0.5}},
                          {"two televisions", televisionCart(), {1, 1, 2, 0.5}}};
    const double stockBefore = *db().queryOne(QStringLiteral("SELECT qty FROM items WHERE id = 'tea'"))->at("qty").get_ptr<const double*>();
    int runs = 0, splits = 0;
    for (const Cart& cart : carts)
        for (const bool withFees : {false, true})
            for (const Kind& kind : kinds)
                for (const char* order : orders)
                    for (const bool lineByLine : {false, true}) {
                        SCOPED_TRACE(std::string(cart.name) + (withFees ? ", fees, " : ", ") + kind.type +
                                     (kind.named ? "" : " walk-in") + ", \"" + order +
                                     (lineByLine ? "\", rest line by line" : "\", rest whole"));
                        // Service 10 % and delivery 3.50 given back with the goods, packing 1.25
                        // kept, a loyalty discount of 5 %.
                        const double net = linesMoney(cart.lines).net;
                        std::vector<SellFee> fees = {fee("Service", "424", roundMoney(net * 0.10)), fee("Delivery", "425", 3.50),
                                                     fee("Packing", "426", 1.25), fee("Loyalty", "423", roundMoney(net * 0.05), true)};
                        fees[2].refundable = false;
                        Sell given{.user = QStringLiteral("u1"), .userName = QStringLiteral("Amal"),
                                   .type = QString::fromLatin1(kind.type), .items = cart.lines};
                        if (withFees) given.fees = fees;
                        const SaleMoney money = saleMoney(given.items, given.fees);
                        given.total = money.total();
                        given.tax = money.tax();
                        given.discount = money.discount();
                        if (kind.named) given.customer = QStringLiteral("cust");
                        if (given.type == QLatin1String("Cash")) given.cash = given.total;
                        if (given.type == QLatin1String("E-Payment")) given.ePayment = given.total;
                        if (given.type == QLatin1String("Dual")) {
                            given.cash = 10;
                            given.ePayment = roundMoney(given.total - 10);
                        }
                        const Sell sale = stored(sales().createSale(editor, given));
                        ASSERT_TRUE(sale.id);
                        const std::size_t n = sale.items.size();
                        std::vector<QString> sources = {*sale.id};
                        std::vector<double> back(n, 0.0);  // quantities the returns' rows took, per sale line
                        const auto keep = [&](const Outcome<Sell>& outcome) {
                            const Sell doc = stored(outcome);
                            if (doc.id) sources.push_back(*doc.id);
                            if (documentTypeOf(doc.type) == DocumentType::Return) {
                                // Nothing leaves the till for a sale on account.
                                if (given.type == QLatin1String("Delayed")) { EXPECT_EQ(doc.cash, 0); }
                                QSet<QString> named;
                                for (const SellItem& row : doc.items)
                                    for (std::size_t i = 0; i < n; ++i)
                                        if (row.sourceLineId == sale.items[i].id) {
                                            back[i] += -row.qty;
                                            if (named.contains(*row.sourceLineId)) ++splits;
                                            named.insert(*row.sourceLineId);
                                        }
                            }
                            return doc;
                        };
                        const auto held = [&](std::size_t i) { return sales().heldQuantities(sale)[i]; };
                        const auto note = [&](double unit) {
                            SellItem line = sale.items[0];
                            line.id.reset();
                            line.sourceLineId = sale.items[0].id;
                            line.qty = held(0);
                            line.price = unit;
                            line.tax = unit * 0.15;
                            line.discount = 0;
                            return line;
                        };
                        const auto giveBack = [&](std::size_t i, double qty) {
                            keep(sales().processReturn(clerk, *sale.id, {sale.items[i].copyWith(qty)}, QString(),
                                                       ReturnKind::Lines));
                        };
                        for (const char* step = order; *step; ++step) {
                            if (*step == 'C') keep(sales().createCreditNote(clerk, *sale.id, {note(0.30)}, QString()));
                            if (*step == 'D') keep(sales().createDebitNote(clerk, *sale.id, {note(1.00)}, QString()));
                            if (*step == 'P') giveBack(0, 1.0);
                            if (*step == 'L')
                                for (std::size_t i = 0; i < n; ++i) giveBack(i, cart.partly[i]);
                        }
                        if (lineByLine) {
                            for (std::size_t i = 0; i < n; ++i) giveBack(i, held(i));
                        } else {
                            keep(sales().processReturn(clerk, *sale.id, {}, QString(), ReturnKind::WholeDocument));
                        }

                        // Debit − credit of each account over the sale and its corrections.
                        std::map<QString, long long> moved;
                        for (const QString& source : sources)
                            for (const JournalEntry& e :
                                 service().journalEntryHelper->findJournalEntries(Filter("sourceId = ?", {jText(source)})))
                                for (const JournalEntryLine& l : service().journalEntryHelper->loadLinesFor(*e.id))
                                    moved[l.accountNo] += std::llround(l.debit * 100) - std::llround(l.credit * 100);
                        long long income = 0, paidIn = 0;
                        for (const auto& [no, cents] : moved) {
                            if (no.startsWith(QLatin1Char('4'))) income += cents;
                            if (no == QLatin1String("12101") || no == QLatin1String("12102") || no == QLatin1String("12501"))
                                paidIn += cents;
                        }
                        const long long keptNet = withFees ? 125 : 0, keptVat = withFees ? 19 : 0;
                        EXPECT_EQ(moved[QStringLiteral("216")], -keptVat);
                        EXPECT_EQ(income, -keptNet);
                        EXPECT_EQ(paidIn, keptNet + keptVat);
                        // Nothing is owed on the customers' heading.
                        EXPECT_EQ(moved.count(QStringLiteral("125")), 0u);
                        // Every unit came back once, to stock too, and nothing is left to return.
                        for (std::size_t i = 0; i < n; ++i) {
                            EXPECT_NEAR(back[i], sale.items[i].qty, 1e-9) << i;
                            EXPECT_NEAR(held(i), 0, 1e-9) << i;
                        }
                        EXPECT_NEAR(*db().queryOne(QStringLiteral("SELECT qty FROM items WHERE id = 'tea'"))->at("qty").get_ptr<const double*>(),
                                    stockBefore, 1e-6);
                        EXPECT_EQ(sales().processReturn(clerk, *sale.id, {}, QString(), ReturnKind::WholeDocument).refusal().code,
                                  RefusalCode::SaleFullyReturned);
                        ++runs;
                        if (HasFailure()) return;
                    }
    EXPECT_EQ(runs, 2 * 2 * 5 * 54);
    // The televisions' rest came back as two rows of their line where one could not settle.
    EXPECT_GT(splits, 0);
}

TEST_F(SaleMoneyTest, TheRestOfALineNoOneRateSettlesComesBackAsTwoRowsThatEveryReaderTakesAsTheLine)
{
    // Two televisions among cheap lines, paid in cash: one comes back, then a credit note
    // of 0.30 on the one still held, then the other television alone. Its net and VAT
    // left sit where no two-decimal rate gives both on one row, so it comes back as two
    // rows of its sale line.
    Sell given{.user = QStringLiteral("u1"), .userName = QStringLiteral("Amal"), .type = QStringLiteral("Cash"),
               .items = televisionCart()};
    given.total = given.cash = saleMoney(given.items, {}).total();
    given.discount = saleMoney(given.items, {}).discount();
    const Sell sale = stored(sales().createSale(editor, given));
    ASSERT_TRUE(sale.id);
    const double stockBefore = *db().queryOne(QStringLiteral("SELECT qty FROM items WHERE id = 'tea'"))->at("qty").get_ptr<const double*>();
    const SellItem& tv = sale.items[0];
    const Sell first = stored(sales().processReturn(clerk, *sale.id, {tv.copyWith(1.0)}, QString(), ReturnKind::Lines));
    SellItem credit = tv;
    credit.id.reset();
    credit.sourceLineId = tv.id;
    credit.qty = 1;
    credit.price = 0.30;
    credit.tax = 0.30 * 0.15;
    credit.discount = 0;
    const Sell note = stored(sales().createCreditNote(clerk, *sale.id, {credit}, QString()));
    const LineMoney sold = lineMoney(tv), once = lineMoney(first.items[0]), credited = lineMoney(note.items[0]);
    const double netLeft = roundMoney(sold.net + once.net - credited.net);
    const double taxLeft = roundMoney(sold.tax + once.tax - credited.tax);

    const Sell last = stored(sales().processReturn(clerk, *sale.id, {tv.copyWith(1.0)}, QString(), ReturnKind::Lines));
    ASSERT_EQ(last.items.size(), 2u);
    double qty = 0;
    LineMoney rows;
    for (const SellItem& row : last.items) {
        EXPECT_EQ(row.sourceLineId, tv.id);
        EXPECT_EQ(row.item, tv.item);
        EXPECT_EQ(row.unit, tv.unit);
        qty += -row.qty;
        rows += lineMoney(row);
    }
    EXPECT_NEAR(qty, 1, 1e-9);
    EXPECT_NEAR(-rows.net, netLeft, 1e-9);
    EXPECT_NEAR(-rows.tax, taxLeft, 1e-9);
    EXPECT_NEAR(last.tax, -taxLeft, 1e-9);
    EXPECT_NEAR(last.cash, last.total, 1e-9);

    // Counted as the line: nothing of it is held or returnable, both units are back in stock.
    EXPECT_NEAR(sales().heldQuantities(sale)[0], 0, 1e-9);
    EXPECT_NEAR(sales().getReturnedQuantitiesForSale(*sale.id).value(tv.item + QLatin1Char('_') + tv.unit), 2, 1e-9);
    EXPECT_EQ(sales().processReturn(clerk, *sale.id, {tv.copyWith(1.0)}, QString(), ReturnKind::Lines).refusal().code,
              RefusalCode::LineFullyReturned);
    EXPECT_NEAR(*db().queryOne(QStringLiteral("SELECT qty FROM items WHERE id = 'tea'"))->at("qty").get_ptr<const double*>(),
                stockBefore + 2, 1e-6);

    // The cloud's copy carries both rows, naming the line, and reads back to the same money.
    const Json uploaded = last.toServerCreate();
    ASSERT_EQ(uploaded["items"].size(), 2u);
    const Sell pulled = Sell::fromServer(uploaded);
    ASSERT_EQ(pulled.items.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(pulled.items[i].sourceLineId, tv.id);
        EXPECT_EQ(lineMoney(pulled.items[i]).net, lineMoney(last.items[i]).net);
        EXPECT_EQ(lineMoney(pulled.items[i]).tax, lineMoney(last.items[i]).tax);
    }

    // The 80 mm and A4 returns print each row's amount and the total of both.
    ScopedAppSupportDir dir;
    const QByteArray font = pdf::bundledFont(pdf::BundledFont::Regular);
    const Device shop = *service().deviceHelper->getDevice();
    for (const QString& path : {Invoice80::createSell(QStringLiteral("SAR"), shop, font, std::nullopt, last),
                                InvoiceA4::createSell(shop, font, std::nullopt, last)}) {
        const PdfProbe probe = PdfProbe::fromFile(path);
        ASSERT_TRUE(probe.ok());
        QString text;
        for (int p = 0; p < probe.pages(); ++p) text += probe.text(p);
        for (const SellItem& row : last.items)
            EXPECT_TRUE(PdfProbe::reads(text, DoubleActions::formatCurrency(std::abs(lineMoney(row).total()))))
                << text.toStdString();
        EXPECT_TRUE(PdfProbe::reads(text, DoubleActions::formatCurrency(std::abs(last.total))));
        EXPECT_EQ(text.count(QStringLiteral("Television")), 2) << text.toStdString();
    }

    // A later return takes the rest of the sale, and everything is back to the cent:
    // VAT, the income accounts together, and the till.
    stored(sales().processReturn(clerk, *sale.id, {}, QString(), ReturnKind::WholeDocument));
    const auto moved = [&](const char* like) {
        return (*db().queryOne(QStringLiteral("SELECT TOTAL(ROUND(debit * 100)) - TOTAL(ROUND(credit * 100)) AS c "
                                              "FROM journal_entry_lines WHERE accountNo LIKE ?"),
                               {jText(QString::fromLatin1(like))}))["c"]
            .get<double>();
    };
    EXPECT_EQ(moved("216"), 0);
    EXPECT_EQ(moved("4%"), 0);
    EXPECT_EQ(moved("12101"), 0);
}

TEST(RestOfALineQuoteTest, TheRestOfALargeLineGivesBackItsNetAndVatToTheCentInAtMostTwoRows)
{
    // A line at 934.36 a unit before 15 % VAT whose notes and returns left its VAT a cent
    // or two from what any one two-decimal rate gives on its net.
    struct Case {
        double qty, net, tax;
        std::vector<double> rows;  // the quantities of the rows it comes back as
    };
    const Case cases[] = {
        {1, 934.36, 140.15, {1}},         // as sold: one row
        {1, 934.36, 140.17, {0.5, 0.5}},  // a single unit two cents off
        {1, 934.36, 140.13, {0.5, 0.5}},
        {2, 1868.72, 280.29, {1, 1}},
        {3, 2803.08, 420.48, {2, 1}},
        {1.5, 1401.54, 210.25, {1, 0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.qty << " units, " << c.net << " + " << c.tax);
        Sell source{.type = QStringLiteral("Cash")};
        source.items.push_back(SellItem{.id = QStringLiteral("tv-line"), .item = QStringLiteral("tv"), .name = QStringLiteral("Television"),
                                        .unit = QStringLiteral("tv-piece"), .qty = c.qty, .price = 934.36,
                                        .tax = 934.36 * 0.15});
        SalesHelper::ReturnBasis basis;
        basis.lines = {{.paidNet = c.net, .paidTax = c.tax}};
        const SalesHelper::ReturnQuote quote = SalesHelper::quoteReturn(source, basis, {c.qty});
        ASSERT_EQ(quote.lines.size(), c.rows.size());
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            const SellItem& row = quote.lines[i];
            EXPECT_NEAR(row.qty, c.rows[i], 1e-9);
            EXPECT_EQ(row.sourceLineId, QStringLiteral("tv-line"));
            // Stored as price and tax a unit, it reads back the rate it was figured at.
            const SellItem stored = SellItem::fromMap(row.toMap(QStringLiteral("r")));
            EXPECT_EQ(lineMoney(stored).tax, lineMoney(row).tax);
        }
        EXPECT_NEAR(quote.money.lines.net, c.net, 1e-9);
        EXPECT_NEAR(quote.money.lines.tax, c.tax, 1e-9);
        EXPECT_TRUE(quote.completes);
    }
}

TEST(RestOfALineQuoteTest, ARestOfVatAloneOrOfNetAloneComesBackAsExactlyThat)
{
    // Credit notes rounded a line's net and VAT apart: what is left is VAT with no net, or
    // net with no VAT. The rest of the line comes back as exactly that, and reads back so.
    struct Case {
        double qty, price, discount, net, tax;
    };
    const Case cases[] = {
        {1, 10.1739, 0, 0, 0.01}, {3, 6.9478, 0.6948, 0, 0.01}, {1.5, 39.96, 2.8957, 0, 0.02}, {2, 934.36, 17.13, 0, 0.03},
        {1, 10.1739, 0, 0.01, 0}, {3, 6.9478, 0.6948, 0.05, 0}, {1.5, 39.96, 2.8957, 0.02, 0}, {2, 934.36, 17.13, 3.10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.qty << " × " << c.price << ", " << c.net << " + " << c.tax);
        Sell source{.type = QStringLiteral("Cash")};
        source.items.push_back(SellItem{.id = QStringLiteral("line"), .item = QStringLiteral("tea"), .name = QStringLiteral("Tea"),
                                        .unit = QStringLiteral("tea-piece"), .qty = c.qty, .price = c.price,
                                        .tax = c.price * 0.15, .discount = c.discount});
        SalesHelper::ReturnBasis basis;
        basis.lines = {{.paidNet = c.net, .paidTax = c.tax}};
        const SalesHelper::ReturnQuote quote = SalesHelper::quoteReturn(source, basis, {c.qty});
        ASSERT_FALSE(quote.lines.empty());
        double qty = 0;
        LineMoney stored;
        for (const SellItem& row : quote.lines) {
            qty += row.qty;
            stored += lineMoney(SellItem::fromMap(row.toMap(QStringLiteral("r"))));
        }
        EXPECT_NEAR(qty, c.qty, 1e-9);
        EXPECT_NEAR(quote.money.lines.net, c.net, 1e-9);
        EXPECT_NEAR(quote.money.lines.tax, c.tax, 1e-9);
        EXPECT_NEAR(stored.net, c.net, 1e-9);
        EXPECT_NEAR(stored.tax, c.tax, 1e-9);
        EXPECT_NEAR(quote.money.total(), roundMoney(c.net + c.tax), 1e-9);
    }
}

TEST_F(SaleMoneyTest, ANotePricesOnlyWhatTheCustomerHoldsAndIsOwedOnlyByACustomersOwnAccount)
{
    // Two loaves sold to a walk-in customer, one back: a note of 0.50 a loaf on both is
    // refused and writes nothing; on the one still held it charges 0.50; once both are
    // back there is nothing left to note.
    Sell given{.user = QStringLiteral("u1"), .userName = QStringLiteral("Amal"), .type = QStringLiteral("Cash"),
               .cash = 2.30, .total = 2.30, .items = {loaf(2, 1.15)}};
    const Sell sale = stored(sales().createSale(editor, given));
    ASSERT_TRUE(sales().processReturn(clerk, *sale.id, {sale.items[0].copyWith(1.0)}, QString(), ReturnKind::Lines));
    SellItem change = sale.items[0];
    change.id.reset();
    change.sourceLineId = sale.items[0].id;
    change.price = 0.50;
    for (const bool credit : {false, true}) {
        SCOPED_TRACE(credit ? "credit note" : "debit note");
        const auto post = [&](const SellItem& line) {
            return credit ? sales().createCreditNote(clerk, *sale.id, {line}, QString())
                          : sales().createDebitNote(clerk, *sale.id, {line}, QString());
        };
        const long long documents = rowCount("sales"), entries = rowCount("journal_entries");
        const Outcome<Sell> above = post(change.copyWith(2.0));
        ASSERT_FALSE(above);
        expectRefusals(above.refusals(),
                       {{{RefusalCode::NoteQuantityAboveHeld, {QStringLiteral("Loaf"), QStringLiteral("1.0")}},
                         QStringLiteral("Note quantity for Loaf exceeds what the customer still holds (1.0)"),
                         QStringLiteral("كمية الإشعار للصنف ") + isolatedValue("Loaf") +
                             QStringLiteral(" تتجاوز ما لا يزال لدى العميل (") + isolatedValue("1.0") + QLatin1Char(')')}});
        // Two lines on the one sale line count together.
        EXPECT_EQ(sales().createDebitNote(clerk, *sale.id, {change.copyWith(0.5), change.copyWith(0.75)}, QString())
                      .refusal().code,
                  RefusalCode::NoteQuantityAboveHeld);
        EXPECT_EQ(rowCount("sales"), documents);
        EXPECT_EQ(rowCount("journal_entries"), entries);

        const Sell note = stored(post(change.copyWith(1.0)));
        ASSERT_EQ(note.items.size(), 1u);
        EXPECT_DOUBLE_EQ(note.items[0].qty, 1);
        EXPECT_NEAR(note.total, 0.50, 1e-9);
    }
    // The raise is owed by a customer's own account, never by a heading or the till.
    change.qty = 1;
    const long long documents = rowCount("sales");
    for (const char* no : {"125", "12101", "nowhere"}) {
        SCOPED_TRACE(no);
        const Outcome<Sell> owed = sales().createDebitNote(clerk, *sale.id, {change}, QString(),
                                                           standardAccountId(QString::fromLatin1(no)));
        ASSERT_FALSE(owed);
        EXPECT_EQ(owed.refusal(), (Refusal{RefusalCode::DebitNoteOwedByNoCustomer}));
    }
    EXPECT_EQ(rowCount("sales"), documents);
    ASSERT_TRUE(sales().processReturn(clerk, *sale.id, {}, QString(), ReturnKind::WholeDocument));
    EXPECT_EQ(sales().createDebitNote(clerk, *sale.id, {change}, QString()).refusal().code, RefusalCode::LineFullyReturned);
    // A credit note too is refused for the line that came back, not for the sale's total.
    expectRefusals(sales().createCreditNote(clerk, *sale.id, {change}, QString()).refusals(),
                   {{{RefusalCode::LineFullyReturned, {QStringLiteral("Loaf")}},
                     QStringLiteral("Item Loaf has already been fully returned"),
                     QStringLiteral("تم إرجاع الصنف ") + isolatedValue("Loaf") + QStringLiteral(" بالكامل مسبقًا")}});
    EXPECT_EQ(rowCount("sales"), documents + 1);
}

TEST_F(SaleMoneyTest, ReturnAndDebitNotePapersSayWhatTheTillPaidAndWhatTheAccountTookOrStillOwes)
{
    // A cash sale of 7 at 1.15 + 15 % (9.26) to a named customer, a debit note of 1.05
    // owed on the account, then 3 back: 4.42, of which 3.97 out of the till and 0.45
    // off the account.
    ASSERT_TRUE(service().accountHelper->createAccount(shopOwner(),
        sampleAccount(QStringLiteral("cust"), QStringLiteral("12501"), QStringLiteral("debtor"), QStringLiteral("125"))));
    const SellItem seven{.item = QStringLiteral("tea"), .name = QStringLiteral("Tea"), .unit = QStringLiteral("tea-piece"),
                         .unitName = QStringLiteral("Piece"), .qty = 7, .price = 1.15, .tax = 1.15 * 0.15};
    Sell given{.user = QStringLiteral("u1"), .userName = QStringLiteral("Amal"), .type = QStringLiteral("Cash"),
               .cash = 9.26, .total = 9.26, .items = {seven}};
    given.customer = QStringLiteral("cust");
    given.customerName = QStringLiteral("Huda Salem");
    const Sell sale = stored(sales().createSale(editor, given));
    SellItem raise = sale.items[0];
    raise.id.reset();
    raise.sourceLineId = sale.items[0].id;
    raise.price = 0.13;
    raise.tax = 0.13 * 0.15;
    const Sell debit = stored(sales().createDebitNote(clerk, *sale.id, {raise}, QString()));
    const Sell back = stored(sales().processReturn(clerk, *sale.id, {sale.items[0].copyWith(3.0)}, QString(), ReturnKind::Lines));
    ASSERT_NEAR(back.total, -4.42, 1e-9);
    ASSERT_NEAR(back.cash, -3.97, 1e-9);

    ScopedAppSupportDir dir;
    const QByteArray font = pdf::bundledFont(pdf::BundledFont::Regular);
    const Device shop = *service().deviceHelper->getDevice();
    const auto read = [](const QString& path) {
        const PdfProbe probe = PdfProbe::fromFile(path);
        EXPECT_TRUE(probe.ok());
        QString text;
        for (int p = 0; p < probe.pages(); ++p) text += probe.text(p);
        return text;
    };
    struct Paper {
        const char* name;
        const Sell* document;
        std::vector<std::pair<const char*, const char*>> rows;  // label, amount
        std::vector<const char*> absent;
    };
    // The English half of each bilingual row (the roll wraps "Taken off the account"; the
    // reader gives the Arabic half back as glyph codes).
    const Paper papers[] = {
        {"return", &back, {{"Paid out", "3.97"}, {"Taken", "0.45"}}, {"Owed"}},
        {"debit note", &debit, {{"Owed", "1.05"}}, {"Paid out", "Taken"}},
    };
    for (const Paper& paper : papers) {
        SCOPED_TRACE(paper.name);
        for (const QString& text : {read(Invoice80::createSell(QStringLiteral("SAR"), shop, font, std::nullopt, *paper.document)),
                                    read(InvoiceA4::createSell(shop, font, std::nullopt, *paper.document))}) {
            for (const auto& [label, amount] : paper.rows) {
                EXPECT_TRUE(text.contains(QString::fromUtf8(label))) << label << "\n" << text.toStdString();
                EXPECT_TRUE(PdfProbe::reads(text, QString::fromLatin1(amount))) << amount;
            }
            for (const char* label : paper.absent) EXPECT_FALSE(text.contains(QString::fromUtf8(label))) << label;
        }
    }
}

// A walk-in's cash sale raised by a debit note owed by Huda, then returned: the
// refund's share of the raise comes off Huda's account, and the return, stored and
// printed, names her as the customer whose account it came off.
TEST_F(SaleMoneyTest, AReturnTakenOffTheAccountAWalkInsDebitNoteOwesNamesThatCustomer)
{
    Account huda = sampleAccount(QStringLiteral("huda"), QStringLiteral("12501"), QStringLiteral("debtor"), QStringLiteral("125"));
    huda.name = QStringLiteral("Huda Salem");
    ASSERT_TRUE(service().accountHelper->createAccount(shopOwner(), huda));
    const SellItem five{.item = QStringLiteral("tea"), .name = QStringLiteral("Tea"), .unit = QStringLiteral("tea-piece"),
                        .unitName = QStringLiteral("Piece"), .qty = 5, .price = 1.15, .tax = 1.15 * 0.15};
    const Sell sale = stored(sales().createSale(editor, Sell{.user = QStringLiteral("u1"), .userName = QStringLiteral("Amal"),
                                                            .type = QStringLiteral("Cash"), .cash = 6.61, .total = 6.61,
                                                            .items = {five}}));
    ASSERT_FALSE(sale.customerName);
    SellItem raise = sale.items[0];
    raise.id.reset();
    raise.sourceLineId = sale.items[0].id;
    raise.price = 1;
    raise.tax = 0.15;
    const Sell debit = stored(sales().createDebitNote(clerk, *sale.id, {raise}, QString(), QStringLiteral("huda")));
    ASSERT_EQ(debit.customerName, QStringLiteral("Huda Salem"));
    const double owedBefore = balanceOf("12501");
    const Sell back = stored(sales().processReturn(clerk, *sale.id, {}, QString(), ReturnKind::WholeDocument));
    const CorrectionSettlement settled = correctionSettlement(back);
    ASSERT_GE(settled.offAccount, 0.01);
    EXPECT_NEAR(owedBefore - balanceOf("12501"), settled.offAccount, 1e-9);
    EXPECT_EQ(back.customer, QStringLiteral("huda"));
    EXPECT_EQ(back.customerName, QStringLiteral("Huda Salem"));

    ScopedAppSupportDir dir;
    const QByteArray font = pdf::bundledFont(pdf::BundledFont::Regular);
    const Device shop = *service().deviceHelper->getDevice();
    const QString amount = DoubleActions::formatCurrency(settled.offAccount);
    for (const UiLanguage language : {UiLanguage::English, UiLanguage::Arabic}) {
        const UiLanguage previous = ActiveLanguage::current();
        ActiveLanguage::set(language);
        for (const QString& path : {Invoice80::createSell(QStringLiteral("SAR"), shop, font, std::nullopt, back),
                                    InvoiceA4::createSell(shop, font, std::nullopt, back)}) {
            SCOPED_TRACE((language == UiLanguage::Arabic ? "ar " : "en ") + path.toStdString());
            const PdfProbe probe = PdfProbe::fromFile(path);
            QString text;
            for (int p = 0; p < probe.pages(); ++p) text += probe.text(p);
            EXPECT_TRUE(text.contains(QStringLiteral("Taken"))) << text.toStdString();
            EXPECT_TRUE(PdfProbe::reads(text, amount)) << amount.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("Huda Salem"))) << text.toStdString();
        }
        ActiveLanguage::set(previous);
    }
}

}  // namespace
}  // namespace korval::test

// Sales, open table orders, returns, credit and debit notes and fee definitions refuse
// every number and name they may not store: infinite, not a number, zero or negative
// where it must be above, beyond the maximum, empty or overlong. Each is refused with its
// code and every table stays as it was. Checks older than the value rules (a line
// quantity not above 0, more returned than was sold) keep their own codes.
#include "korval_pos/services/helpers/posting_fixture.h"
#include "korval_pos/services/helpers/sales/fee_definition_helper.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/services/helpers/value_cases.h"
#include "korval_shared/l10n/active_language.h"
#include "test_fixtures/shop_owner.h"

namespace korval::test {
namespace {

// Drives sales, open table orders, returns, notes and fee definitions with one bad number or name
// at a time and expects exactly one refusal back. Each test holds a table of cases that breaks a
// single field of a sound record, and hands the write to expectRefused as a callback together with
// the database. A sound record is also stored in each test, so a refusal can be put down to the
// broken field and not to the fixture. The cases also pin which check answers first where two
// could apply to the same value.
class SaleValuesTest : public PostingFixture {
protected:
    // The base set-up has to come first; the language and the tea item are added on top of it, and
    // the cases sell that item.
    void SetUp() override
    {
        PostingFixture::SetUp();
        ActiveLanguage::set(UiLanguage::English);
        addTea();
    }
    // The language is set through a static call and so outlives the fixture object. It is put back
    // before the base is torn down, or the next test in the process would start in English.
    void TearDown() override
    {
        ActiveLanguage::set(UiLanguage::NoView);
        PostingFixture::TearDown();
    }
    SalesHelper& sales() { return *service().salesHelper; }

    // The defaults come to 10 + 1.5 = 11.50 a piece. The arguments go by position, so piece(1,
    // kNaN) breaks the price and leaves quantity and tax sound.
    static SellItem piece(double qty, double price = 10, double tax = 1.5)
    {
        return SellItem{.item = QStringLiteral("tea"), .name = QStringLiteral("Tea"), .unit = QStringLiteral("tea-piece"),
                        .unitName = QStringLiteral("Piece"), .qty = qty, .price = price, .tax = tax};
    }
    // Two pieces for cash, with a service charge of 5.
    static Sell sale()
    {
        // 28 is 2 × 11.50 = 23 plus the untaxed fee of 5, paid in full. Total, cash and lines
        // agree here, so a case that changes one field is the sole cause of its refusal.
        return Sell{.user = QStringLiteral("u1"), .userName = QStringLiteral("Amal"), .type = QStringLiteral("Cash"),
                    .cash = 28, .total = 28, .items = {piece(2)},
                    .fees = {SellFee{.name = QStringLiteral("Service"), .amount = 5, .accountId = QStringLiteral("acc-421")}}};
    }

    // Holds the "sales" role, which the returns and notes below are made with; the sales
    // themselves are made by the fixture's seller.
    const User clerk{.id = QStringLiteral("u2"), .name = QStringLiteral("Badr"), .roles = {QStringLiteral("sales")}};
};

// Refusals about a line carry the item's name, not its id "tea".
const QString kTea = QStringLiteral("Tea");

// The value is given as the text the refusal is expected to carry, such as "1000000.5". Text also
// lets infinity and NaN be compared, which a NaN number would fail even against itself.
Refusal quantity(const char* value)
{
    return ruleRefusal(RefusalCode::QuantityOutOfRange, "quantity", value, kTea);
}

TEST_F(SaleValuesTest, ASaleAndAnOpenTableOrderStoreNoImpossibleFigure)
{
    // The sale's own check answers for 0, -3 and minus infinity. NaN is expected from the value
    // rule instead: a comparison such as "not above 0" written as qty <= 0 is false for NaN.
    const Refusal notPositive{RefusalCode::LineQuantityNotPositive, {kTea}};
    struct Case {
        const char* name;
        std::function<void(Sell&)> change;
        Refusal sale;  // the open order has no checks of its own: the value rule's refusal
        Refusal open;
    };
    // The return type is spelled out because a plain lambda would give back a copy of the line,
    // and the change has to reach the item inside the sale.
    const auto line = [](Sell& s) -> SellItem& { return s.items.front(); };
    // The total stays at 28 while a line changes, so a quantity of 1000000.5 no longer fits the
    // total either. The one refusal expected is still that of the value, which means figures are
    // judged before sums are compared.
    const Case cases[] = {
        {"quantity +inf", [&](Sell& s) { line(s).qty = kInf; }, quantity("inf"), quantity("inf")},
        {"quantity -inf", [&](Sell& s) { line(s).qty = -kInf; }, notPositive, quantity("-inf")},
        {"quantity NaN", [&](Sell& s) { line(s).qty = kNaN; }, quantity("nan"), quantity("nan")},
        {"quantity 0", [&](Sell& s) { line(s).qty = 0; }, notPositive, quantity("0")},
        {"quantity -3", [&](Sell& s) { line(s).qty = -3; }, notPositive, quantity("-3")},
        {"quantity above 1,000,000", [&](Sell& s) { line(s).qty = 1000000.5; }, quantity("1000000.5"),
         quantity("1000000.5")},
        {"price +inf", [&](Sell& s) { line(s).price = kInf; }, amountRefusal("price", "inf", kTea), amountRefusal("price", "inf", kTea)},
        {"price NaN", [&](Sell& s) { line(s).price = kNaN; }, amountRefusal("price", "nan", kTea), amountRefusal("price", "nan", kTea)},
        {"price -1", [&](Sell& s) { line(s).price = -1; }, {RefusalCode::LinePriceNotPositive, {kTea}},
         amountRefusal("price", "-1", kTea)},
        {"price 1e15", [&](Sell& s) { line(s).price = 1e15; }, amountRefusal("price", "1000000000000000", kTea),
         amountRefusal("price", "1000000000000000", kTea)},
        {"line tax NaN", [&](Sell& s) { line(s).tax = kNaN; }, amountRefusal("tax", "nan", kTea), amountRefusal("tax", "nan", kTea)},
        {"line discount NaN", [&](Sell& s) { line(s).discount = kNaN; }, amountRefusal("discount", "nan", kTea),
         amountRefusal("discount", "nan", kTea)},
        {"total +inf", [](Sell& s) { s.total = kInf; }, amountRefusal("total", "inf"), amountRefusal("total", "inf")},
        {"total -5", [](Sell& s) { s.total = -5; }, {RefusalCode::SaleTotalNegative}, amountRefusal("total", "-5")},
        {"total above the maximum", [](Sell& s) { s.total = 1e9; }, amountRefusal("total", "1000000000"),
         amountRefusal("total", "1000000000")},
        {"cash NaN", [](Sell& s) { s.cash = kNaN; }, amountRefusal("cash", "nan"), amountRefusal("cash", "nan")},
        {"e-payment -1", [](Sell& s) { s.ePayment = -1; }, {RefusalCode::PaymentNegative}, amountRefusal("ePayment", "-1")},
        {"paid -inf", [](Sell& s) { s.paid = -kInf; }, amountRefusal("paid", "-inf"), amountRefusal("paid", "-inf")},
        {"fee amount +inf", [](Sell& s) { s.fees.front().amount = kInf; },
         amountRefusal("feeAmount", "inf", QStringLiteral("Service")), amountRefusal("feeAmount", "inf", QStringLiteral("Service"))},
        {"fee tax NaN", [](Sell& s) { s.fees.front().tax = kNaN; }, amountRefusal("feeTax", "nan", QStringLiteral("Service")),
         amountRefusal("feeTax", "nan", QStringLiteral("Service"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so one broken field does not carry over into the next.
        Sell s = sale();
        c.change(s);
        expectRefused<Sell>(db(), [&] { return sales().createSale(seller, s); }, {c.sale});
        // The same broken sale is tried again as an order. The table is set just for this second
        // try, since an order without a table is refused for that reason.
        s.tableId = QStringLiteral("t1");
        expectRefused<Sell>(db(), [&] { return sales().saveOpenOrder(seller, s); }, {c.open});
    }
    // The same sale and order as they should be are stored.
    ASSERT_TRUE(sales().createSale(seller, sale()));
    Sell order = sale();
    // One table takes one open order, so storing this one also shows that none of the refused
    // attempts at the same table left an order behind.
    order.tableId = QStringLiteral("t1");
    ASSERT_TRUE(sales().saveOpenOrder(seller, order));
}

TEST_F(SaleValuesTest, ReturnsAndNotesStoreNoImpossibleFigure)
{
    // The corrections below all point at this one sale of two pieces. It stays fully returnable
    // through the loop because the refused attempts write nothing, hence the "2.0" in the expected
    // refusals.
    const auto sold = sales().createSale(seller, sale());
    ASSERT_TRUE(sold);
    const QString id = *sold->id;
    enum Kind { Return, Credit, Debit };
    const Refusal notPositive{RefusalCode::CorrectionQuantityNotPositive, {kTea}};
    // A credit of infinite quantity is weighed against the sale's 28 before the value rule is
    // reached, so this is its refusal. A debit has no such ceiling and the same quantity ends at
    // the value rule.
    const Refusal aboveTotal{RefusalCode::CreditAboveSaleTotal};
    const Refusal priceNotPositive{RefusalCode::PriceAdjustmentNotPositive, {kTea}};
    struct Case {
        const char* name;
        Kind kind;
        SellItem line;
        Refusal refusal;
    };
    // A case here holds a finished line and not a change to apply, so the two lines with a broken
    // tax or discount are prepared beforehand.
    SellItem untaxedNaN = piece(1);
    untaxedNaN.tax = kNaN;
    SellItem discountNaN = piece(1);
    discountNaN.discount = kNaN;
    // The same value can end at different checks. NaN counts as not positive in a return but
    // reaches the value rule in a note, and 2,000,000 is more than the 2 left to return before it
    // is more than the maximum.
    const Case cases[] = {
        // A return takes the sale's own figures; only its quantities are given.
        {"return of +inf", Return, piece(kInf), {RefusalCode::ReturnQuantityAboveRemaining, {kTea, "2.0"}}},
        {"return of -inf", Return, piece(-kInf), notPositive},
        {"return of NaN", Return, piece(kNaN), notPositive},
        {"return of 0", Return, piece(0), notPositive},
        {"return of 2,000,000", Return, piece(2e6), {RefusalCode::ReturnQuantityAboveRemaining, {kTea, "2.0"}}},
        {"credit of +inf", Credit, piece(kInf), aboveTotal},
        {"credit of NaN", Credit, piece(kNaN), quantity("nan")},
        {"credit of -1", Credit, piece(-1), notPositive},
        {"credit at NaN", Credit, piece(1, kNaN), amountRefusal("price", "nan", kTea)},
        {"credit at -1", Credit, piece(1, -1), priceNotPositive},
        {"credit with tax NaN", Credit, untaxedNaN, amountRefusal("tax", "nan", kTea)},
        {"debit of +inf", Debit, piece(kInf), quantity("inf")},
        {"debit of NaN", Debit, piece(kNaN), quantity("nan")},
        {"debit of 0", Debit, piece(0), notPositive},
        {"debit of 2,000,000", Debit, piece(2e6), quantity("2000000")},
        {"debit at +inf", Debit, piece(1, kInf), amountRefusal("price", "inf", kTea)},
        {"debit at 1e15", Debit, piece(1, 1e15), amountRefusal("price", "1000000000000000", kTea)},
        {"debit at -1", Debit, piece(1, -1), priceNotPositive},
        {"debit with discount NaN", Debit, discountNaN, amountRefusal("discount", "nan", kTea)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectRefused<Sell>(
            db(),
            [&] {
                // Return is the fallback branch and asks for single lines, because a return of the
                // whole document would not use the quantity under test.
                return c.kind == Credit  ? sales().createCreditNote(clerk, id, {c.line}, QString())
                       : c.kind == Debit ? sales().createDebitNote(clerk, id, {c.line}, QString())
                                         : sales().processReturn(clerk, id, {c.line}, QString(), ReturnKind::Lines);
            },
            {c.refusal});
    }
    // A sound note of 1 × (2 + 0.3) = 2.30 is accepted afterwards, so the sale was still open to
    // correction throughout the loop.
    EXPECT_TRUE(sales().createDebitNote(clerk, id, {piece(1, 2, 0.3)}, QString()));
}

TEST_F(SaleValuesTest, FeeDefinitionsStoreNoImpossibleFigureOrName)
{
    FeeDefinitionHelper& fees = *service().feeDefinitionHelper;
    // A fixed amount of 0 is part of the sound definition: zero is allowed here, while -5 is
    // refused below.
    const FeeDefinition valid{.name = QStringLiteral("خدمة"), .nameEn = QStringLiteral("Service"),
                              .calcMode = QStringLiteral("percentOfNet"), .percent = 10, .fixedAmount = 0,
                              .accountId = QStringLiteral("acc-421")};
    // Stored first because the loop needs the id of an existing definition for its second attempt.
    const Outcome<FeeDefinition> stored = fees.saveFee(shopOwner(), valid);
    ASSERT_TRUE(stored);
    const QString longName(100000, QLatin1Char('x'));
    // Arabic letters, so the length rule also meets text outside ASCII. The refusal must name the
    // field "englishName", although the member is nameEn.
    const QString justTooLong = QString(201, QChar(0x0634));
    struct Case {
        const char* name;
        std::function<void(FeeDefinition&)> change;
        Refusal refusal;
    };
    // The refusal quotes the name as it was given: two blanks come back as two blanks, yet count
    // as missing. The percentage is refused at -1 and at 100.5.
    const Case cases[] = {
        {"empty name", [](FeeDefinition& f) { f.name.clear(); }, ruleRefusal(RefusalCode::NameMissing, "name", QString())},
        {"blank name", [](FeeDefinition& f) { f.name = QStringLiteral("  "); },
         ruleRefusal(RefusalCode::NameMissing, "name", QStringLiteral("  "))},
        {"100,000-character name", [&](FeeDefinition& f) { f.name = longName; },
         ruleRefusal(RefusalCode::NameTooLong, "name", longName)},
        {"201-character English name", [&](FeeDefinition& f) { f.nameEn = justTooLong; },
         ruleRefusal(RefusalCode::NameTooLong, "englishName", justTooLong)},
        {"percent +inf", [](FeeDefinition& f) { f.percent = kInf; }, ruleRefusal(RefusalCode::PercentOutOfRange, "percent", "inf")},
        {"percent NaN", [](FeeDefinition& f) { f.percent = kNaN; }, ruleRefusal(RefusalCode::PercentOutOfRange, "percent", "nan")},
        {"percent -1", [](FeeDefinition& f) { f.percent = -1; }, ruleRefusal(RefusalCode::PercentOutOfRange, "percent", "-1")},
        {"percent 100.5", [](FeeDefinition& f) { f.percent = 100.5; },
         ruleRefusal(RefusalCode::PercentOutOfRange, "percent", "100.5")},
        {"amount -inf", [](FeeDefinition& f) { f.fixedAmount = -kInf; }, amountRefusal("fixedAmount", "-inf")},
        {"amount NaN", [](FeeDefinition& f) { f.fixedAmount = kNaN; }, amountRefusal("fixedAmount", "nan")},
        {"amount -5", [](FeeDefinition& f) { f.fixedAmount = -5; }, amountRefusal("fixedAmount", "-5")},
        {"amount 1e15", [](FeeDefinition& f) { f.fixedAmount = 1e15; }, amountRefusal("fixedAmount", "1000000000000000")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FeeDefinition fee = valid;
        c.change(fee);
        expectRefused<FeeDefinition>(db(), [&] { return fees.saveFee(shopOwner(), fee); }, {c.refusal});
        // The first attempt has no id and would create a definition; with the id of the stored one
        // it would change that row. Both ways must meet the same rules, or a bad value could get
        // in by an edit.
        fee.id = stored->id;
        expectRefused<FeeDefinition>(db(), [&] { return fees.saveFee(shopOwner(), fee); }, {c.refusal});
    }
}

}  // namespace
}  // namespace korval::test

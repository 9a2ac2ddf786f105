// Purchases and purchase returns refuse every number they may not store, each with its
// code, and leave every table as it was. The purchase's own older checks (a quantity
// not above 0, a negative price or total, more returned than bought) keep their codes.
#include "korval_pos/services/helpers/posting_fixture.h"
#include "korval_pos/services/helpers/purchasing/purchase_helper.h"
#include "korval_pos/services/helpers/value_cases.h"

namespace korval::test {
namespace {

const QString kTea = QStringLiteral("شاي");

class PurchaseValuesTest : public PostingFixture {
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        addTea();
        addSupplier();
    }
    PurchaseHelper& purchases() { return *service().purchaseHelper; }

    static BuyItem line(double qty, double price = 10, double tax = 1.5)
    {
        return BuyItem{.item = QStringLiteral("tea"), .name = kTea, .unit = QStringLiteral("tea-piece"),
                       .unitName = QStringLiteral("Piece"), .qty = qty, .price = price, .tax = tax};
    }
    // Ten pieces at 10 with 1.50 tax each, paid in cash.
    static Buy purchase()
    {
        return Buy{.supplier = QStringLiteral("sup-1"), .supplierName = QStringLiteral("Nile Traders"),
                   .user = QStringLiteral("u1"), .userName = QStringLiteral("Salma"), .type = QStringLiteral("Cash"),
                   .cash = 115, .tax = 15, .total = 115, .items = {line(10)}, .createdAt = DateTime::now()};
    }

    const User buyer{.id = QStringLiteral("u1"), .name = QStringLiteral("Salma"), .roles = {QStringLiteral("buy")}};
    const User returner{.id = QStringLiteral("u2"), .name = QStringLiteral("Omar"), .roles = {QStringLiteral("purchases")}};
};

Refusal quantity(const char* value)
{
    return ruleRefusal(RefusalCode::QuantityOutOfRange, "quantity", value, kTea);
}

TEST_F(PurchaseValuesTest, APurchaseStoresNoImpossibleFigure)
{
    const Refusal notPositive{RefusalCode::LineQuantityNotPositive, {kTea}};
    struct Case {
        const char* name;
        std::function<void(Buy&)> change;
        Refusal refusal;
    };
    const auto first = [](Buy& b) -> BuyItem& { return b.items.front(); };
    const Case cases[] = {
        {"quantity +inf", [&](Buy& b) { first(b).qty = kInf; }, quantity("inf")},
        {"quantity -inf", [&](Buy& b) { first(b).qty = -kInf; }, notPositive},
        {"quantity NaN", [&](Buy& b) { first(b).qty = kNaN; }, quantity("nan")},
        {"quantity 0", [&](Buy& b) { first(b).qty = 0; }, notPositive},
        {"quantity above 1,000,000", [&](Buy& b) { first(b).qty = 2e6; }, quantity("2000000")},
        {"price +inf", [&](Buy& b) { first(b).price = kInf; }, amountRefusal("price", "inf", kTea)},
        {"price NaN", [&](Buy& b) { first(b).price = kNaN; }, amountRefusal("price", "nan", kTea)},
        {"price -1", [&](Buy& b) { first(b).price = -1; }, {RefusalCode::LinePriceNotPositive, {kTea}}},
        {"price 1e15", [&](Buy& b) { first(b).price = 1e15; }, amountRefusal("price", "1000000000000000", kTea)},
        {"line tax NaN", [&](Buy& b) { first(b).tax = kNaN; }, amountRefusal("tax", "nan", kTea)},
        {"total +inf", [](Buy& b) { b.total = kInf; }, amountRefusal("total", "inf")},
        {"total NaN", [](Buy& b) { b.total = kNaN; }, amountRefusal("total", "nan")},
        {"total -1", [](Buy& b) { b.total = -1; }, {RefusalCode::PurchaseTotalNegative}},
        {"cash -inf", [](Buy& b) { b.cash = -kInf; }, amountRefusal("cash", "-inf")},
        {"discount -1", [](Buy& b) { b.discount = -1; }, amountRefusal("discount", "-1")},
        {"tax above the maximum", [](Buy& b) { b.tax = 1e10; }, amountRefusal("tax", "10000000000")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Buy b = purchase();
        c.change(b);
        expectRefused<Buy>(db(), [&] { return purchases().createPurchase(buyer, b); }, {c.refusal});
    }
}

TEST_F(PurchaseValuesTest, APurchaseReturnStoresNoImpossibleFigure)
{
    const Outcome<Buy> bought = purchases().createPurchase(buyer, purchase());
    ASSERT_TRUE(bought);
    const Refusal aboveOriginal{RefusalCode::ReturnQuantityAboveOriginal, {kTea}};
    const Refusal notPositive{RefusalCode::ReturnQuantityNotPositive, {kTea}};
    struct Case {
        const char* name;
        BuyItem line;
        Refusals refusals;
    };
    BuyItem taxNaN = line(1);
    taxNaN.tax = kNaN;
    const Case cases[] = {
        {"quantity +inf", line(kInf), {aboveOriginal}},
        {"quantity -inf", line(-kInf), {notPositive}},
        {"quantity NaN", line(kNaN), {quantity("nan")}},
        {"quantity 0", line(0), {notPositive}},
        {"price NaN", line(1, kNaN), {amountRefusal("price", "nan", kTea)}},
        {"price -1", line(1, -1), {amountRefusal("price", "-1", kTea)}},
        {"price 1e15", line(1, 1e15), {amountRefusal("price", "1000000000000000", kTea)}},
        {"tax NaN", taxNaN, {amountRefusal("tax", "nan", kTea)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectRefused<Buy>(
            db(), [&] { return purchases().processReturn(returner, *bought->id, {c.line}, QString(),
                                                         ReturnKind::Lines); },
            c.refusals);
    }
    EXPECT_TRUE(purchases().processReturn(returner, *bought->id, {line(1)}, QString(), ReturnKind::Lines));
}

}  // namespace
}  // namespace korval::test

// The value rules at their edges: each kind's bounds pass and the next value past them
// is refused with the kind's code; the value is shown as given.
#include "korval_pos/services/helpers/value_rules.h"
#include "korval_pos/services/helpers/value_cases.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace korval::test {
namespace {

// Exercises the value rules without a database, by calling them on a ValueRules object that
// gathers a refusal for each value that breaks its rule. The first test gives every edge value its
// own object and checks whether it passed and, if not, the single code it left. The second checks
// how values are turned into text, then chains several rules on one object and compares the
// gathered refusals and their log text. Expected refusals are built with ruleRefusal, so the order
// of their arguments matters.
TEST(ValueRulesTest, EachKindTakesItsBoundsAndRefusesWhatLiesPast)
{
    using Check = std::function<void(ValueRules&)>;
    struct Case {
        const char* name;
        Check check;
        // Empty means the value must pass.
        std::optional<RefusalCode> refused;
    };
    // Each of these characters takes two bytes in UTF-8, so a limit counted in bytes would see 400
    // and refuse a name that must pass. The lambdas below capture this string by reference, so it
    // has to be declared before the table.
    const QString name200(200, QChar(0x0628));
    // The nextafter rows use the closest double beyond a bound, and denorm_min is the smallest
    // step away from 0, so a rule with any tolerance would fail here. Negative zero equals zero in
    // comparisons: it passes as an amount, which may be 0, but not as a quantity, which must be
    // above 0. The padded name has 2 + 200 + 1 = 203 characters and still passes, so surrounding
    // blanks do not count towards the 200.
    const Case cases[] = {
        {"amount 0", [](ValueRules& r) { r.amount("price", 0.0); }, {}},
        {"amount -0", [](ValueRules& r) { r.amount("price", -0.0); }, {}},
        {"amount at the maximum", [](ValueRules& r) { r.amount("price", 999999999.99); }, {}},
        {"amount a cent past", [](ValueRules& r) { r.amount("price", 1000000000.0); }, RefusalCode::AmountOutOfRange},
        {"amount absent", [](ValueRules& r) { r.amount("paid", std::optional<double>()); }, {}},
        {"amount the least below 0", [](ValueRules& r) { r.amount("price", -std::numeric_limits<double>::denorm_min()); },
         RefusalCode::AmountOutOfRange},
        {"balance at the minimum", [](ValueRules& r) { r.balance("balance", -999999999.99); }, {}},
        {"balance past it", [](ValueRules& r) { r.balance("balance", -1000000000.0); }, RefusalCode::BalanceOutOfRange},
        {"quantity the least above 0", [](ValueRules& r) { r.quantity("quantity", std::numeric_limits<double>::denorm_min()); }, {}},
        {"quantity 0", [](ValueRules& r) { r.quantity("quantity", 0); }, RefusalCode::QuantityOutOfRange},
        {"quantity -0", [](ValueRules& r) { r.quantity("quantity", -0.0); }, RefusalCode::QuantityOutOfRange},
        {"quantity 1,000,000", [](ValueRules& r) { r.quantity("quantity", 1e6); }, {}},
        {"quantity past it", [](ValueRules& r) { r.quantity("quantity", std::nextafter(1e6, 2e6)); },
         RefusalCode::QuantityOutOfRange},
        {"stock -1,000,000", [](ValueRules& r) { r.stock("stock", -1e6); }, {}},
        {"stock past it", [](ValueRules& r) { r.stock("stock", std::nextafter(-1e6, -2e6)); }, RefusalCode::StockOutOfRange},
        {"percent 0", [](ValueRules& r) { r.percent("percent", 0.0); }, {}},
        {"percent 100", [](ValueRules& r) { r.percent("percent", 100.0); }, {}},
        {"percent past 100", [](ValueRules& r) { r.percent("percent", std::nextafter(100.0, 101.0)); },
         RefusalCode::PercentOutOfRange},
        {"counter 0", [](ValueRules& r) { r.counter("orderNoCounter", 0); }, {}},
        {"counter of nine digits", [](ValueRules& r) { r.counter("orderNoCounter", 999999999); }, {}},
        {"counter -1", [](ValueRules& r) { r.counter("orderNoCounter", -1); }, RefusalCode::CounterOutOfRange},
        {"name of 200 characters, padded", [&](ValueRules& r) { r.name("name", QStringLiteral("  ") + name200 + QStringLiteral(" ")); }, {}},
        {"name of 201 characters", [&](ValueRules& r) { r.name("name", name200 + QLatin1Char('x')); }, RefusalCode::NameTooLong},
        {"name of blanks", [](ValueRules& r) { r.name("name", QStringLiteral(" \n\t")); }, RefusalCode::NameMissing},
        {"optional name blank", [](ValueRules& r) { r.optionalName("englishName", QStringLiteral("  ")); }, {}},
        {"optional name absent", [](ValueRules& r) { r.optionalName("englishName", std::nullopt); }, {}},
        {"amount typed 12.50", [](ValueRules& r) { r.amountText("quickAmount", QStringLiteral("12.50")); }, {}},
        {"amount typed 0x10", [](ValueRules& r) { r.amountText("quickAmount", QStringLiteral("0x10")); },
         RefusalCode::AmountOutOfRange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Problems pile up in the object, so each case needs a fresh one; a reused one would still
        // hold the refusals of earlier cases.
        ValueRules rules;
        c.check(rules);
        ASSERT_EQ(rules.passed(), !c.refused);
        if (c.refused) {
            // Exactly one refusal is expected, so a value that broke two rules at once would fail
            // here even if the first code were right.
            ASSERT_EQ(rules.problems().refusals().size(), 1u);
            EXPECT_EQ(rules.problems().refusals().front().code, *c.refused);
        }
    }
}

TEST(ValueRulesTest, TheValueIsShownAsGivenAndEveryProblemIsKept)
{
    // Infinities and NaN need a readable form too, because a refusal carries the value as text.
    // 0.1 must come out short, without the digits of its binary rounding, and 1e15 in full, while
    // 1e300 keeps its exponent.
    const struct {
        double value;
        const char* shown;
    } values[] = {{kInf, "inf"},       {-kInf, "-inf"},  {kNaN, "nan"}, {0.1, "0.1"},
                  {1e15, "1000000000000000"}, {-12.5, "-12.5"}, {1e300, "1e+300"}};
    for (const auto& v : values) EXPECT_EQ(ValueRules::valueText(v.value), QString::fromLatin1(v.shown));

    ValueRules rules;
    // A failed rule does not stop the chain: the quantity and the price are both kept, in call
    // order, and the valid 15 percent adds nothing. NaN is the tricky value, since every ordered
    // comparison with it is false and a check such as "below 0 or above the maximum" would let it
    // through.
    rules.quantity("quantity", kNaN, QStringLiteral("Tea")).amount("price", -1, QStringLiteral("Tea")).percent("taxPercent", 15.0);
    EXPECT_EQ(rules.problems().refusals(),
              (Refusals{ruleRefusal(RefusalCode::QuantityOutOfRange, "quantity", QStringLiteral("nan"), QStringLiteral("Tea")),
                        ruleRefusal(RefusalCode::AmountOutOfRange, "price", QStringLiteral("-1"), QStringLiteral("Tea"))}));
    // The log text joins the problems with a comma in the same order and names the line after the
    // field, as in "quantity of Tea". The bounds are written out in it, so changing a limit also
    // changes this text.
    EXPECT_EQ(rules.problems().logText(),
              QStringLiteral("quantity of Tea is not above 0 and at most 1,000,000: nan, "
                             "price of Tea is not an amount from 0 to 999,999,999.99: -1"));
}

}  // namespace
}  // namespace korval::test

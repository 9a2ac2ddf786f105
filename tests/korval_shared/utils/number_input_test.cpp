// What a typed number reads as, under each kind's rule: taken exactly or refused with
// the rule it breaks, never read as another number.
#include "korval_shared/utils/number_input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace korval;

namespace {

using Fault = NumberFault;

// One typed text and the outcome expected under its rule. A row either has a value and
// Fault::None, or no value and the fault that refuses it.
struct Case {
    const char* what;
    QString text;
    // The rule can decide the outcome for the same text: 1.257 has too many decimals for
    // quantity() but is taken by quantity(3).
    NumberRule rule;
    std::optional<double> value;  // set: taken as exactly this
    // A single fault is reported even where a text holds several marks: 1,234.50 has a comma and a
    // point, and the comma decides it as GroupingMark.
    Fault fault;
};

TEST(NumberInputTest, EachTextIsTakenExactlyOrRefusedWithItsRule)
{
    // Takes up to 1000000 with two decimals unless told otherwise. The object is const, so
    // withNegatives() yields a separate rule and the plain one goes on refusing a minus.
    const NumberRule quantity = NumberRule::quantity();
    // The upper bound is inclusive: 999999999.99 is taken, and one cent more is TooLarge.
    const NumberRule amount = NumberRule::amount();
    const NumberRule percent = NumberRule::percent();
    const std::vector<Case> cases = {
        {"a comma is no decimal separator", QStringLiteral("1,5"), amount, {}, Fault::GroupingMark},
        {"nor is a grouping comma", QStringLiteral("1,234.50"), amount, {}, Fault::GroupingMark},
        {"nor the Arabic comma", QStringLiteral("١،٥"), amount, {}, Fault::GroupingMark},
        {"nor the Arabic thousands mark", QStringLiteral("١٬٥٠٠"), amount, {}, Fault::GroupingMark},
        {"an exponent", QStringLiteral("1e15"), quantity, {}, Fault::NotANumber},
        {"infinity", QStringLiteral("inf"), amount, {}, Fault::NotANumber},
        {"not a number", QStringLiteral("nan"), amount, {}, Fault::NotANumber},
        {"a plus sign", QStringLiteral("+2"), amount, {}, Fault::NotANumber},
        {"a minus inside", QStringLiteral("2-1"), amount, {}, Fault::NotANumber},
        {"a blank inside", QStringLiteral("1 000"), amount, {}, Fault::NotANumber},
        {"a negative where none is taken", QStringLiteral("-2"), quantity, {}, Fault::NegativeRefused},
        {"a lone minus there", QStringLiteral("-"), quantity, {}, Fault::NegativeRefused},
        {"a negative where one is taken", QStringLiteral("-2"), quantity.withNegatives(), -2.0, Fault::None},
        {"a lone minus where one is taken", QStringLiteral("-"), quantity.withNegatives(), {}, Fault::Incomplete},
        {"a lone point", QStringLiteral("."), amount, {}, Fault::Incomplete},
        {"blank", QStringLiteral("   "), amount, {}, Fault::Blank},
        {"empty", QString(), amount, {}, Fault::Blank},
        {"two separators", QStringLiteral("1.2.3"), amount, {}, Fault::TwoSeparators},
        {"two separators of both scripts", QStringLiteral("1.2٫3"), amount, {}, Fault::TwoSeparators},
        {"five hundred", QStringLiteral("500"), amount, 500.0, Fault::None},
        {"Arabic-Indic digits and separator", QStringLiteral("١٢٫٥"), quantity, 12.5, Fault::None},
        {"mixed scripts", QStringLiteral("1٢.5"), amount, 12.5, Fault::None},
        {"sixteen digits of money", QStringLiteral("1234567890123456"), amount, {}, Fault::TooLarge},
        {"the largest amount", QStringLiteral("999999999.99"), amount, 999999999.99, Fault::None},
        {"a cent beyond it", QStringLiteral("1000000000.00"), amount, {}, Fault::TooLarge},
        {"ten to the fifteenth as a quantity", QStringLiteral("1000000000000000"), quantity, {}, Fault::TooLarge},
        {"the largest quantity", QStringLiteral("1000000"), quantity, 1000000.0, Fault::None},
        {"a hundred percent", QStringLiteral("100"), percent, 100.0, Fault::None},
        {"beyond a hundred percent", QStringLiteral("100.5"), percent, {}, Fault::TooLarge},
        {"a third decimal of a quantity", QStringLiteral("1.257"), quantity, {}, Fault::TooManyDecimals},
        {"a weighed quantity takes three", QStringLiteral("1.257"), NumberRule::quantity(3), 1.257, Fault::None},
        {"trailing zeros add no decimals", QStringLiteral("1.2500"), quantity, 1.25, Fault::None},
        {"a whole count takes no decimals", QStringLiteral("10.5"), NumberRule::count(), {}, Fault::TooManyDecimals},
        {"a whole count with a point", QStringLiteral("10."), NumberRule::count(), 10.0, Fault::None},
        {"a trailing separator", QStringLiteral("5."), percent, 5.0, Fault::None},
        {"a leading separator", QStringLiteral("٫5"), amount, 0.5, Fault::None},
        {"blanks and direction marks around", QStringLiteral(" \u200F12.5\u200E "), amount, 12.5, Fault::None},
        {"a thousand digits", QString(1000, QLatin1Char('9')), amount, {}, Fault::TooLarge},
        {"letters", QStringLiteral("12a"), amount, {}, Fault::NotANumber},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const NumberReading reading = readNumber(c.text, c.rule);
        EXPECT_EQ(reading.fault, c.fault);
        // Compared without a tolerance, and as optionals, so a refused text must carry no value at
        // all, not even 0.
        EXPECT_EQ(reading.value, c.value);
        EXPECT_EQ(reading.ok(), c.value.has_value());
    }
}

// Goes from number to text to number and back to text. The texts are compared, not the doubles,
// because showing a value may round it: 69.565217391 * 1.15 is just under 80, shows as 80.00 and
// reads back as 80.
TEST(NumberInputTest, AShownValueReadsBackAsItself)
{
    struct Shown {
        double value;
        // The rule also sets the padding. An amount shows two decimals, a quantity drops trailing
        // zeros (2.5, 12), and a price shows at least two but keeps up to nine here (115.00,
        // 12.123456789).
        NumberRule rule;
        const char* text;
    };
    // A negative that rounds to nothing loses its sign: -0.001 shows as 0, not -0.
    const std::vector<Shown> cases = {
        {1234.5, NumberRule::amount(), "1234.50"},
        {999999999.99, NumberRule::amount(), "999999999.99"},
        {69.565217391 * 1.15, NumberRule::amount(), "80.00"},
        {0, NumberRule::amount(), "0.00"},
        {2.5, NumberRule::quantity(), "2.5"},
        {12, NumberRule::quantity(), "12"},
        {0.125, NumberRule::quantity(3), "0.125"},
        {-3.5, NumberRule::quantity().withNegatives(), "-3.5"},
        {-0.001, NumberRule::quantity().withNegatives(), "0"},
        {15, NumberRule::percent(), "15"},
        {69.57, NumberRule::price(), "69.57"},
        {69.577, NumberRule::price(), "69.577"},
        {12.123456789, NumberRule::price(), "12.123456789"},
        {115, NumberRule::price(), "115.00"},
    };
    for (const Shown& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = numberText(c.value, c.rule);
        EXPECT_EQ(text, QString::fromLatin1(c.text));
        const NumberReading back = readNumber(text, c.rule);
        // Fatal, because the value is dereferenced next and an empty optional must not be. A
        // failure here also ends the test before the remaining rows.
        ASSERT_TRUE(back.ok());
        EXPECT_EQ(text, numberText(*back.value, c.rule));
    }
}

// A keypad digit past the decimals kept rounds on the digits as written, never on the
// binary double ("1.255" is 1.25499... as a double); the keyboard's extra decimals are cut.
TEST(NumberInputTest, DecimalsRoundOnTheirDigitsOrAreCut)
{
    struct Rounded {
        const char* text;
        // The number of decimals in the result, which is padded with zeros when the text has
        // fewer: .5 at 2 gives 0.50.
        int decimals;
        const char* rounded;
    };
    // A half goes up, and the carry may run through the point and add a digit: 9.995 gives 10.00.
    // Leading zeros are dropped, and with no decimals the point goes too, so 2.5 gives 3.
    const std::vector<Rounded> rounding = {
        {"1.257", 2, "1.26"},
        {"1.255", 2, "1.26"},
        {"1.254", 2, "1.25"},
        {"69.577", 2, "69.58"},
        {"69.577", 9, "69.577000000"},
        {"9.995", 2, "10.00"},
        {"999.9999", 3, "1000.000"},
        {".5", 2, "0.50"},
        {"007.125", 2, "7.13"},
        {"١٢٫٣٤٥", 2, "12.35"},
        {"1.1234567895", 9, "1.123456790"},
        {"2.5", 0, "3"},
    };
    for (const Rounded& c : rounding) {
        SCOPED_TRACE(c.text);
        // The input is decoded as UTF-8 because a row has Arabic-Indic digits; the result is in
        // ASCII digits even for that row.
        EXPECT_EQ(roundedDecimalText(QString::fromUtf8(c.text), c.decimals), QString::fromLatin1(c.rounded));
    }
    struct Cut {
        const char* text;
        int decimals;
        const char* cut;
        // Counts the decimals of the text before the cut, so 1.257 has 3 although 1.25 is what
        // remains.
        int written;
    };
    // Unlike rounding, cutting only takes characters off the end: the script stays as typed,
    // nothing is padded, and a point already there remains, so 10.5 at 0 gives "10.".
    const std::vector<Cut> cutting = {
        {"1.257", 2, "1.25", 3},
        {"1.25", 2, "1.25", 2},
        {"12.1234567891", 9, "12.123456789", 10},
        {"١٢٫٣٤٥", 2, "١٢٫٣٤", 3},
        {"10.5", 0, "10.", 1},
        {"125", 2, "125", 0},
    };
    for (const Cut& c : cutting) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(cutDecimals(QString::fromUtf8(c.text), c.decimals), QString::fromUtf8(c.cut));
        EXPECT_EQ(decimalsWritten(QString::fromUtf8(c.text)), c.written);
    }
}

}  // namespace

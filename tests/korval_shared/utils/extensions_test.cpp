/*
 * Tests the id generator and the small helpers for money, text, lists and sums. The id tests rely
 * on fixed-width lowercase hex, where text order equals creation order. The money tests come in
 * two layers: short tables of known results, then a wide table compared with a slow reference that
 * works on the exact decimal digits of each double. referenceDigits does the rounding there, and
 * referenceFixed and referenceCurrency only lay out its digits.
 */
#include "korval_shared/utils/bson_id.h"
#include "korval_shared/utils/extensions.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include <gtest/gtest.h>

using namespace korval;

// An id is 24 hex digits, the first 11 being the time in milliseconds. The 2004 instant is 2^40
// ms, the first value that needs 11 hex digits, so it marks the lower end of the range.
TEST(BsonIdTest, ShapeAndTimePart)
{
    const QString id = BsonId::generate();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{24}$")).match(id).hasMatch()) << id.toStdString();
    const qint64 ms = QDateTime::fromString(QStringLiteral("2026-01-01T00:00:00.000Z"), Qt::ISODateWithMs).toMSecsSinceEpoch();
    const QString at = BsonId::generateAt(ms);
    EXPECT_EQ(at.left(11), QStringLiteral("19b76daa800"));
    EXPECT_EQ(at.size(), 24);
    // The time part of any id in the supported range has 11 digits.
    EXPECT_EQ(BsonId::generateAt(QDateTime::fromString(QStringLiteral("2004-11-03T19:53:47.776Z"), Qt::ISODateWithMs).toMSecsSinceEpoch()).size(), 24);
}

TEST(BsonIdTest, SameMillisecondDiffersLaterSortsAfter)
{
    const qint64 ms = 1767225600000;
    // A repeated id would not enlarge the set, so a size of 2000 proves that all of them differ.
    QSet<QString> seen;
    for (int i = 0; i < 2000; ++i) seen.insert(BsonId::generateAt(ms));
    EXPECT_EQ(seen.size(), 2000);
    for (int i = 0; i < 50; ++i) EXPECT_LT(BsonId::generateAt(ms), BsonId::generateAt(ms + 1));
}

TEST(BsonIdTest, IdsOfOneProcessIncreaseStrictlyInCreationOrder)
{
    // Many ids land in one millisecond here; each must still sort after the one before.
    QString previous = BsonId::generate();
    for (int i = 0; i < 20000; ++i) {
        const QString id = BsonId::generate();
        // Stops at the first pair out of order, since a failure here could otherwise repeat
        // thousands of times.
        ASSERT_LT(previous, id) << i;
        previous = id;
    }
}

TEST(BsonIdTest, SequenceCountsWithinAMillisecondAndSurvivesAClockStepBack)
{
    const std::int64_t t = 1767225600000;  // 19b76daa800
    const QRegularExpression shape(QStringLiteral("^[0-9a-f]{24}$"));
    // The time part follows the highest clock value seen so far. After t + 1 the clock falls back
    // by about five seconds, yet the ids stay on ...801 until t + 2 arrives, so they keep
    // increasing.
    const struct {
        std::int64_t clock;
        const char* timePart;
    } steps[] = {
        {t, "19b76daa800"},     {t, "19b76daa800"},     {t, "19b76daa800"},
        {t + 1, "19b76daa801"}, {t - 5000, "19b76daa801"},  // the clock stepped back
        {t - 4999, "19b76daa801"}, {t + 1, "19b76daa801"}, {t + 2, "19b76daa802"},
    };
    BsonId::Sequence sequence;
    // A null string sorts before any id, so the first comparison in the loop holds.
    QString previous;
    for (const auto& step : steps) {
        const QString id = sequence.next(step.clock);
        EXPECT_TRUE(shape.match(id).hasMatch()) << id.toStdString();
        EXPECT_EQ(id.left(11).toStdString(), step.timePart);
        EXPECT_LT(previous, id);
        previous = id;
    }
    // Within a millisecond the digits count up by one; a new run starts elsewhere.
    BsonId::Sequence other;
    // The declarators are evaluated left to right, so a is drawn before b. The 13 digits after the
    // time part take 52 bits and fit the 64-bit conversion.
    const QString a = other.next(t), b = other.next(t);
    EXPECT_EQ(b.mid(11).toULongLong(nullptr, 16), a.mid(11).toULongLong(nullptr, 16) + 1);
    BsonId::Sequence third;
    EXPECT_NE(third.next(t), a);  // another start (a restart) begins elsewhere
}

// Rounding goes by the value the double really holds. 0.125 is exact, so its half moves away from
// zero to 0.13. 2.675 is stored slightly below the half and gives 2.67, while 12.345 is stored
// slightly above and gives 12.35.
TEST(FormatCurrencyTest, Table)
{
    const struct { double v; const char* text; } cases[] = {
        {1234.5, "1,234.50"}, {0, "0.00"}, {-3, "-3.00"}, {1000000, "1,000,000.00"},
        {0.125, "0.13"}, {-0.125, "-0.13"}, {2.675, "2.67"}, {999.995, "1,000.00"},
        {12.345, "12.35"}, {1.005, "1.00"}, {-1234567.891, "-1,234,567.89"}, {100, "100.00"},
    };
    for (const auto& c : cases) EXPECT_EQ(DoubleActions::formatCurrency(c.v).toStdString(), c.text) << c.v;
}

// A negative amount that rounds to nothing loses its sign: -0.001 is written "0.00". EXPECT_EQ
// treats 0.0 and -0.0 as equal, so the sign of the number itself is left to the wide table below.
TEST(RoundMoneyTest, HalvesAwayFromZeroOnExactValue)
{
    const struct { double v; double rounded; const char* text; } cases[] = {
        {0.125, 0.13, "0.13"}, {-0.125, -0.13, "-0.13"}, {2.675, 2.67, "2.67"}, {0.5, 0.5, "0.50"},
        {1.115, 1.11, "1.11"}, {10.005, 10.01, "10.01"}, {-0.001, 0.0, "0.00"}, {3.14159, 3.14, "3.14"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(roundMoney(c.v), c.rounded) << c.v;
        EXPECT_EQ(fixedDecimals(c.v, 2).toStdString(), c.text) << c.v;
    }
}

namespace {

// The rounding as first written, kept as the reference: it prints the exact decimal
// expansion of the double and looks at the digit after the last kept one.
std::string referenceDigits(double value, int decimals)
{
    std::string exact(1400, '\0');
    // A double never needs more than 1074 decimals, so asking for 1100 prints it exactly and
    // snprintf does no rounding of its own. The sign is dropped here and put back by the callers.
    const int len = std::snprintf(exact.data(), exact.size(), "%.1100f", std::fabs(value));
    exact.resize(static_cast<std::size_t>(len));
    const std::size_t point = exact.find('.');
    // The point is left out so that a carry can run through all digits alike: 12.345 with two
    // decimals becomes "1234", and the next digit, 5, raises it to "1235".
    std::string digits = exact.substr(0, point) + exact.substr(point + 1, static_cast<std::size_t>(decimals));
    if (exact[point + 1 + static_cast<std::size_t>(decimals)] >= '5') {
        // The index is signed because it reaches -1 when every digit is a 9. For 999.995 the
        // digits "99999" turn into "00000", and the 1 put in front gives "100000", which is
        // 1000.00.
        int i = static_cast<int>(digits.size()) - 1;
        while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') digits[static_cast<std::size_t>(i--)] = '0';
        if (i < 0) digits.insert(digits.begin(), '1');
        else ++digits[static_cast<std::size_t>(i)];
    }
    return digits;
}

std::string referenceFixed(const std::string& digits, double value, int decimals)
{
    std::string out = digits.substr(0, digits.size() - static_cast<std::size_t>(decimals));
    if (decimals > 0) out += "." + digits.substr(digits.size() - static_cast<std::size_t>(decimals));
    // The minus is written only if some digit is not zero, so -0.125 gives "-0.13" but -0.001
    // gives "0.00".
    if (std::signbit(value) && digits.find_first_not_of('0') != std::string::npos) out.insert(out.begin(), '-');
    return out;
}

std::string referenceCurrency(const std::string& digits, double value)
{
    const std::string integer = digits.substr(0, digits.size() - 2);
    std::string grouped;
    for (std::size_t i = 0; i < integer.size(); ++i) {
        // A comma goes in wherever the digits left are a multiple of three: "1234567" gets one
        // with six left and one with three left. The test on i avoids a leading comma for lengths
        // such as 3 or 6.
        if (i > 0 && (integer.size() - i) % 3 == 0) grouped += ',';
        grouped += integer[i];
    }
    std::string out = grouped + "." + digits.substr(digits.size() - 2);
    // Unlike referenceFixed, this looks at the value before rounding, so -0.001 keeps its minus
    // and reads "-0.00". Negative zero is not below zero and gets none.
    if (value < 0) out.insert(out.begin(), '-');
    return out;
}

// Values where a half is won or lost in the last bit, around every scale the money
// functions meet, plus random ones of every magnitude and random bit patterns.
std::vector<double> roundingTable()
{
    std::vector<double> values = {1.005, 2.675, -1.005, 0.125, -0.125, 999.995, 1e12 + 0.005, -(1e12 + 0.005),
                                  0.005, 0.015, 0.045, 1.115, 10.005, 1.255, 8.345, 0.285, 1234567.895, 0.0,
                                  -0.0, 0.004999999999999999, 0.49999999999999994, 0.5, 0.995, 99.995,
                                  4503599627370495.5 / 100, 0x1p52 / 100, 0x1p52 / 100 + 0.01, 0x1p53, 1e15 + 0.3,
                                  1e20, 5e-324, 1e-300, 0.0025, 0.0049999, 0.2499999999999, 92233720368547.75};
    // The constant seed gives the same random sequence on each run, so a failing value can be met
    // again.
    std::mt19937_64 random(20240611);
    std::uniform_int_distribution<std::int64_t> cents(-100000000000LL, 100000000000LL);
    std::uniform_int_distribution<int> exponent(-8, 16);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < 12000; ++i) {
        // k + 0.5 cents and k/1000: the decimal halves that binary can only approximate.
        const std::int64_t k = cents(random);
        values.push_back((static_cast<double>(k) + 0.5) / 100);
        values.push_back(static_cast<double>(k) / 1000);
        // Ten-thousandths near a half and plain random values of every size.
        values.push_back(static_cast<double>(k % 100000000) / 10000 + 0.00005);
        values.push_back((unit(random) - 0.5) * std::pow(10.0, exponent(random)));
        // The neighbours of a decimal half.
        const double half = (static_cast<double>(k % 1000000) + 0.5) / 100;
        // One step towards zero and one away from it for a positive half. These are the closest
        // doubles on either side, where a rounding that is off by one bit would show.
        values.push_back(std::nextafter(half, 0.0));
        values.push_back(std::nextafter(half, 1e300));
    }
    for (int i = 0; i < 3000; ++i) {
        double v;
        const std::uint64_t bits = random();
        std::memcpy(&v, &bits, sizeof v);
        // Infinities and NaN are skipped because they print without a decimal point, which
        // referenceDigits needs to find.
        if (std::isfinite(v)) values.push_back(v);
    }
    return values;
}

}  // namespace

TEST(RoundMoneyTest, AgreesWithTheExactExpansionOnAWideTable)
{
    for (const double v : roundingTable()) {
        const std::string digits = referenceDigits(v, 2);
        const std::string fixed = referenceFixed(digits, v, 2);
        ASSERT_EQ(fixedDecimals(v, 2).toStdString(), fixed) << std::hexfloat << v;
        // Reading the rounded text back gives the double nearest to that decimal, which is exactly
        // what roundMoney must return.
        const double expected = std::stod(fixed);
        const double rounded = roundMoney(v);
        // Bit for bit, the sign of a zero included.
        ASSERT_EQ(std::memcmp(&rounded, &expected, sizeof rounded), 0) << std::hexfloat << v << " " << rounded;
        ASSERT_EQ(DoubleActions::formatCurrency(v).toStdString(), referenceCurrency(digits, v)) << std::hexfloat << v;
    }
    // Other widths the reports use.
    for (const double v : {2.675, 1.0005, 0.5, 2.5, -0.5, 123.4565, 0.00015, 7.0, 1e14 + 0.25, -0.0004})
        for (const int decimals : {0, 1, 3, 4, 6})
            EXPECT_EQ(fixedDecimals(v, decimals).toStdString(), referenceFixed(referenceDigits(v, decimals), v, decimals))
                << v << " " << decimals;
}

// Only ASCII digits and the point are kept. The minus goes as well, so "-12" becomes "12", and
// Arabic digits vanish entirely.
TEST(StringActionsTest, UnFormatCurrency)
{
    const struct { const char* in; const char* out; } cases[] = {
        {"1,234.50", "1234.50"}, {"-12", "12"}, {"Total: 12.5", "12.5"}, {"-1,234.50", "1234.50"}, {"", ""},
        {"١٢٣", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(StringActions::unFormatCurrency(QString::fromUtf8(c.in)).toStdString(), c.out) << c.in;
}

// Accepts what may stand in a field while a number is being typed, including "", "-" and ".". A
// true result therefore does not mean that the text can be converted to a number.
TEST(StringActionsTest, IsDouble)
{
    for (const char* yes : {"12.", ".5", "-0.5", "", "-", ".", "-.", "123"})
        EXPECT_TRUE(StringActions::isDouble(QString::fromUtf8(yes))) << yes;
    for (const char* no : {"1e3", "+1", "1,000", " 1", "1.2.3", "1 ", "abc", "--1"})
        EXPECT_FALSE(StringActions::isDouble(QString::fromUtf8(no))) << no;
}

// Arabic letters anywhere in the text are enough, even after Latin ones.
TEST(StringActionsTest, IsArabic)
{
    EXPECT_TRUE(StringActions::isArabic(QString::fromUtf8("محمد")));
    EXPECT_TRUE(StringActions::isArabic(QString::fromUtf8("Ali علي")));
    EXPECT_FALSE(StringActions::isArabic(QStringLiteral("Ali")));
    EXPECT_FALSE(StringActions::isArabic(QString()));
}

TEST(SublitingTest, ChunkArray)
{
    // There are length / 12 + 1 chunks, so an exact multiple ends with an empty one: 24 gives 12,
    // 12 and 0, and an empty list gives a single empty chunk.
    const struct { int length; std::vector<std::size_t> sizes; } cases[] = {
        {25, {12, 12, 1}}, {24, {12, 12, 0}}, {12, {12, 0}}, {0, {0}}, {5, {5}},
    };
    for (const auto& c : cases) {
        std::vector<int> list(static_cast<std::size_t>(c.length));
        for (int i = 0; i < c.length; ++i) list[static_cast<std::size_t>(i)] = i;
        const auto chunks = Subliting::chunkArray(list, 12);
        std::vector<std::size_t> sizes;
        std::vector<int> flat;
        for (const auto& chunk : chunks) {
            sizes.push_back(chunk.size());
            flat.insert(flat.end(), chunk.begin(), chunk.end());
        }
        EXPECT_EQ(sizes, c.sizes) << c.length;
        // The chunks joined together must equal the input, so nothing is lost, repeated or moved.
        EXPECT_EQ(flat, list);
    }
    const QList<QString> names{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    const auto q = Subliting::chunkArray(names, qsizetype(2));
    ASSERT_EQ(q.size(), 2);
    EXPECT_EQ(q[1], QList<QString>{QStringLiteral("c")});
}

TEST(SumTest, AddsInOrderFromZero)
{
    EXPECT_EQ(Sum::sum(std::vector<double>{}), 0.0);
    // Exact equality works because the expected value adds in the same order. Floating-point
    // addition depends on grouping: 0.1 + (0.2 + 0.3) ends in a different last bit.
    EXPECT_EQ(Sum::sum(std::vector<double>{0.1, 0.2, 0.3}), (0.0 + 0.1 + 0.2) + 0.3);
    EXPECT_EQ(Sum::sum(QList<double>{5, -2.5}), 2.5);
}

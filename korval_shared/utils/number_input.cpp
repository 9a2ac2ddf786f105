/*
 * Converts between typed text and numbers under a NumberRule. readNumber scans the text once,
 * gathering a plain ASCII form and flags for what it met, then reports one fault or parses that
 * form; numberText goes from the value back to text. The remaining functions work on the written
 * digits themselves and never pass through a double. Nothing is kept between calls.
 */
#include "korval_shared/utils/number_input.h"

#include "korval_shared/utils/extensions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

namespace korval {

namespace {

// Marks that only steer the direction of text: a number pasted out of an Arabic
// sentence carries them, and they change nothing about it.
bool isDirectionMark(char16_t u)
{
    return u == 0x200E || u == 0x200F || u == 0x061C || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

}  // namespace

NumberRule NumberRule::quantity(int decimals) { return {Kind::Quantity, decimals, kMaxQuantity, false}; }

NumberRule NumberRule::amount() { return {Kind::Amount, 2, kMaxAmount, false}; }

NumberRule NumberRule::price() { return {Kind::Amount, 9, kMaxAmount, false}; }

NumberRule NumberRule::percent() { return {Kind::Percent, 2, kMaxPercent, false}; }

NumberRule NumberRule::count(double maximum) { return {Kind::Count, 0, maximum, false}; }

NumberRule NumberRule::withNegatives() const
{
    NumberRule rule = *this;
    rule.negatives = true;
    return rule;
}

NumberReading readNumber(const QString& text, const NumberRule& rule)
{
    QString kept;
    kept.reserve(text.size());
    // Marks go before the trimming, so that blanks next to a mark are trimmed too and a "-" behind
    // a mark still stands at index 0.
    for (const QChar c : text)
        if (!isDirectionMark(c.unicode())) kept += c;
    const QString t = kept.trimmed();
    if (t.isEmpty()) return {std::nullopt, NumberFault::Blank};

    std::string plain;
    plain.reserve(static_cast<std::size_t>(t.size()) + 1);
    bool negative = false;
    bool other = false;
    bool grouping = false;
    int separators = 0;
    int digits = 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char16_t u = t.at(i).unicode();
        if (u >= u'0' && u <= u'9') {
            plain += static_cast<char>(u);
            ++digits;
        } else if (u >= 0x0660 && u <= 0x0669) {  // Arabic-Indic digits
            plain += static_cast<char>('0' + (u - 0x0660));
            ++digits;
        } else if (u == u'.' || u == 0x066B) {  // the Arabic decimal separator
            plain += '.';
            ++separators;
        } else if (u == u',' || u == 0x060C || u == 0x066C) {
            // Only flagged here, since a letter further on takes precedence: "1,5" is a
            // GroupingMark, "1,5x" is NotANumber.
            grouping = true;
        } else if (u == u'-' && i == 0) {
            // The sign stays out of plain and is applied to the parsed value at the end.
            negative = true;
        } else {
            other = true;
        }
    }
    // The order of these checks decides which fault a text with several gets: "-1,5" is a
    // GroupingMark even where negatives are refused.
    if (other) return {std::nullopt, NumberFault::NotANumber};
    if (grouping) return {std::nullopt, NumberFault::GroupingMark};
    if (separators > 1) return {std::nullopt, NumberFault::TwoSeparators};
    if (negative && !rule.negatives) return {std::nullopt, NumberFault::NegativeRefused};
    // From here on plain holds at least one digit, so front() and back() below are valid.
    if (digits == 0) return {std::nullopt, NumberFault::Incomplete};

    if (const std::size_t dot = plain.find('.'); dot != std::string::npos) {
        std::size_t end = plain.size();
        while (end > dot + 1 && plain[end - 1] == '0') --end;
        // Trailing zeros are not counted: with 2 decimals allowed "1.500" counts as one and
        // passes, "1.255" counts as three and is refused.
        if (static_cast<int>(end - dot - 1) > rule.decimals) return {std::nullopt, NumberFault::TooManyDecimals};
    }
    // A separator at either end still reads: "5." is 5, ".5" is 0.5.
    if (plain.front() == '.') plain.insert(plain.begin(), '0');
    if (plain.back() == '.') plain.pop_back();
    double value = 0;
    // from_chars takes "." as the separator whatever the locale is.
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (error == std::errc::result_out_of_range) return {std::nullopt, NumberFault::TooLarge};
    if (error != std::errc() || end != plain.data() + plain.size() || !std::isfinite(value))
        return {std::nullopt, NumberFault::NotANumber};
    // The value is still without its sign, so one maximum bounds both directions: -150 under a
    // maximum of 100 is TooLarge.
    if (value > rule.maximum) return {std::nullopt, NumberFault::TooLarge};
    if (negative) value = -value;
    return {value, NumberFault::None};
}

QString numberText(double value, const NumberRule& rule)
{
    QString text = fixedDecimals(value, rule.decimals);
    // Without a point the zeros belong to the whole number; the last loop would turn "100" into
    // "1".
    if (!text.contains(QLatin1Char('.'))) return text;
    if (rule.kind == NumberRule::Kind::Amount) {
        // Two decimals always, more only where the price has them.
        const qsizetype twoDecimals = text.indexOf(QLatin1Char('.')) + 3;
        while (text.size() > twoDecimals && text.endsWith(QLatin1Char('0'))) text.chop(1);
        return text;
    }
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    // "2.00" has become "2." by now and ends as "2".
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    return text;
}

namespace {

bool isSeparator(QChar c) { return c == QLatin1Char('.') || c.unicode() == 0x066B; }

// The digit of either script as a Latin digit; none for anything else.
std::optional<char> latinDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return static_cast<char>(u);
    if (u >= 0x0660 && u <= 0x0669) return static_cast<char>('0' + (u - 0x0660));
    return std::nullopt;
}

}  // namespace

int decimalsWritten(const QString& text)
{
    // Searched from the end: "1.50" has its separator at index 1, which gives 4 - 1 - 1 = 2.
    for (qsizetype i = text.size() - 1; i >= 0; --i)
        if (isSeparator(text.at(i))) return static_cast<int>(text.size() - 1 - i);
    return 0;
}

QString roundedDecimalText(const QString& text, int decimals)
{
    std::string whole;
    std::string fraction;
    bool afterSeparator = false;
    for (const QChar c : text) {
        if (isSeparator(c)) afterSeparator = true;
        else if (const std::optional<char> d = latinDigit(c)) (afterSeparator ? fraction : whole) += *d;
    }
    // The first dropped digit alone decides, and it must be read before the resize cuts it off.
    const bool up = static_cast<int>(fraction.size()) > decimals && fraction[static_cast<std::size_t>(decimals)] >= '5';
    // Also pads a short fraction: "1.5" to 3 decimals keeps "500".
    fraction.resize(static_cast<std::size_t>(std::max(decimals, 0)), '0');
    // Joined without the point so that a carry can cross it.
    std::string digits = (whole.empty() ? std::string("0") : whole) + fraction;
    if (up) {
        // Carried from the last kept digit leftwards: "9.999" becomes "10.00".
        std::size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
        // Every digit was a 9, so the number grows by one place: "999" is now "1000".
        if (i == 0) digits.insert(digits.begin(), '1');
        else ++digits[i - 1];
    }
    // Counted from the right, because the carry may have lengthened the whole part: "1000" with
    // two decimals splits into "10" and "00".
    const std::size_t wholeSize = digits.size() - fraction.size();
    std::size_t lead = 0;  // no zeros before a whole number: "007" is "7"
    while (lead + 1 < wholeSize && digits[lead] == '0') ++lead;
    QString out = QString::fromLatin1(digits.data() + lead, static_cast<qsizetype>(wholeSize - lead));
    if (decimals > 0) out += QLatin1Char('.') + QString::fromLatin1(digits.data() + wholeSize, static_cast<qsizetype>(fraction.size()));
    return out;
}

QString cutDecimals(const QString& text, int decimals)
{
    qsizetype i = 0;
    while (i < text.size() && !isSeparator(text.at(i))) ++i;
    int kept = 0;
    // Without a separator i is already past the end, so the text is returned whole.
    for (++i; i < text.size(); ++i) {
        if (!latinDigit(text.at(i))) continue;
        // Cuts just before the first digit too many: "1.257" to 2 stops at index 4.
        if (kept == decimals) return text.left(i);
        ++kept;
    }
    return text;
}

}  // namespace korval

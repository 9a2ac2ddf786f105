#include "korval_shared/utils/extensions.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>

namespace korval {

namespace {

// Digits of |value| rounded to `decimals`, halves away from zero, decided on the exact
// binary value: glibc prints a double's exact decimal expansion at any precision. Slow
// (it prints 1100 digits); only values too large for scaledMagnitude come here.
std::string exactRoundedDigits(double value, int decimals)
{
    std::string exact(1400, '\0');
    const int len = std::snprintf(exact.data(), exact.size(), "%.1100f", std::fabs(value));
    exact.resize(static_cast<std::size_t>(len));
    const std::size_t point = exact.find('.');
    std::string digits = exact.substr(0, point) + exact.substr(point + 1, static_cast<std::size_t>(decimals));
    const char next = exact[point + 1 + static_cast<std::size_t>(decimals)];
    if (next >= '5') {
        int i = static_cast<int>(digits.size()) - 1;
        while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') digits[static_cast<std::size_t>(i--)] = '0';
        if (i < 0) digits.insert(digits.begin(), '1');
        else ++digits[static_cast<std::size_t>(i)];
    }
    return digits;  // integer digits followed by `decimals` fraction digits
}

constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// |value| × 10^decimals rounded to a whole number, halves away from zero, decided on the
// exact binary value; none when that number would reach 2^52 (or decimals is out of
// range). The product is held exactly as p + e (fma gives the rounding error of p
// exactly), so the half is judged without printing anything.
std::optional<std::uint64_t> scaledMagnitude(double value, int decimals)
{
    if (decimals < 0 || decimals >= static_cast<int>(std::size(kPowersOfTen))) return std::nullopt;
    const double magnitude = std::fabs(value);
    const double scale = kPowersOfTen[decimals];
    const double p = magnitude * scale;
    if (!(p < 0x1p52)) return std::nullopt;
    // Below a quarter the exact product is below a half (and e could underflow).
    if (p < 0.25) return 0;
    const double e = std::fma(magnitude, scale, -p);
    const double whole = std::floor(p);
    const double fraction = p - whole;  // exact
    // |e| is at most half an ulp of p, a quarter at most below 2^52: a fraction under a
    // quarter stays under a half. Otherwise fraction − 0.5 is exact (Sterbenz) and the
    // exact product reaches the half when it is at least −e.
    const bool up = fraction >= 0.25 && fraction - 0.5 >= -e;
    return static_cast<std::uint64_t>(whole) + (up ? 1U : 0U);
}

// The integer digits and the `decimals` fraction digits of |value| rounded.
std::string roundedDigits(double value, int decimals)
{
    const auto scaled = scaledMagnitude(value, decimals);
    if (!scaled) return exactRoundedDigits(value, decimals);
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, *scaled);
    std::string digits(buffer, result.ptr);
    // At least one integer digit before the fraction digits.
    const std::size_t wanted = static_cast<std::size_t>(decimals) + 1;
    if (digits.size() < wanted) digits.insert(0, wanted - digits.size(), '0');
    return digits;
}

bool isZeroDigits(const std::string& digits) { return digits.find_first_not_of('0') == std::string::npos; }

}  // namespace

QString fixedDecimals(double value, int decimals)
{
    if (!std::isfinite(value)) return QString::number(value);
    const std::string digits = roundedDigits(value, decimals);
    std::string out;
    out.reserve(digits.size() + 2);
    if (std::signbit(value) && !isZeroDigits(digits)) out += '-';
    out.append(digits, 0, digits.size() - static_cast<std::size_t>(decimals));
    if (decimals > 0) {
        out += '.';
        out.append(digits, digits.size() - static_cast<std::size_t>(decimals));
    }
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

double roundMoney(double value)
{
    if (!std::isfinite(value)) return value;
    if (const auto cents = scaledMagnitude(value, 2)) {
        // Division is correctly rounded, as reading the two-decimal text back would be.
        if (*cents == 0) return 0.0;
        const double rounded = static_cast<double>(*cents) / 100.0;
        return std::signbit(value) ? -rounded : rounded;
    }
    return std::stod(fixedDecimals(value, 2).toStdString());
}

QString DoubleActions::formatCurrency(double value)
{
    if (std::isnan(value)) return QStringLiteral("NaN");
    if (std::isinf(value)) return value < 0 ? QStringLiteral("-∞") : QStringLiteral("∞");
    const std::string digits = roundedDigits(value, 2);
    const std::size_t integerDigits = digits.size() - 2;
    std::string out;
    out.reserve(digits.size() + digits.size() / 3 + 2);
    if (value < 0) out += '-';  // the sign of any negative value, as the pattern writes it
    for (std::size_t i = 0; i < integerDigits; ++i) {
        if (i > 0 && (integerDigits - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    out += '.';
    out.append(digits, integerDigits, 2);
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

QString StringActions::unFormatCurrency(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.')) out += c;
    return out;
}

bool StringActions::isArabic(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x0600 && c.unicode() <= 0x06FF; });
}

bool StringActions::isDouble(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^-?[0-9]*\\.?[0-9]*$"));
    return re.match(text).hasMatch();
}

}  // namespace korval

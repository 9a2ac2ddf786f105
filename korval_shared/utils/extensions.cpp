#include "korval_shared/utils/extensions.h"

#include <QRegularExpression>

#include <cmath>
#include <cstdio>
#include <string>

namespace korval {

namespace {

// Digits of |value| rounded to `decimals`, halves away from zero, decided on the exact
// binary value: glibc prints a double's exact decimal expansion at any precision.
std::string roundedDigits(double value, int decimals)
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

bool isZeroDigits(const std::string& digits) { return digits.find_first_not_of('0') == std::string::npos; }

}  // namespace

QString fixedDecimals(double value, int decimals)
{
    if (!std::isfinite(value)) return QString::number(value);
    const std::string digits = roundedDigits(value, decimals);
    std::string out = digits.substr(0, digits.size() - static_cast<std::size_t>(decimals));
    if (decimals > 0) out += "." + digits.substr(digits.size() - static_cast<std::size_t>(decimals));
    if (std::signbit(value) && !isZeroDigits(digits)) out.insert(out.begin(), '-');
    return QString::fromStdString(out);
}

double roundMoney(double value)
{
    if (!std::isfinite(value)) return value;
    return std::stod(fixedDecimals(value, 2).toStdString());
}

QString DoubleActions::formatCurrency(double value)
{
    if (std::isnan(value)) return QStringLiteral("NaN");
    if (std::isinf(value)) return value < 0 ? QStringLiteral("-∞") : QStringLiteral("∞");
    const std::string digits = roundedDigits(value, 2);
    const std::string integer = digits.substr(0, digits.size() - 2);
    std::string grouped;
    for (std::size_t i = 0; i < integer.size(); ++i) {
        if (i > 0 && (integer.size() - i) % 3 == 0) grouped += ',';
        grouped += integer[i];
    }
    std::string out = grouped + "." + digits.substr(digits.size() - 2);
    if (value < 0) out.insert(out.begin(), '-');  // the sign of any negative value, as the pattern writes it
    return QString::fromStdString(out);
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

#include "korval_shared/l10n/bidi_isolate.h"

#include <QRegularExpression>

#include <algorithm>

namespace korval {

namespace {
const QChar kLeftToRightIsolate(0x2066);
const QChar kFirstStrongIsolate(0x2068);
const QChar kPopIsolate(0x2069);
}  // namespace

QString isolated(const QString& value, bool rightToLeft)
{
    if (!rightToLeft || value.isEmpty()) return value;
    return kFirstStrongIsolate + value + kPopIsolate;
}

QString numbersIsolated(const QString& text)
{
    const bool rightToLeft = std::any_of(text.begin(), text.end(), [](QChar c) {
        return c.direction() == QChar::DirR || c.direction() == QChar::DirAL;
    });
    if (!rightToLeft) return text;
    // First a Latin code holding digits ("INV-7", "A4"), isolated whole: its digits alone
    // would leave their letters and read "7-INV". Else a sign or "#" that follows no
    // letter or digit, then digits with single separators between them, a blank too (a
    // phone number's groups). Arabic-Indic digits read right to left on their own and are
    // left be.
    static const QRegularExpression number(QStringLiteral(
        "(?<![\\p{L}\\p{N}])(?=[-/.:_A-Za-z0-9]*[0-9])(?=[-/.:_A-Za-z0-9]*[A-Za-z])[A-Za-z0-9]+(?:[-/.:_][A-Za-z0-9]+)*"
        "(?![\\p{L}\\p{N}])"
        "|(?:(?<![\\p{L}\\p{N}])[-+#\\x{2212}])?[0-9]+(?:[-/.:, \\x{00A0}][0-9]+)*"));
    QString out;
    qsizetype from = 0;
    for (auto it = number.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(from, m.capturedStart() - from);
        out += kLeftToRightIsolate + m.captured() + kPopIsolate;
        from = m.capturedEnd();
    }
    if (from == 0) return text;
    out += QStringView(text).mid(from);
    return out;
}

}  // namespace korval

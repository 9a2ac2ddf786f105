#pragma once
// Counts and quantities that some views write in Arabic-Indic digits in both languages:
// each digit 0 to 9 becomes the digit of the same value from "٠١٢٣٤٥٦٧٨٩"; every other
// character (points, signs, letters) stays.
#include <QString>

namespace korval {

inline QString arabicIndicDigits(const QString& text)
{
    static const QString digits = QStringLiteral("٠١٢٣٤٥٦٧٨٩");
    QString out = text;
    for (QChar& ch : out)
        if (ch >= u'0' && ch <= u'9') ch = digits[ch.unicode() - u'0'];
    return out;
}

}  // namespace korval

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

// A figure written wholly in Arabic-Indic script: the digits, and the decimal and
// thousands marks as "٫" and "٬" ("1,234.5" gives "١٬٢٣٤٫٥").
inline QString arabicIndicFigure(const QString& text)
{
    QString out = arabicIndicDigits(text);
    for (QChar& ch : out) {
        if (ch == u'.') ch = QChar(0x066B);
        else if (ch == u',') ch = QChar(0x066C);
    }
    return out;
}

}  // namespace korval

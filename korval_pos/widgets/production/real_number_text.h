#pragma once
// A stored real as the production screens show it: its shortest form, whole numbers
// with ".0" (2 shows as 2.0), so that a quantity never reads as a count.
#include <QLocale>
#include <QString>

namespace korval {

inline QString realNumberText(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) text += QStringLiteral(".0");
    return text;
}

}  // namespace korval

#pragma once
// A text as a button or a menu entry shows it: Qt reads "&" there as the mark of a
// keyboard shortcut, so "Sell & Purchase" would read "Sell _Purchase". Every text that
// may hold one (a label, a record's name) goes through here.
#include <QString>

namespace korval {

inline QString buttonText(const QString& text) { return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")); }

}  // namespace korval

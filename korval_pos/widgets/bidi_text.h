#pragma once
// Values that carry their own reading order (numbers, phone numbers, e-mail addresses,
// codes, Latin names) inside right-to-left text. Left to the bidirectional algorithm,
// the parts of such a value are reordered by the Arabic around them: "+249 900 000 000"
// would read "000 000 900 249+".
#include "korval_shared/l10n/bidi_isolate.h"

#include <QString>
#include <Qt>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace korval {

// In the Arabic interface, the value isolated (FSI … PDI): it keeps its own order, and
// an Arabic value stays right to left. In the English interface, the value as it is.
QString isolated(const QString& value);

// "from - to" (two days, two numbers) running the interface's way: each end keeps its
// own order and an Arabic line starts at its right with `from`. The line holds no letter
// to take its direction from, so a right-to-left mark leads it in Arabic.
QString rangeText(const QString& from, const QString& to);

// Text as drawn in a line running `direction`: right to left, each signed number in it
// ("-11.50", "+3") is isolated left to right, so that its sign stays before its digits
// whether or not the caller isolated the value; a number inside a code or a date
// ("2026-12-15") and left-to-right lines are left as they are.
QString signedNumbersIsolated(const QString& text, Qt::LayoutDirection direction);

// The field lays out its text in the direction of the text itself (its first strong
// character), so a typed phone number or Latin name keeps its order in an Arabic form;
// the text stands at the reading side of the window.
void followTextDirection(QLineEdit* field);

// A text box (a reason, notes, an address) runs in the window's reading direction, its
// lines at the reading side: right-aligned in the Arabic interface, also while empty.
void followReadingSide(QPlainTextEdit* box);

// A label whose text is Latin in both languages (an English heading the Arabic screen
// keeps) stands at the window's reading side instead of following its own text to the
// left, and moves when the language changes.
void labelAtReadingSide(QLabel* label);

}  // namespace korval

#pragma once
// Values that keep their own reading order (numbers, dates, codes, Latin names) inside
// right-to-left text. Left to the bidirectional algorithm, a date after Arabic words
// reads backwards ("2025-03-01" as "01-03-2025") and a sign leaves its digits; isolated
// between FSI/LRI and PDI such a value is not reordered by the Arabic around it. The
// screens and the printed documents share these.
#include <QString>

namespace korval {

// The value isolated (FSI … PDI) when the text around it runs right to left; else as it is.
QString isolated(const QString& value, bool rightToLeft);

// A free text (a note, an address) with each number in it isolated left to right when
// the text holds right-to-left letters: digits with the separators between them
// ("2025-03-01", "10:30", "1,234.50", "+966 11 000 0000") and a sign or "#" that leads
// them.
// A text without right-to-left letters, or without numbers, is returned as it is.
QString numbersIsolated(const QString& text);

}  // namespace korval

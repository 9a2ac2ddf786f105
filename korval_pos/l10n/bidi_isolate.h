#pragma once
// A value that keeps its own reading order (numbers, codes, Latin names) inside
// right-to-left text: isolated between FSI and PDI it is not reordered by the Arabic
// around it.
#include <QString>

namespace korval {

// The value isolated when the text around it runs right to left; else as it is.
QString isolated(const QString& value, bool rightToLeft);

}  // namespace korval

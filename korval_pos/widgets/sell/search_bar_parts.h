#pragma once
// The shapes of codes the sell screen's inputs share: the mark of a field that handles
// the codes typed or scanned into it, and the weighed-item label.
#include <QString>

class QWidget;

namespace korval {

// A field carrying this property handles every code typed or scanned into it itself.
// The sell screen's scanner listener leaves keys alone while the keyboard focus is in
// such a field (handlesCodesItself), so each code is handled once.
inline constexpr char kHandlesCodesProperty[] = "korvalHandlesCodes";
void markHandlesCodes(QWidget* field);
// The widget, or one of its parents, handles codes itself.
bool handlesCodesItself(const QWidget* widget);

// A weighed-item label: exactly 13 digits starting with "20". Its weight needs the
// sell screen's label handling, so a bar hands it on instead of looking it up.
bool isWeighedLabel(const QString& code);

}  // namespace korval

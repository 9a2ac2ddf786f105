#pragma once
// What the product search bar and the cart search bar share: the field that handles the
// codes typed or scanned into it, the keyboard-shortcuts button and the "No results"
// message.
#include <QString>

class QKeyEvent;
class QLineEdit;
class QToolButton;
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

// The legend's key "?" (Shift+/ on most layouts). A bar with the keyboard button opens
// the legend with it rather than taking it as text, as the rest of the screen does.
bool isLegendKey(const QKeyEvent& key);

// The round keyboard button beside a bar, with its tooltip.
QToolButton* makeHotkeyButton(QWidget* parent);

// "No results for: <text>" for 2 seconds over the bar's window.
void showNoResults(QWidget* anchor, const QString& text);

}  // namespace korval

#pragma once
// The application's look: colour roles and the style sheet every page shares.
#include <QColor>
#include <QString>

class QApplication;
class QWidget;

namespace korval::theme {

inline const QColor kPrimary{0x5B, 0xA6, 0xA6};       // teal
inline const QColor kPrimaryLight{0xE8, 0xD4, 0xC4};  // sand
inline const QColor kPrimaryDark{0x4A, 0x28, 0x38};   // plum
inline const QColor kFocusBorder{0x6B, 0x3E, 0x52};
inline const QColor kBrand{0x00, 0x6A, 0x63};
inline const QColor kBrandDark{0x00, 0x41, 0x3C};
inline const QColor kError{0xBA, 0x1A, 0x1A};
inline const QColor kDeepOrange{0xFF, 0x57, 0x22};

// "#rrggbb" or "rgba(r,g,b,a)" for style sheets.
QString css(const QColor& colour);
QString css(const QColor& colour, double opacity);

// Draws the widget as a white card with rounded corners. The rule is keyed by the widget's
// object name (set it first), so the widget's children keep their own look.
void styleAsCard(QWidget* widget, int radius = 16);

// The look of a dialog's plain close mark "✕": grey, red under the mouse. A colour of
// its own is needed: the application's button text is white, for filled buttons.
QString closeButtonStyle();
// The small "✕" that clears a field: grey at rest, drawn always. A flat tool button takes
// the palette's white button text and showed only under the pointer.
QString clearButtonStyle();

// Palette, font sizes and the shared style sheet; and the wheel over a closed drop-down
// scrolls the page (WheelGuard).
void apply(QApplication& app);

// Adds the shipped symbol fonts as fallbacks of the application font, so the icon characters
// in the screens' texts draw on machines whose fonts lack them. Call once, before any window.
void installUiFonts();

}  // namespace korval::theme

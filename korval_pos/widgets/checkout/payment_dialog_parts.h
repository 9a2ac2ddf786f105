#pragma once
// What the payment dialogs and the number editor share: the coloured header with its
// icon, title, subtitle and close control, the colours that carry a meaning there, and
// the opening animation.
#include <QColor>
#include <QString>

class QLabel;
class QToolButton;
class QWidget;

namespace korval {

inline const QColor kPayGreen{0x2E, 0x7D, 0x32};
inline const QColor kPayOrange{0xEF, 0x6C, 0x00};
inline const QColor kPayBlue{0x15, 0x65, 0xC0};

struct DialogHeader {
    QWidget* widget = nullptr;
    QLabel* icon = nullptr;
    QLabel* title = nullptr;
    QLabel* subtitle = nullptr;
    QToolButton* close = nullptr;
};

// A band in the colour, its top corners rounded as the card's (radius).
DialogHeader makeDialogHeader(QWidget* card, const QColor& colour, const QString& icon, const QString& title,
                              const QString& subtitle, int radius = 20);

// Scales the card from 0.8 to 1 with a slight overshoot while it fades in.
void playDialogOpening(QWidget* card, int ms = 300);

// The card grows (about its middle, within its parent) to what its content now needs:
// a note shown after it opened must not push its keys under its buttons.
void growToContent(QWidget* card);

}  // namespace korval

/*
 * Draws a key cap as a centred label whose look comes entirely from its style sheet. The
 * constructor and later recolouring share setColour(), which replaces the whole sheet, so nothing
 * of the earlier look remains.
 */
#include "korval_pos/widgets/sell/kbd_chip.h"

#include "korval_pos/widgets/theme.h"

namespace korval {

KbdChip::KbdChip(const QString& keyText, const QColor& colour, bool inverted, QWidget* parent) : QLabel(keyText, parent)
{
    setAlignment(Qt::AlignCenter);
    // Key names read left to right in both languages.
    setLayoutDirection(Qt::LeftToRight);
    setColour(colour, inverted);
}

void KbdChip::setColour(const QColor& colour, bool inverted)
{
    const QString font = QStringLiteral("font-family: monospace; font-weight: bold; font-size: 11px; padding: 1px 6px;"
                                        " border-radius: 5px;");
    // The inverted cap is white on any button, so the colour passed in has no effect here.
    if (inverted)
        setStyleSheet(font + QStringLiteral("color: white; background: rgba(255,255,255,0.25);"
                                            " border: 1px solid rgba(255,255,255,0.45);"));
    else
        setStyleSheet(font + QStringLiteral("color: %1; background: #F1F3F4; border: 1px solid #C8CCD0;").arg(theme::css(colour)));
}

}  // namespace korval

/*
 * Paints a checkable button as a rounded track with a knob, reading checked, enabled, focus and
 * layout direction afresh at each paint and leaving the toggling to QAbstractButton.
 */
#include "korval_pos/widgets/settings/settings_switch.h"

#include "korval_pos/widgets/theme.h"

#include <QPainter>

namespace korval {

SettingsSwitch::SettingsSwitch(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    setFocusPolicy(Qt::StrongFocus);
}

void SettingsSwitch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool on = isChecked();
    QColor track = on ? theme::kPrimary : QColor(0xBD, 0xBD, 0xBD);
    if (!isEnabled()) track.setAlpha(110);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(hasFocus() ? QPen(theme::kPrimaryDark, 1.5) : Qt::NoPen);
    p.setBrush(track);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    // The knob stands at the end the switch points to, in either direction.
    const bool atRight = on != (layoutDirection() == Qt::RightToLeft);
    // At 46 by 26 the track is 44 by 24, so the knob is 20 wide, at x = 23 on the right and x = 3
    // on the left.
    const qreal d = r.height() - 4;
    const qreal x = atRight ? r.right() - 2 - d : r.left() + 2;
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, r.top() + 2, d, d));
}

}  // namespace korval

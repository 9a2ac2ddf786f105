/*
 * Paints a white rounded frame whose look follows one value, m_progress, between rest and focus.
 * setFocused chooses the target and animates towards it; each step stores the value, asks for a
 * repaint and emits focusProgressChanged. paintEvent derives the border's width and colour and the
 * glow from that value alone.
 */
#include "korval_pos/widgets/fields/field_box.h"

#include "korval_pos/widgets/animations.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace korval {

const QColor FieldBox::kFocusColour{0x00, 0x6A, 0x63};
const QColor FieldBox::kIdleBorder{0xBD, 0xC9, 0xC6, 128};

namespace {
constexpr qreal kRadius = 12;
constexpr int kGlowWidth = 4;
}  // namespace

FieldBox::FieldBox(QWidget* parent) : QFrame(parent)
{
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(kFocusMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toReal();
        update();
        emit focusProgressChanged(m_progress);
    });
}

void FieldBox::setFocused(bool focused)
{
    if (focused == m_focused) return;
    m_focused = focused;
    // A running animation would go on overwriting m_progress with steps towards the old target.
    m_animation->stop();
    const qreal target = focused ? 1 : 0;
    // Not on screen: nothing to watch, so land at once.
    if (!isVisible()) {
        m_progress = target;
        update();
        emit focusProgressChanged(m_progress);
        return;
    }
    // From wherever a running change had got to, in a time to match.
    const int ms = static_cast<int>(kFocusMs * std::abs(target - m_progress));
    if (ms <= 0) return;
    // Losing focus at progress 0.25 takes 140 * 0.25 = 35 ms.
    m_animation->setDuration(ms);
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(target);
    m_animation->start();
}

void FieldBox::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal border = 1 + m_progress;  // 1 at rest, 2 focused
    // The pen is centred on the outline, so half its width is taken off each side to keep the
    // border inside the widget.
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    painter.setPen(QPen(mixColours(kIdleBorder, kFocusColour, m_progress), border));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(box, kRadius, kRadius);
    if (m_progress <= 0) return;
    // The glow: fading rings just inside the border.
    painter.setBrush(Qt::NoBrush);
    for (int i = 1; i <= kGlowWidth; ++i) {
        QColor ring = kFocusColour;
        // At full focus the four rings have opacities 0.22, 0.165, 0.11 and 0.055, from the border
        // inwards.
        ring.setAlphaF(static_cast<float>(m_progress * 0.22 * (1.0 - qreal(i - 1) / kGlowWidth)));
        painter.setPen(QPen(ring, 1));
        const qreal inset = border / 2 + i;
        painter.drawRoundedRect(box.adjusted(inset, inset, -inset, -inset), kRadius - inset, kRadius - inset);
    }
}

}  // namespace korval

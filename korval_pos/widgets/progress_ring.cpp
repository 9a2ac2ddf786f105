/*
 * Paints an arc whose angle follows a looping animation. Each tick stores its progress in m_turn
 * and requests a repaint; paintEvent then hands that value to the static paint, which keeps no
 * state of its own.
 */
#include "korval_pos/widgets/progress_ring.h"

#include "korval_pos/widgets/animations.h"

#include <QPainter>
#include <QVariantAnimation>

namespace korval {

ProgressRing::ProgressRing(int diameter, qreal stroke, const QColor& colour, QWidget* parent)
    : QWidget(parent), m_stroke(stroke), m_colour(colour)
{
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_animation = loopWhileShown(this, kTurnMs, [this](qreal t) {
        m_turn = t;
        update();
    });
}

void ProgressRing::setColour(const QColor& colour)
{
    m_colour = colour;
    update();
}

bool ProgressRing::isTurning() const { return m_animation->state() == QAbstractAnimation::Running; }

void ProgressRing::paint(QPainter& painter, const QRectF& box, qreal stroke, const QColor& colour, qreal turn)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(colour, stroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The pen straddles the path: keep the whole stroke inside the box.
    const QRectF ring = box.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so the
    // minus makes the ring turn clockwise: turn 0.25 gives -1440, a start 90 degrees further on.
    painter.drawArc(ring, static_cast<int>(-turn * 360 * 16), 270 * 16);
    painter.restore();
}

void ProgressRing::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint(p, QRectF(rect()), m_stroke, m_colour, m_turn);
}

}  // namespace korval

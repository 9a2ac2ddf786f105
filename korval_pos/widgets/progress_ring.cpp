#include "korval_pos/widgets/progress_ring.h"

#include <QPainter>
#include <QVariantAnimation>

namespace korval {

ProgressRing::ProgressRing(int diameter, qreal stroke, const QColor& colour, QWidget* parent)
    : QWidget(parent), m_stroke(stroke), m_colour(colour), m_animation(new QVariantAnimation(this))
{
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_animation->setDuration(kTurnMs);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_turn = v.toReal();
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
    painter.drawArc(ring, static_cast<int>(-turn * 360 * 16), 270 * 16);
    painter.restore();
}

void ProgressRing::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint(p, QRectF(rect()), m_stroke, m_colour, m_turn);
}

void ProgressRing::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!isTurning()) m_animation->start();
}

void ProgressRing::hideEvent(QHideEvent* event)
{
    m_animation->stop();
    QWidget::hideEvent(event);
}

}  // namespace korval

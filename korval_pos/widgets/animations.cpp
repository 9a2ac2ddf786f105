/*
 * Draws widgets faded, scaled, shifted or lifted at paint time, and drives those changes with
 * value animations. Callers change an effect through its setters, which schedule a repaint and,
 * where the drawn area changes, report new bounds first. The entrance helpers join the two halves:
 * they fetch or install a TransformFadeEffect, animate it from 0 to 1, then remove it. Animations
 * and effects are parented to the widget or owner they serve, so they go when it goes.
 */
#include "korval_pos/widgets/animations.h"

#include <QEvent>

#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace korval {

void TransformFadeEffect::setOpacity(qreal opacity)
{
    // Opacity does not change the area drawn, so a repaint is enough; scale and offset must also
    // refresh the bounding rectangle.
    m_opacity = opacity;
    update();
}

void TransformFadeEffect::setScale(qreal scale)
{
    m_scale = scale;
    updateBoundingRect();
    update();
}

void TransformFadeEffect::setOffset(const QPointF& offset)
{
    m_offset = offset;
    updateBoundingRect();
    update();
}

// Scales about the centre, then shifts: a 100 x 50 rectangle at (0, 0) with scale 0.8 and no
// offset becomes 80 x 40 at (10, 5).
QRectF TransformFadeEffect::transformed(const QRectF& rect) const
{
    const QPointF centre = rect.center();
    const QSizeF size = rect.size() * m_scale;
    QRectF out(QPointF(), size);
    out.moveCenter(centre + m_offset);
    return out;
}

// The resting rectangle stays in the union, so the bounds never shrink below the widget's own
// area.
QRectF TransformFadeEffect::boundingRectFor(const QRectF& rect) const { return rect.united(transformed(rect)); }

void TransformFadeEffect::draw(QPainter* painter)
{
    // With nothing to change, the source is drawn directly and the pixmap step is skipped.
    if (m_opacity >= 1 && m_scale == 1 && m_offset.isNull()) {
        drawSource(painter);
        return;
    }
    if (m_opacity <= 0) return;
    QPoint origin;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &origin, QGraphicsEffect::NoPad);
    const QPointF centre = sourceBoundingRect(Qt::LogicalCoordinates).center();
    painter->save();
    painter->setOpacity(painter->opacity() * m_opacity);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // Painter transforms apply to a point in reverse order: the centre goes to the origin, the
    // scale acts there, then the result moves back with the offset. Another order would scale
    // about the wrong point.
    painter->translate(centre + m_offset);
    painter->scale(m_scale, m_scale);
    painter->translate(-centre);
    painter->drawPixmap(origin, pixmap);
    painter->restore();
}

void LiftShadowEffect::setLift(qreal lift)
{
    m_lift = lift;
    updateBoundingRect();
    update();
}

void LiftShadowEffect::setScale(qreal scale)
{
    m_scale = scale;
    updateBoundingRect();
    update();
}

QRectF LiftShadowEffect::boundingRectFor(const QRectF& rect) const
{
    QRectF base = QGraphicsDropShadowEffect::boundingRectFor(rect);
    if (m_scale != 1) {
        const QPointF centre = rect.center();
        // Both corners move away from the widget's centre. For centre (50, 50) and scale 1.1, a
        // base from (-10, -10) to (110, 120) grows to (-16, -16) to (116, 127).
        base = QRectF(centre + (base.topLeft() - centre) * m_scale, centre + (base.bottomRight() - centre) * m_scale)
                   .united(base);
    }
    // A positive lift moves the drawing up, as y grows downwards; the union covers both the
    // resting and the lifted place.
    return base.united(base.translated(0, -m_lift));
}

void LiftShadowEffect::draw(QPainter* painter)
{
    painter->save();
    painter->translate(0, -m_lift);
    QGraphicsDropShadowEffect::draw(painter);
    if (m_scale != 1) {
        // The shadow draws in device space, out of reach of a painter's scale: the grown
        // widget is drawn again over its own resting image.
        QPoint origin;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &origin, QGraphicsEffect::NoPad);
        const QPointF centre = sourceBoundingRect(Qt::LogicalCoordinates).center();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->translate(centre);
        painter->scale(m_scale, m_scale);
        painter->translate(-centre);
        painter->drawPixmap(origin, pixmap);
    }
    painter->restore();
}

QVariantAnimation* animateValue(QObject* owner, int ms, qreal from, qreal to, const QEasingCurve& curve,
                                std::function<void(qreal)> apply)
{
    auto* animation = new QVariantAnimation(owner);
    animation->setDuration(ms);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setEasingCurve(curve);
    QObject::connect(animation, &QVariantAnimation::valueChanged, owner,
                     [apply](const QVariant& value) { apply(value.toReal()); });
    // Stopping the animation early does not emit finished, so the value then stays where it was. A
    // full run can call apply twice with the end value, so apply must bear being repeated.
    QObject::connect(animation, &QVariantAnimation::finished, owner, [apply, to] { apply(to); });
    // The returned pointer is dead soon after the animation stops; a caller that keeps it needs a
    // QPointer.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return animation;
}

QVariantAnimation* loopValue(QObject* owner, int ms, std::function<void(qreal)> apply)
{
    auto* animation = new QVariantAnimation(owner);
    animation->setDuration(ms);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setLoopCount(-1);
    QObject::connect(animation, &QVariantAnimation::valueChanged, owner,
                     [apply](const QVariant& value) { apply(value.toReal()); });
    // Started without DeleteWhenStopped, so the animation survives stop() and can be started
    // again; loopWhileShown depends on this.
    animation->start();
    return animation;
}

namespace {
class RunWhileShown : public QObject {
public:
    RunWhileShown(QWidget* widget, QVariantAnimation* animation) : QObject(widget), m_animation(animation)
    {
        widget->installEventFilter(this);
        // A widget already on screen sends no new Show event, so its loop has to start here.
        if (widget->isVisible()) m_animation->start();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show && m_animation->state() != QAbstractAnimation::Running)
            m_animation->start();
        else if (event->type() == QEvent::Hide)
            m_animation->stop();
        // The event is only observed; returning true would keep it from the widget.
        return false;
    }

private:
    QVariantAnimation* m_animation;
};
}  // namespace

QVariantAnimation* loopWhileShown(QWidget* widget, int ms, std::function<void(qreal)> apply)
{
    QVariantAnimation* animation = loopValue(widget, ms, std::move(apply));
    // loopValue starts the loop at once. It is stopped here so that RunWhileShown alone decides
    // when it runs; each later start begins again from 0.
    animation->stop();
    new RunWhileShown(widget, animation);
    return animation;
}

TransformFadeEffect* transformFade(QWidget* widget)
{
    if (auto* effect = qobject_cast<TransformFadeEffect*>(widget->graphicsEffect())) return effect;
    auto* effect = new TransformFadeEffect(widget);
    // setGraphicsEffect deletes an effect of another type already on the widget and takes
    // ownership of the new one.
    widget->setGraphicsEffect(effect);
    return effect;
}

QVariantAnimation* enterThenDropEffect(QWidget* widget, int ms, const QEasingCurve& curve,
                                       std::function<void(TransformFadeEffect*, qreal)> apply)
{
    if (!apply) apply = [](TransformFadeEffect* effect, qreal t) { effect->setOpacity(t); };
    QPointer<TransformFadeEffect> effect = transformFade(widget);
    return animateValue(widget, ms, 0, 1, curve, [widget, effect, apply](qreal t) {
        // The effect may have been deleted or replaced during the run; the animation must then
        // leave the newer effect alone.
        if (!effect || widget->graphicsEffect() != effect) return;
        apply(effect, t);
        // This tests the eased value, so a curve that overshoots would pass 1 and drop the effect
        // before the end. Removal deletes the effect, which makes the closing call from
        // animateValue return at the check above.
        if (t >= 1) widget->setGraphicsEffect(nullptr);
    });
}

QVariantAnimation* playCardEntrance(QWidget* card, int ms)
{
    TransformFadeEffect* effect = transformFade(card);
    // The starting state is set before the animation runs, so the card cannot be painted once at
    // full size.
    effect->setOpacity(0);
    effect->setScale(0.8);
    // The run itself is linear and the easing is done inside: OutBack passes 1 midway and would
    // end the entrance early. At t = 0.5 the opacity is 0.5 and the scale about 0.8 + 0.2 * 1.088
    // = 1.018; both end at 1.
    return enterThenDropEffect(card, ms, QEasingCurve::Linear, [](TransformFadeEffect* e, qreal t) {
        e->setOpacity(QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(t));
        e->setScale(0.8 + 0.2 * QEasingCurve(QEasingCurve::OutBack).valueForProgress(t));
    });
}

// Mixes red, green, blue and alpha linearly: 0 gives from, 1 gives to. t is not clamped here.
QColor mixColours(const QColor& from, const QColor& to, qreal t)
{
    const auto mix = [t](float a, float b) { return a + (b - a) * static_cast<float>(t); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()), mix(from.blueF(), to.blueF()),
                            mix(from.alphaF(), to.alphaF()));
}

}  // namespace korval

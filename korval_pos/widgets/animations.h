#pragma once
// The small animation kit of the shell: a paint-time effect that fades, scales and
// shifts a widget with its children (the layout is not touched, so clicks land where
// the widget rests), and a value animation that calls back on every frame.
#include <QColor>
#include <QEasingCurve>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsEffect>
#include <QPointF>
#include <QVariantAnimation>

#include <functional>

class QWidget;

namespace korval {

class TransformFadeEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit TransformFadeEffect(QObject* parent = nullptr) : QGraphicsEffect(parent) {}

    qreal opacity() const { return m_opacity; }
    qreal scale() const { return m_scale; }
    QPointF offset() const { return m_offset; }  // logical pixels
    void setOpacity(qreal opacity);
    void setScale(qreal scale);  // about the widget's centre
    void setOffset(const QPointF& offset);

protected:
    QRectF boundingRectFor(const QRectF& rect) const override;
    void draw(QPainter* painter) override;

private:
    QRectF transformed(const QRectF& rect) const;

    qreal m_opacity = 1;
    qreal m_scale = 1;
    QPointF m_offset;
};

// A drop shadow drawn with its widget lifted by a few pixels and, optionally, grown
// about its centre.
class LiftShadowEffect : public QGraphicsDropShadowEffect {
    Q_OBJECT
public:
    explicit LiftShadowEffect(QObject* parent = nullptr) : QGraphicsDropShadowEffect(parent) {}
    qreal lift() const { return m_lift; }
    void setLift(qreal lift);
    qreal scale() const { return m_scale; }
    void setScale(qreal scale);

protected:
    QRectF boundingRectFor(const QRectF& rect) const override;
    void draw(QPainter* painter) override;

private:
    qreal m_lift = 0;
    qreal m_scale = 1;
};

// Runs from `from` to `to` over ms, calling apply with the eased value on every frame
// and once more with `to` at the end. Owned by owner; deleted when it stops.
QVariantAnimation* animateValue(QObject* owner, int ms, qreal from, qreal to, const QEasingCurve& curve,
                                std::function<void(qreal)> apply);

// 0 to 1 over ms, again and again, for as long as owner lives.
QVariantAnimation* loopValue(QObject* owner, int ms, std::function<void(qreal)> apply);

// The same loop, running only while the widget is shown: a hidden widget costs no frames.
QVariantAnimation* loopWhileShown(QWidget* widget, int ms, std::function<void(qreal)> apply);

// The TransformFadeEffect of the widget, installed when it has none.
TransformFadeEffect* transformFade(QWidget* widget);

// An entrance played on the widget's TransformFadeEffect: apply sets the effect for the
// value running 0 to 1 over ms (eased by curve); without apply the widget fades in. At the
// end the effect goes, so the widget draws plain again: a child with an effect of its own
// would otherwise be drawn through two nested effects, blank.
QVariantAnimation* enterThenDropEffect(QWidget* widget, int ms, const QEasingCurve& curve,
                                       std::function<void(TransformFadeEffect*, qreal)> apply = {});

// The entrance of a dialog card: it grows from 80 % with a slight overshoot while it
// fades in, then draws plain. No card keeps an effect once it is in: a child updated
// under an effect is not always sent to an X11 display, which then shows what lay
// behind the card there.
QVariantAnimation* playCardEntrance(QWidget* card, int ms);

QColor mixColours(const QColor& from, const QColor& to, qreal t);

}  // namespace korval

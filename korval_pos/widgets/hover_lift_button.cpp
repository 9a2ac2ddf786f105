/*
 * Drives the button's look from one number, m_look, which runs from 0 at rest to 1 fully lifted.
 * The pointer events call animateTo, which moves that number and has applyLook pass it on to the
 * shadow effect at each step. Loading takes priority over hovering: it disables the button, blanks
 * its text and sends the look back to 0.
 */
#include "korval_pos/widgets/hover_lift_button.h"

#include "korval_pos/widgets/animations.h"
#include "korval_pos/widgets/progress_ring.h"
#include "korval_pos/widgets/theme.h"

#include <QPainter>

namespace korval {

HoverLiftButton::HoverLiftButton(QWidget* parent) : QPushButton(parent), m_shadow(new LiftShadowEffect(this))
{
    setGraphicsEffect(m_shadow);
    setMinimumHeight(54);
    setStyleSheet(QStringLiteral(
        "QPushButton { color: white; font-size: 15px; font-weight: bold; border-radius: 12px; background: "
        "qlineargradient(x1:1, y1:0, x2:0, y2:0, stop:0 #006A63, stop:1 #00897B); }"
        "QPushButton:disabled { background: rgba(0,106,99,153); color: white; }"));
    // The position is stored even when idle, but a repaint is asked for only while loading.
    loopWhileShown(this, 900, [this](qreal t) {
        m_spin = t;
        if (m_loading) update();
    });
    applyLook();
}

void HoverLiftButton::setLabel(const QString& label)
{
    m_label = label;
    // While loading, a new label is only kept; setLoading(false) puts it on the button.
    if (!m_loading) setText(label);
}

void HoverLiftButton::setLoading(bool loading)
{
    m_loading = loading;
    setEnabled(!loading);
    setText(loading ? QString() : m_label);
    if (loading && m_look > 0) animateTo(0);
    applyLook();
}

qreal HoverLiftButton::lift() const { return m_shadow->lift(); }

void HoverLiftButton::applyLook()
{
    setCursor(m_loading ? Qt::ArrowCursor : Qt::PointingHandCursor);
    // The light standard shadow at rest, the brand's hover shadow when lifted.
    QColor rest(Qt::black);
    rest.setAlphaF(0.10f);
    QColor hover = theme::kBrand;
    hover.setAlphaF(0.18f);
    m_shadow->setColor(mixColours(rest, hover, m_look));
    // At m_look 0.5 the offset is 4, the blur 12 and the lift 1.
    m_shadow->setOffset(0, 2 + 4 * m_look);
    m_shadow->setBlurRadius(6 + 12 * m_look);
    m_shadow->setLift(2 * m_look);
}

void HoverLiftButton::animateTo(qreal target)
{
    // Stops finite animations, so that an earlier one does not go on writing m_look against the
    // new one; endless ones (loop count -1) keep running.
    for (auto* running : findChildren<QVariantAnimation*>(Qt::FindDirectChildrenOnly))
        if (running->loopCount() != -1) running->stop();
    animateValue(this, kHoverMs, m_look, target, QEasingCurve::OutQuad, [this](qreal t) {
        m_look = t;
        applyLook();
    });
}

void HoverLiftButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    if (!m_loading) animateTo(1);
    QPushButton::enterEvent(event);
}

void HoverLiftButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    animateTo(0);
    QPushButton::leaveEvent(event);
}

void HoverLiftButton::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    if (!m_loading) return;
    QPainter p(this);
    QRectF ring(0, 0, 22, 22);
    ring.moveCenter(QRectF(rect()).center());
    ProgressRing::paint(p, ring, 2.5, Qt::white, m_spin);
}

}  // namespace korval

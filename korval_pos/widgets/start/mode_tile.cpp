/*
 * Shows a clickable card whose hover look fades in and out. Enter and leave events call
 * animateTo(), which moves m_look towards 1 or 0 and calls restyle() at each step. restyle()
 * derives the border, padding and shadow from m_look and the accent colour, so a half-finished
 * fade has a defined look too. A left click runs the action given to the constructor.
 */
#include "korval_pos/widgets/start/mode_tile.h"

#include "korval_pos/widgets/animations.h"
#include "korval_pos/widgets/theme.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace korval {

ModeTile::ModeTile(QString icon, QColor accent, std::function<void()> action, QWidget* parent)
    : QFrame(parent), m_accent(accent), m_action(std::move(action))
{
    setObjectName(QStringLiteral("modeTile"));
    setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(0);
    column->addStretch(1);
    auto* badge = new QLabel(icon, this);
    // The radius of 42 below is half this size, which makes the badge a circle; the two must
    // change together.
    badge->setFixedSize(84, 84);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 42px; font-size: 40px; border: none;")
                             .arg(theme::css(accent, 0.12), theme::css(accent)));
    column->addWidget(badge, 0, Qt::AlignHCenter);
    column->addSpacing(20);
    m_title = new QLabel(this);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: bold; color: %1; border: none;")
                               .arg(theme::css(theme::kPrimaryDark)));
    column->addWidget(m_title);
    column->addSpacing(12);
    m_description = new QLabel(this);
    m_description->setAlignment(Qt::AlignCenter);
    m_description->setWordWrap(true);
    m_description->setStyleSheet(QStringLiteral("font-size: 14px; color: rgba(0,0,0,138); border: none;"));
    column->addWidget(m_description);
    column->addStretch(1);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    setGraphicsEffect(shadow);
    // Must come last: restyle() uses the layout and casts graphicsEffect() to the shadow without
    // checking either.
    restyle();
}

void ModeTile::setTexts(const QString& title, const QString& description)
{
    m_title->setText(title);
    m_description->setText(description);
}

QString ModeTile::title() const { return m_title->text(); }

void ModeTile::restyle()
{
    // Between the plain card (t = 0) and the hover look (t = 1).
    const qreal t = m_look;
    QColor restBorder(Qt::black);
    restBorder.setAlphaF(0.08f);
    const QColor border = mixColours(restBorder, m_accent, t);
    // The width is in whole pixels, so it switches halfway through the fade while the colour
    // blends steadily. Border and padding add up to 29 either way: 1 + 28 or 2 + 27.
    const int width = t >= 0.5 ? 2 : 1;
    // The selector limits the border to the card; the labels inside are frames too.
    setStyleSheet(QStringLiteral("#modeTile { background: white; border-radius: 20px; border: %1px solid %2; }")
                      .arg(width)
                      .arg(theme::css(border, border.alphaF())));
    // The padding keeps the content still while the border widens.
    layout()->setContentsMargins(29 - width, 29 - width, 29 - width, 29 - width);
    auto* shadow = static_cast<QGraphicsDropShadowEffect*>(graphicsEffect());
    QColor rest(Qt::black);
    rest.setAlphaF(0.04f);
    QColor hover = m_accent;
    hover.setAlphaF(0.18f);
    shadow->setColor(mixColours(rest, hover, t));
    // The shadow drops and spreads with the fade: offset 4 and blur 8 at rest, 6 and 16 halfway, 8
    // and 24 in full.
    shadow->setOffset(0, 4 + 4 * t);
    shadow->setBlurRadius(8 + 16 * t);
}

void ModeTile::animateTo(qreal target)
{
    // Running animations among the direct children are stopped first, so that an earlier fade does
    // not go on writing m_look against the new one.
    for (auto* running : findChildren<QVariantAnimation*>(Qt::FindDirectChildrenOnly)) running->stop();
    // The fade starts from the current look, not from an end: a pointer leaving at 0.6 fades back
    // from 0.6 without a jump.
    animateValue(this, kHoverMs, m_look, target, QEasingCurve::OutQuad, [this](qreal t) {
        m_look = t;
        restyle();
    });
}

void ModeTile::enterEvent(QEnterEvent* event)
{
    // The flag changes at once, while m_look follows over kHoverMs.
    m_hovered = true;
    animateTo(1);
    QFrame::enterEvent(event);
}

void ModeTile::leaveEvent(QEvent* event)
{
    m_hovered = false;
    animateTo(0);
    QFrame::leaveEvent(event);
}

void ModeTile::mouseReleaseEvent(QMouseEvent* event)
{
    // A press that is dragged off the card and released outside runs nothing, and neither does an
    // empty action.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_action) m_action();
    QFrame::mouseReleaseEvent(event);
}

}  // namespace korval

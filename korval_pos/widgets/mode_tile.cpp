/*
 * Builds a clickable card whose look depends on a single hover flag. The constructor stacks badge,
 * title and description between two stretches, so they stay vertically centred, and installs a
 * shadow effect. Enter and leave events flip the flag and call restyle(), which rewrites border
 * and shadow together. The texts start empty and arrive through setTexts(), so they can change
 * without rebuilding the card.
 */
#include "korval_pos/widgets/mode_tile.h"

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
    badge->setFixedSize(84, 84);
    badge->setAlignment(Qt::AlignCenter);
    // The radius of 42 is half the 84 pixel side, which turns the square badge into a circle;
    // change both together.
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
    // restyle() fetches this effect back through graphicsEffect() and uses it without a null
    // check, so it must be installed before the first restyle() call below.
    auto* shadow = new QGraphicsDropShadowEffect(this);
    setGraphicsEffect(shadow);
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
    // The selector names the tile itself, so its background and border do not spread to the labels
    // inside.
    setStyleSheet(QStringLiteral("#modeTile { background: white; border-radius: 20px; border: %1; }")
                      .arg(m_hovered ? QStringLiteral("2px solid %1").arg(theme::css(m_accent))
                                     : QStringLiteral("1px solid rgba(0,0,0,20)")));
    auto* shadow = static_cast<QGraphicsDropShadowEffect*>(graphicsEffect());
    QColor colour = m_hovered ? m_accent : QColor(Qt::black);
    colour.setAlphaF(m_hovered ? 0.18f : 0.04f);
    shadow->setColor(colour);
    shadow->setOffset(0, m_hovered ? 8 : 4);
    shadow->setBlurRadius(m_hovered ? 24 : 8);
}

void ModeTile::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    restyle();
    QFrame::enterEvent(event);
}

void ModeTile::leaveEvent(QEvent* event)
{
    m_hovered = false;
    restyle();
    QFrame::leaveEvent(event);
}

void ModeTile::mouseReleaseEvent(QMouseEvent* event)
{
    // Dragging off the card before releasing cancels the click; other buttons and an empty action
    // do nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_action) m_action();
    QFrame::mouseReleaseEvent(event);
}

}  // namespace korval

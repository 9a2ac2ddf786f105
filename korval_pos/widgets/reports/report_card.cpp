/*
 * Builds a white rounded panel with a tinted strip on top and an empty padded column below, which
 * callers fill through content(). The constructor creates the header labels once; setTitle() and
 * setBadge() later change just their text and the badge's visibility. Title and badge start blank,
 * so the caller sets them after construction.
 */
#include "korval_pos/widgets/reports/report_card.h"

#include "korval_pos/widgets/theme.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace korval {

ReportCard::ReportCard(const QString& icon, const QColor& accent, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("reportCard"));
    // A QWidget subclass with no paintEvent of its own needs this for its style sheet background
    // to be painted.
    setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the rule off the child widgets, which would otherwise take the
    // background and rounding too.
    setStyleSheet(QStringLiteral("#reportCard { background: white; border-radius: 16px; }"));
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 3);
    shadow->setColor(QColor(0, 0, 0, 28));
    setGraphicsEffect(shadow);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("reportCardStrip"));
    strip->setAttribute(Qt::WA_StyledBackground);
    // The strip covers the card's top edge, so it repeats the 16px corners; square ones would hide
    // the card's rounding.
    strip->setStyleSheet(QStringLiteral("#reportCardStrip { background: %1; border-top-left-radius: 16px;"
                                        " border-top-right-radius: 16px; }")
                             .arg(theme::css(accent, 0.08)));
    auto* head = new QHBoxLayout(strip);
    head->setContentsMargins(20, 14, 20, 14);
    head->setSpacing(10);
    auto* iconLabel = new QLabel(icon, strip);
    iconLabel->setStyleSheet(QStringLiteral("font-size: 18px; color: %1;").arg(theme::css(accent)));
    m_title = new QLabel(strip);
    m_title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold; color: #263238;"));
    m_badge = new QLabel(strip);
    m_badge->setObjectName(QStringLiteral("reportCardBadge"));
    m_badge->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 10px; padding: 3px 10px;"
                                          " font-size: 12px; font-weight: bold;")
                               .arg(theme::css(accent)));
    m_badge->hide();
    head->addWidget(iconLabel);
    // Stretch 1 gives the title the spare width and so pushes the badge to the end.
    head->addWidget(m_title, 1);
    head->addWidget(m_badge);
    column->addWidget(strip);
    m_content = new QVBoxLayout();
    m_content->setContentsMargins(20, 20, 20, 20);
    m_content->setSpacing(16);
    column->addLayout(m_content);
}

void ReportCard::setTitle(const QString& title) { m_title->setText(title); }

void ReportCard::setBadge(const QString& text)
{
    m_badge->setText(text);
    m_badge->setVisible(!text.isEmpty());
}

}  // namespace korval

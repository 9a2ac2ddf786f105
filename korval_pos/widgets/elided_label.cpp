/*
 * Draws a one-line text cut to the width at hand, leaving the stored text whole so that widening
 * the label brings the rest back. shownText() works out the cut, and the painting, isElided() and
 * the tooltip all rely on it.
 */
#include "korval_pos/widgets/elided_label.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

namespace korval {

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Markup in a name is shown as typed instead of being interpreted.
    setTextFormat(Qt::PlainText);
}

QString ElidedLabel::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

QSize ElidedLabel::minimumSizeHint() const
{
    // Room for a letter and the ellipsis; the layout gives it what is left.
    const QSize full = QLabel::minimumSizeHint();
    // With an ellipsis 12 px wide the minimum is at most 48 px; a shorter text keeps its own
    // smaller width.
    return {std::min(full.width(), fontMetrics().horizontalAdvance(QStringLiteral("…")) * 4), full.height()};
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    style()->drawItemText(&painter, contentsRect(), static_cast<int>(align), palette(), isEnabled(), shownText(),
                          foregroundRole());
    // A new text repaints the label without necessarily resizing it, so the tooltip is brought up
    // to date here too.
    updateToolTip();
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    updateToolTip();
}

void ElidedLabel::updateToolTip()
{
    // The whole text on hover, only while it is cut.
    const QString tip = isElided() ? text() : QString();
    if (toolTip() != tip) setToolTip(tip);
}

}  // namespace korval

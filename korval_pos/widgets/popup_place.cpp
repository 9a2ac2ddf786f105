/*
 * Works out the global corner for a pop-up from its anchor's rectangle and reading direction, then
 * clamps that corner to the anchor's window.
 */
#include "korval_pos/widgets/popup_place.h"

#include <QRect>
#include <QWidget>

#include <algorithm>

namespace korval {

QPoint popupPlace(const QWidget* popup, const QWidget* anchor, int gap)
{
    QSize size = popup->size();
    // A hidden pop-up may not have its final size yet, so the hint stands in.
    if (!popup->isVisible() || size.isEmpty()) size = popup->sizeHint().expandedTo(popup->minimumSizeHint());
    const QRect at(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    const QWidget* window = anchor->window();
    const QRect inside(window->mapToGlobal(QPoint(0, 0)), window->size());
    const bool rtl = anchor->layoutDirection() == Qt::RightToLeft;
    int x = rtl ? at.right() + 1 - size.width() : at.left();
    int y = at.bottom() + 1 + gap;
    // Flips only if the space above holds it whole: in a window from 0 to 600 an anchor at 560, 30
    // tall, gives y 590; a pop-up 200 tall then flips to 360.
    if (y + size.height() > inside.bottom() + 1 && at.top() - gap - size.height() >= inside.top())
        y = at.top() - gap - size.height();
    // Wider or taller than the window: its start (the reading start, the top) stays in sight.
    const int lastX = inside.right() + 1 - size.width();
    x = rtl ? std::min(std::max(x, inside.left()), lastX) : std::max(std::min(x, lastX), inside.left());
    y = std::max(std::min(y, inside.bottom() + 1 - size.height()), inside.top());
    return {x, y};
}

void placePopup(QWidget* popup, const QWidget* anchor, int gap)
{
    if (!popup->isVisible()) popup->adjustSize();
    popup->move(popupPlace(popup, anchor, gap));
}

}  // namespace korval

/*
 * Lines items up and wraps them at the width given. One routine, arrange, finds the line breaks
 * both for measuring, when the height for a width is asked, and for placing, when the geometry is
 * set, so the two agree for the same width. Empty items are passed over without taking a gap. The
 * layout owns its items until takeAt hands one out.
 */
#include "korval_pos/widgets/flow_layout.h"

#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace korval {

FlowLayout::FlowLayout(int gap, QWidget* parent) : QLayout(parent), m_gap(gap) { setContentsMargins(0, 0, 0, 0); }

// Ends when takeAt returns null on the emptied list. Deleting an item leaves its widget alone;
// that belongs to its parent widget.
FlowLayout::~FlowLayout()
{
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::setCentred(bool centred)
{
    m_centred = centred;
    invalidate();
}

void FlowLayout::addItem(QLayoutItem* item) { m_items.append(item); }

int FlowLayout::count() const { return static_cast<int>(m_items.size()); }

// An index out of range gives null, which ends Qt's own walk over a layout's items.
QLayoutItem* FlowLayout::itemAt(int index) const { return m_items.value(index); }

QLayoutItem* FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int FlowLayout::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    return arrange(QRect(0, 0, width - m.left() - m.right(), 0), false) + m.top() + m.bottom();
}

QSize FlowLayout::sizeHint() const
{
    int width = 0;
    int height = 0;
    int shown = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty()) continue;
        const QSize size = item->sizeHint();
        width += size.width();
        height = std::max(height, size.height());
        ++shown;
    }
    if (shown > 1) width += (shown - 1) * m_gap;
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem* item : m_items)
        if (!item->isEmpty()) size = size.expandedTo(item->sizeHint());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(contentsRect(), true);
}

int FlowLayout::arrange(const QRect& rect, bool place) const
{
    const Qt::LayoutDirection direction = parentWidget() ? parentWidget()->layoutDirection() : Qt::LeftToRight;
    int y = rect.y();
    int index = 0;
    const int total = static_cast<int>(m_items.size());
    while (index < total) {
        // One line: as many items as fit, at least one.
        QList<QLayoutItem*> line;
        int lineWidth = 0;
        int lineHeight = 0;
        for (; index < total; ++index) {
            QLayoutItem* item = m_items[index];
            if (item->isEmpty()) continue;
            const QSize size = item->sizeHint();
            const int needed = line.isEmpty() ? size.width() : lineWidth + m_gap + size.width();
            // The first item is taken even when too wide, else the loop would never advance. With
            // width 100 and gap 10, items of 40, 40 and 30 need 40, 90 and 130, so the third
            // starts a new line.
            if (!line.isEmpty() && needed > rect.width()) break;
            line.append(item);
            lineWidth = needed;
            lineHeight = std::max(lineHeight, size.height());
        }
        // Only empty items were left: no line, no height.
        if (line.isEmpty()) break;
        if (place) {
            int x = rect.x() + (m_centred ? std::max(0, (rect.width() - lineWidth) / 2) : 0);
            for (QLayoutItem* item : line) {
                const QSize size = item->sizeHint();
                // x runs left to right; visualRect mirrors it for right to left.
                item->setGeometry(QStyle::visualRect(direction, rect, QRect(QPoint(x, y), size)));
                x += size.width() + m_gap;
            }
        }
        y += lineHeight + m_gap;
    }
    // Drops the gap after the last line: two lines of 20 with gap 10 give 50.
    return y == rect.y() ? 0 : y - m_gap - rect.y();
}

}  // namespace korval

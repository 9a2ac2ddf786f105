/*
 * Paints the coloured band above a list table and places each label over its body column. It holds
 * no columns or widths of its own: the labels come from the view's current model, and labelRect()
 * uses the same columnWidths() and contentRect() as the body, so the two agree. The view's
 * columnsFitted signal repaints the band when the widths may have changed.
 */
#include "korval_pos/widgets/list/list_table_header.h"

#include "korval_pos/widgets/list/list_table_model.h"
#include "korval_pos/widgets/list/list_table_view.h"
#include "korval_pos/widgets/theme.h"

#include <QLinearGradient>
#include <QStyle>
#include <QPainter>
#include <QPainterPath>

namespace korval {

namespace {
constexpr int kRadius = 12;
}

ListTableHeader::ListTableHeader(ListTableView* view, QWidget* parent) : QWidget(parent), m_view(view)
{
    setFixedHeight(kHeight);
    connect(view, &ListTableView::columnsFitted, this, qOverload<>(&QWidget::update));
}

QStringList ListTableHeader::labels() const
{
    QStringList out;
    if (const ListTableModel* model = m_view->listModel())
        for (const ListColumn& c : model->columns()) out << c.label;
    return out;
}

QRect ListTableHeader::labelRect(int column) const
{
    const ListTableModel* model = m_view->listModel();
    if (!model || column < 0 || column >= model->columnCount()) return {};
    // Over the body's columns when the body is laid out; else as the body will lay them
    // out over the header's own width.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    int left = 0;
    int width = this->width();
    if (m_view->isVisible()) {
        // mapTo needs the header's parent to be an ancestor of the viewport. Taking off x() gives
        // header coordinates; a scroll bar on the left side makes `left` larger.
        left = m_view->viewport()->mapTo(parentWidget(), QPoint(0, 0)).x() - x();
        width = m_view->viewport()->width();
    }
    const std::vector<int> widths = ListTableView::columnWidths(model->columns(), width);
    int start = 0;
    for (int c = 0; c < column; ++c) start += widths[static_cast<std::size_t>(c)];
    const int w = widths[static_cast<std::size_t>(column)];
    // Right to left the columns run from the right edge: with widths of 100, 120 and 80 in 300,
    // column 1 starts at 300 - 100 - 120 = 80 instead of 100.
    const int cellLeft = rtl ? left + width - start - w : left + start;
    return m_view->contentRect(QRect(cellLeft, 0, w, height()), column);
}

void ListTableHeader::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    const QRectF r = rect();
    // Rounded at the top, square at the bottom where the body follows.
    shape.moveTo(r.left(), r.bottom() + 1);
    shape.lineTo(r.left(), r.top() + kRadius);
    shape.quadTo(r.left(), r.top(), r.left() + kRadius, r.top());
    shape.lineTo(r.right() + 1 - kRadius, r.top());
    shape.quadTo(r.right() + 1, r.top(), r.right() + 1, r.top() + kRadius);
    shape.lineTo(r.right() + 1, r.bottom() + 1);
    shape.closeSubpath();
    QLinearGradient gradient(r.topLeft(), r.topRight());
    QColor end = theme::kPrimary;
    end.setAlphaF(0.85f);
    gradient.setColorAt(0, theme::kPrimary);
    gradient.setColorAt(1, end);
    p.fillPath(shape, gradient);

    const ListTableModel* model = m_view->listModel();
    // Without a model the band is shown with no labels.
    if (!model) return;
    QFont font = this->font();
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    p.setFont(font);
    p.setPen(Qt::white);
    const QFontMetrics fm(font);
    for (int c = 0; c < model->columnCount(); ++c) {
        const ListColumn& column = model->columns()[static_cast<std::size_t>(c)];
        const QRect box = labelRect(c);
        // The label follows the column's align and ignores cellAlign, so it can stand differently
        // from its cells.
        const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), column.align) & Qt::AlignHorizontal_Mask;
        p.drawText(box, int(align | Qt::AlignVCenter), fm.elidedText(column.label, Qt::ElideRight, box.width()));
    }
}

}  // namespace korval

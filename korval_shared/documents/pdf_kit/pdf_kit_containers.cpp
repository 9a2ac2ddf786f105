/*
 * Implements the layout containers that PDF pages are built from. A widget tree goes through up to
 * three passes: layout() hands a maximum width down and brings sizes back up, stretchTo() may then
 * hand out extra height, and paint() draws from the positions the first two stored. Those results
 * live in the widgets, so a second layout() replaces the first, and a widget needs its final
 * layout before it is painted. Parents call the public layout(), which settles direction and width
 * before doLayout() runs. The factory functions at the end create the widgets.
 */
#include "korval_shared/documents/pdf_kit/pdf_kit_internal.h"

#include <QPainterPath>

#include <algorithm>
#include <numeric>

namespace korval::pdf {

using detail::bounded;
using detail::FlexWidget;

// Settles what doLayout() can rely on: a width that is not negative, this widget's own direction
// if it set one and the parent's otherwise, and tight only together with a bounded width. The
// copied context carries an overridden direction down to the children.
QSizeF Widget::layout(const LayoutContext& context, double maxWidth, bool tight)
{
    LayoutContext own = context;
    if (m_own == Dir::Ltr) own.direction = Qt::LeftToRight;
    else if (m_own == Dir::Rtl) own.direction = Qt::RightToLeft;
    m_direction = own.direction;
    maxWidth = std::max(0.0, maxWidth);
    m_size = doLayout(own, maxWidth, tight && bounded(maxWidth));
    return m_size;
}

// Grows the height but does not reduce it; containers override this to pass extra height on to
// their children.
void Widget::stretchTo(double height)
{
    if (height > m_size.height()) m_size.setHeight(height);
}

namespace detail {

// A tight slot reports the full maxWidth even if the child came out narrower; a loose one reports
// the child's own width.
QSizeF FlexWidget::doLayout(const LayoutContext& context, double maxWidth, bool tight)
{
    const QSizeF s = m_child ? m_child->layout(context, maxWidth, tight) : QSizeF();
    return {tight ? maxWidth : s.width(), s.height()};
}

// The child gets the requested height even when the slot is already taller, which lets a FitWidget
// child shrink to it.
void FlexWidget::stretchTo(double height)
{
    Widget::stretchTo(height);
    if (m_child) m_child->stretchTo(height);
}

void FlexWidget::paint(QPainter& painter, QPointF topLeft) const
{
    if (m_child) m_child->paint(painter, topLeft);
}

}  // namespace detail

namespace {

// Drops null children at construction and keeps the order of the rest, so the loops in column and
// row need no null check.
std::vector<W> present(std::vector<W> children)
{
    children.erase(std::remove(children.begin(), children.end(), nullptr), children.end());
    return children;
}

// Finds a flex slot only as a direct child; one wrapped in a box counts as an ordinary child.
const FlexWidget* asFlex(const W& w) { return dynamic_cast<const FlexWidget*>(w.get()); }

// ---- Box -------------------------------------------------------------------------------

class BoxWidget final : public Widget {
public:
    BoxWidget(const BoxOpts& opts, W child) : Widget(opts.dir), m_opts(opts), m_child(std::move(child)) {}

    // Takes the outer height: with vertical margins of 5 and 5, a stretch to 100 makes the frame
    // 90 high, even if the height option is set. The child is placed again because its position
    // depends on the frame height.
    void stretchTo(double height) override
    {
        if (height <= m_size.height()) return;
        m_size.setHeight(height);
        m_boxHeight = height - m_opts.margin.vertical();
        if (m_child && m_opts.valign == VAlign::Fill) m_child->stretchTo(m_boxHeight - insets().vertical());
        placeChild();
    }

    void paint(QPainter& painter, QPointF topLeft) const override
    {
        const QRectF rect(topLeft + QPointF(m_opts.margin.left, m_opts.margin.top), QSizeF(m_boxWidth, m_boxHeight));
        if (m_opts.background) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(*m_opts.background);
            if (m_opts.radius > 0) painter.drawRoundedRect(rect, m_opts.radius, m_opts.radius);
            else painter.drawRect(rect);
        }
        // The clip is the rectangle inside the border, also for a rounded box, and it narrows any
        // outer clip instead of replacing it. Restoring the painter ends it before the border is
        // drawn.
        if (m_child && m_opts.clip) {
            painter.save();
            painter.setClipRect(rect.adjusted(m_opts.border.left.width, m_opts.border.top.width, -m_opts.border.right.width,
                                              -m_opts.border.bottom.width),
                                Qt::IntersectClip);
            m_child->paint(painter, topLeft + m_childAt);
            painter.restore();
        } else if (m_child) {
            m_child->paint(painter, topLeft + m_childAt);
        }
        detail::drawBorder(painter, m_opts.border, rect, m_opts.radius);
    }

protected:
    // The frame takes its width from the width option, capped by a bounded room; else from all the
    // room if the box is tight or expands; else from the child. With maxWidth 200 and margins of
    // 10 and 10 the room is 180, so a width option of 300 gives 180. Borders of 1 and padding of 8
    // on each side then leave the child 162.
    QSizeF doLayout(const LayoutContext& context, double maxWidth, bool tight) override
    {
        const Insets in = insets();
        const double room = std::max(0.0, maxWidth - m_opts.margin.horizontal());
        std::optional<double> boxWidth;
        if (m_opts.width) boxWidth = bounded(maxWidth) ? std::min(*m_opts.width, room) : *m_opts.width;
        else if ((tight || m_opts.expand) && bounded(maxWidth)) boxWidth = room;
        const double childMax = boxWidth ? std::max(0.0, *boxWidth - in.horizontal())
                                         : (bounded(maxWidth) ? std::max(0.0, room - in.horizontal()) : kUnbounded);
        const QSizeF childSize = m_child ? m_child->layout(context, childMax, false) : QSizeF(0, 0);
        m_boxWidth = boxWidth ? *boxWidth : childSize.width() + in.horizontal();
        // A height option wins over the content, which can then be taller than the frame; under
        // Fill, a FitWidget child scales down to it. Stretching comes before placeChild(), which
        // reads the child's final size.
        m_boxHeight = m_opts.height ? *m_opts.height : childSize.height() + in.vertical();
        if (m_child && m_opts.valign == VAlign::Fill) m_child->stretchTo(m_boxHeight - in.vertical());
        m_size = QSizeF(m_boxWidth + m_opts.margin.horizontal(), m_boxHeight + m_opts.margin.vertical());
        placeChild();
        return m_size;
    }

private:
    Insets insets() const
    {
        const Insets b = m_opts.border.widths();
        return {b.left + m_opts.padding.left, b.top + m_opts.padding.top, b.right + m_opts.padding.right,
                b.bottom + m_opts.padding.bottom};
    }

    void placeChild()
    {
        if (!m_child) return;
        const Insets in = insets();
        const double innerWidth = m_boxWidth - in.horizontal();
        const double innerHeight = m_boxHeight - in.vertical();
        m_childAt = QPointF(m_opts.margin.left + in.left
                                + detail::alignedX(m_opts.align, m_direction, innerWidth, m_child->size().width()),
                            m_opts.margin.top + in.top + detail::alignedY(m_opts.valign, innerHeight, m_child->size().height()));
    }

    BoxOpts m_opts;
    W m_child;
    double m_boxWidth = 0;
    double m_boxHeight = 0;
    QPointF m_childAt;
};

// ---- Column ----------------------------------------------------------------------------

class ColumnWidget final : public Widget {
public:
    ColumnWidget(const ColumnOpts& opts, std::vector<W> children)
        : Widget(opts.dir), m_opts(opts), m_children(present(std::move(children)))
    {
    }

    // Shares added height among the flex children by weight: 60 extra with shares 1 and 2 gives 20
    // and 40. Without a positive share the extra space stays below the last child. place() follows
    // because children after a grown one move down.
    void stretchTo(double height) override
    {
        const double extra = height - m_size.height();
        if (extra <= 0) return;
        double shares = 0;
        for (const W& c : m_children)
            if (const auto* f = asFlex(c)) shares += f->share();
        if (shares > 0) {
            for (const W& c : m_children)
                if (const auto* f = asFlex(c)) c->stretchTo(c->size().height() + extra * f->share() / shares);
        }
        m_size.setHeight(height);
        place();
    }

    void paint(QPainter& painter, QPointF topLeft) const override
    {
        for (std::size_t i = 0; i < m_children.size(); ++i) m_children[i]->paint(painter, topLeft + m_at[i]);
    }

protected:
    // A column that fills a bounded width needs one pass. Otherwise the first pass finds the
    // widest child, and Stretch needs a second one at that width, which is not known earlier.
    QSizeF doLayout(const LayoutContext& context, double maxWidth, bool tight) override
    {
        const bool stretch = m_opts.cross == CrossAxis::Stretch;
        double width = 0;
        if (bounded(maxWidth) && (tight || !m_opts.shrink)) {
            width = maxWidth;
            for (const W& c : m_children) c->layout(context, width, stretch);
        } else {
            for (const W& c : m_children) width = std::max(width, c->layout(context, maxWidth, false).width());
            if (stretch)
                for (const W& c : m_children) c->layout(context, width, true);
        }
        double height = 0;
        for (const W& c : m_children) height += c->size().height();
        // Three children with spacing 4 add 8. The empty check matters because the unsigned size()
        // - 1 would wrap round to a huge number.
        if (!m_children.empty()) height += m_opts.spacing * static_cast<double>(m_children.size() - 1);
        // Set here because place() reads m_size, and layout() assigns it only after doLayout()
        // returns.
        m_size = QSizeF(width, height);
        place();
        return m_size;
    }

private:
    // Stretch aligns like Start, as its children were already laid out to the column's width.
    void place()
    {
        m_at.assign(m_children.size(), QPointF());
        double y = 0;
        for (std::size_t i = 0; i < m_children.size(); ++i) {
            const QSizeF s = m_children[i]->size();
            Align align = Align::Start;
            if (m_opts.cross == CrossAxis::Center) align = Align::Center;
            else if (m_opts.cross == CrossAxis::End) align = Align::End;
            m_at[i] = QPointF(detail::alignedX(align, m_direction, m_size.width(), s.width()), y);
            y += s.height() + m_opts.spacing;
        }
    }

    ColumnOpts m_opts;
    std::vector<W> m_children;
    std::vector<QPointF> m_at;
};

// ---- Row -------------------------------------------------------------------------------

class RowWidget final : public Widget {
public:
    RowWidget(const RowOpts& opts, std::vector<W> children)
        : Widget(opts.dir), m_opts(opts), m_children(present(std::move(children)))
    {
    }

    // Only the cross axis changes, so the x positions in m_x from the last doLayout() are reused.
    void stretchTo(double height) override
    {
        if (height <= m_size.height()) return;
        m_size.setHeight(height);
        if (m_opts.cross == CrossAxis::Stretch)
            for (const W& c : m_children) c->stretchTo(height);
        placeCross();
    }

    void paint(QPainter& painter, QPointF topLeft) const override
    {
        for (std::size_t i = 0; i < m_children.size(); ++i) m_children[i]->paint(painter, topLeft + m_at[i]);
    }

protected:
    // The order is natural widths, final widths of the fixed children, flex slots from what is
    // left, then heights and positions, since later steps need the widths found earlier.
    QSizeF doLayout(const LayoutContext& context, double maxWidth, bool tight) override
    {
        const std::size_t n = m_children.size();
        const double spacing = n > 1 ? m_opts.spacing * static_cast<double>(n - 1) : 0.0;
        const bool isBounded = bounded(maxWidth);
        // Children outside flex slots keep their natural widths; when those do not fit
        // together, each gets a part of the room in proportion to its natural width.
        std::vector<double> natural(n, 0.0);
        double fixed = 0;
        double shares = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (const auto* f = asFlex(m_children[i])) shares += f->share();
            else fixed += natural[i] = m_children[i]->layout(context, kUnbounded, false).width();
        }
        const double room = std::max(0.0, maxWidth - spacing);
        // For maxWidth 200, spacing 10 and three children, one of them a flex slot, the room is
        // 180. Natural widths of 120 and 150 sum to 270, so the scale is 2/3 and the limits are 80
        // and 100. The scale does not exceed 1.
        const double scale = isBounded && fixed > room && fixed > 0 ? room / fixed : 1.0;
        if (isBounded) {
            // Summed again because a child may come out narrower than its limit, and the flex
            // slots then get that width.
            fixed = 0;
            for (std::size_t i = 0; i < n; ++i)
                if (!asFlex(m_children[i])) fixed += m_children[i]->layout(context, natural[i] * scale, false).width();
        }
        const double left = isBounded ? std::max(0.0, maxWidth - fixed - spacing) : kUnbounded;
        for (const W& c : m_children) {
            if (const auto* f = asFlex(c)) {
                // With 90 left, shares 1 and 2 give slots of 30 and 60. Without a bound or a
                // positive share to divide by, the slot is unbounded and layout() ignores tight.
                const double slot = isBounded && shares > 0 ? left * f->share() / shares : kUnbounded;
                c->layout(context, slot, f->isTight());
            }
        }
        double used = spacing;
        double height = 0;
        for (const W& c : m_children) {
            used += c->size().width();
            height = std::max(height, c->size().height());
        }
        const double width = isBounded && (tight || !m_opts.shrink) ? maxWidth : used;
        m_size = QSizeF(width, height);
        if (m_opts.cross == CrossAxis::Stretch)
            for (const W& c : m_children) c->stretchTo(height);

        // Main axis, measured from the start edge.
        const double free = std::max(0.0, width - used);
        double offset = 0;
        double between = m_opts.spacing;
        // With three children and 30 free, SpaceBetween widens both gaps by 15; SpaceAround widens
        // them by 10 and leaves 5 at the ends; SpaceEvenly uses 7.5 in all four places. The
        // spacing option is kept in addition.
        switch (m_opts.main) {
        case MainAxis::Start: break;
        case MainAxis::Center: offset = free / 2; break;
        case MainAxis::End: offset = free; break;
        case MainAxis::SpaceBetween:
            // A single child has no gap to widen and would cause a division by zero, so it stays
            // at the start edge.
            if (n > 1) between += free / static_cast<double>(n - 1);
            else offset = 0;
            break;
        case MainAxis::SpaceAround:
            if (n > 0) {
                between += free / static_cast<double>(n);
                offset = free / static_cast<double>(n) / 2;
            }
            break;
        case MainAxis::SpaceEvenly:
            between += free / static_cast<double>(n + 1);
            offset = free / static_cast<double>(n + 1);
            break;
        }
        m_x.assign(n, 0);
        const bool rtl = m_direction == Qt::RightToLeft;
        for (std::size_t i = 0; i < n; ++i) {
            const double w = m_children[i]->size().width();
            // Right to left mirrors the offset: in a row 200 wide, a child 50 wide at offset 0
            // lands at x 150.
            m_x[i] = rtl ? width - offset - w : offset;
            offset += w + between;
        }
        placeCross();
        return m_size;
    }

private:
    // Needs m_x filled by doLayout(). The clamp keeps a child taller than the row from starting
    // above it.
    void placeCross()
    {
        m_at.assign(m_children.size(), QPointF());
        for (std::size_t i = 0; i < m_children.size(); ++i) {
            const double h = m_children[i]->size().height();
            double y = 0;
            if (m_opts.cross == CrossAxis::Center) y = (m_size.height() - h) / 2;
            else if (m_opts.cross == CrossAxis::End) y = m_size.height() - h;
            m_at[i] = QPointF(m_x[i], std::max(0.0, y));
        }
    }

    RowOpts m_opts;
    std::vector<W> m_children;
    std::vector<double> m_x;
    std::vector<QPointF> m_at;
};

// ---- Fit -------------------------------------------------------------------------------

class FitWidget final : public Widget {
public:
    explicit FitWidget(W child) : m_child(std::move(child)) {}

    // Unlike the base version, this accepts a height below the natural one and turns it into a
    // scale: 300 for a child 400 high gives 0.75. A larger height stretches the child and leaves
    // the scale at 1.
    void stretchTo(double height) override
    {
        const double natural = m_child->size().height();
        if (height >= natural) {
            m_child->stretchTo(height);
            m_scale = 1;
        } else {
            m_scale = natural > 0 ? std::max(0.0, height) / natural : 1;
        }
        m_size.setHeight(height);
    }

    void paint(QPainter& painter, QPointF topLeft) const override
    {
        if (m_scale >= 1) {
            m_child->paint(painter, topLeft);
            return;
        }
        painter.save();
        // Scaled content is narrower too, so it is centred: at 0.75 and width 200 it is 150 wide
        // and starts 25 in. Translating before scaling keeps that offset itself unscaled.
        painter.translate(topLeft + QPointF(m_size.width() * (1 - m_scale) / 2, 0));
        painter.scale(m_scale, m_scale);
        m_child->paint(painter, QPointF(0, 0));
        painter.restore();
    }

protected:
    QSizeF doLayout(const LayoutContext& context, double maxWidth, bool tight) override
    {
        m_scale = 1;
        return m_child->layout(context, maxWidth, tight);
    }

private:
    W m_child;
    double m_scale = 1;
};

// ---- Space -----------------------------------------------------------------------------

class SpaceWidget final : public Widget {
public:
    SpaceWidget(double width, double height) : m_width(width), m_height(height) {}
    void paint(QPainter&, QPointF) const override {}

protected:
    QSizeF doLayout(const LayoutContext&, double maxWidth, bool tight) override
    {
        // A loose spacer gives way when there is less room than it asks for; a tight one fills its
        // slot.
        return {tight ? maxWidth : std::min(m_width, maxWidth), m_height};
    }

private:
    double m_width;
    double m_height;
};

// ---- Table -----------------------------------------------------------------------------

class TableWidget final : public Widget {
public:
    TableWidget(const TableOpts& opts, std::vector<TableRow> rows) : m_opts(opts), m_rows(std::move(rows))
    {
        // The longest row or the list of proportions sets the count, whichever is larger, so
        // shorter rows leave their last columns empty.
        for (const TableRow& r : m_rows) m_columnCount = std::max(m_columnCount, r.cells.size());
        m_columnCount = std::max(m_columnCount, m_opts.columns.size());
    }

    void paint(QPainter& painter, QPointF topLeft) const override
    {
        double y = 0;
        for (std::size_t r = 0; r < m_rows.size(); ++r) {
            const TableRow& row = m_rows[r];
            const double h = m_rowHeights[r];
            if (row.background) painter.fillRect(QRectF(topLeft + QPointF(0, y), QSizeF(m_size.width(), h)), *row.background);
            double x = 0;
            for (std::size_t c = 0; c < cellCount(row); ++c) {
                if (row.cells[c]) row.cells[c]->paint(painter, topLeft + QPointF(x, y + m_cellY[r][c]));
                x += m_columnWidths[c];
            }
            // Both neighbours would draw the line between them, so a joined row also has to
            // suppress the bottom line of the row above.
            const bool openBelow = r + 1 < m_rows.size() && m_rows[r + 1].joined;
            drawGrid(painter, row.border.value_or(m_opts.border), topLeft, y, h, r == 0, r + 1 == m_rows.size(), row,
                     openBelow);
            y += h;
        }
    }

protected:
    // Finds the table's width, splits it by proportion, then lays out the cells at their column
    // widths to get the row heights. tight has no effect, because a bounded table fills maxWidth
    // unless its width option is set.
    QSizeF doLayout(const LayoutContext& context, double maxWidth, bool tight) override
    {
        const std::size_t n = m_columnCount;
        std::vector<double> proportions(n, 1.0);
        std::vector<double> natural(n, 0.0);
        // Natural widths take an extra layout of the cells, so they are measured only when columns
        // follow content or nothing else gives a width. Spanning rows are left out, as their cell
        // belongs to no single column.
        const bool needNatural = m_opts.columnsByContent || (!bounded(maxWidth) && !m_opts.width);
        if (needNatural) {
            for (const TableRow& row : m_rows)
                for (std::size_t c = 0; c < row.cells.size() && !row.spans; ++c)
                    if (row.cells[c]) natural[c] = std::max(natural[c], row.cells[c]->layout(context, kUnbounded).width());
        }
        // Columns beyond the given list keep proportion 1: a list of 2 and 1 for three columns in
        // a width of 400 gives 200, 100 and 100. Natural widths of 50 and 150 would become 100 and
        // 300.
        if (m_opts.columnsByContent) proportions = natural;
        else
            for (std::size_t c = 0; c < n && c < m_opts.columns.size(); ++c) proportions[c] = std::max(0.0, m_opts.columns[c]);

        double width = 0;
        if (m_opts.width) width = bounded(maxWidth) ? std::min(*m_opts.width, maxWidth) : *m_opts.width;
        else if (bounded(maxWidth)) width = maxWidth;
        else width = std::accumulate(natural.begin(), natural.end(), 0.0);
        (void)tight;

        double total = std::accumulate(proportions.begin(), proportions.end(), 0.0);
        // Equal columns avoid a division by zero when the proportions are all zero.
        if (total <= 0) {
            proportions.assign(n, 1.0);
            total = static_cast<double>(n);
        }
        m_columnWidths.assign(n, 0.0);
        for (std::size_t c = 0; c < n; ++c) m_columnWidths[c] = width * proportions[c] / total;

        m_rowHeights.assign(m_rows.size(), 0.0);
        m_cellY.assign(m_rows.size(), std::vector<double>(n, 0.0));
        double height = 0;
        for (std::size_t r = 0; r < m_rows.size(); ++r) {
            const TableRow& row = m_rows[r];
            double h = 0;
            for (std::size_t c = 0; c < cellCount(row); ++c)
                if (row.cells[c]) h = std::max(h, row.cells[c]->layout(context, row.spans ? width : m_columnWidths[c], true).height());
            // A second loop, because stretching and alignment need the height of the row's tallest
            // cell.
            for (std::size_t c = 0; c < cellCount(row); ++c) {
                if (!row.cells[c]) continue;
                if (m_opts.valign == VAlign::Fill) row.cells[c]->stretchTo(h);
                m_cellY[r][c] = detail::alignedY(m_opts.valign, h, row.cells[c]->size().height());
            }
            m_rowHeights[r] = h;
            height += h;
        }
        return {width, height};
    }

private:
    // A spanning row has one cell; the others are cut to the table's columns.
    std::size_t cellCount(const TableRow& row) const
    {
        return row.spans ? std::min<std::size_t>(1, row.cells.size()) : std::min(row.cells.size(), m_columnCount);
    }

    void drawGrid(QPainter& painter, const Side& side, QPointF topLeft, double y, double h, bool first, bool last,
                  const TableRow& row, bool openBelow) const
    {
        if (!side.visible()) return;
        const double half = side.width / 2;
        const double width = m_size.width();
        const double top = y + (first ? half : 0);
        const double bottom = y + h - (last ? half : 0);
        if (!row.joined) detail::drawLine(painter, side, topLeft + QPointF(0, top), topLeft + QPointF(width, top));
        if (!openBelow) detail::drawLine(painter, side, topLeft + QPointF(0, bottom), topLeft + QPointF(width, bottom));
        double x = 0;
        // Runs one past the last column to draw the closing edge, so two columns give three lines;
        // a spanning row keeps only the outer two.
        for (std::size_t c = 0; c <= m_columnCount; ++c) {
            const bool outer = c == 0 || c == m_columnCount;
            const double at = c == 0 ? half : (c == m_columnCount ? width - half : x);
            if (outer || !row.spans) detail::drawLine(painter, side, topLeft + QPointF(at, y), topLeft + QPointF(at, y + h));
            if (c < m_columnCount) x += m_columnWidths[c];
        }
    }

    TableOpts m_opts;
    std::vector<TableRow> m_rows;
    std::size_t m_columnCount = 0;
    std::vector<double> m_columnWidths;
    std::vector<double> m_rowHeights;
    std::vector<std::vector<double>> m_cellY;
};

}  // namespace

W box(const BoxOpts& opts, W child) { return std::make_shared<BoxWidget>(opts, std::move(child)); }

W column(const ColumnOpts& opts, std::vector<W> children)
{
    return std::make_shared<ColumnWidget>(opts, std::move(children));
}
W column(std::vector<W> children) { return column(ColumnOpts{}, std::move(children)); }

W row(const RowOpts& opts, std::vector<W> children) { return std::make_shared<RowWidget>(opts, std::move(children)); }
W row(std::vector<W> children) { return row(RowOpts{}, std::move(children)); }

// FitWidget uses its child without a null check, so a missing one is replaced by an empty spacer.
W fitHeight(W child) { return std::make_shared<FitWidget>(child ? std::move(child) : space(0, 0)); }

// The flag is tight: a flex child fills its slot, a flexible one may stay narrower. The share
// divides width in a row, and in a column the height added by stretchTo().
W flex(double share, W child) { return std::make_shared<FlexWidget>(share, true, std::move(child)); }
W flexible(double share, W child) { return std::make_shared<FlexWidget>(share, false, std::move(child)); }

W space(double width, double height) { return std::make_shared<SpaceWidget>(width, height); }

W table(const TableOpts& opts, std::vector<TableRow> rows) { return std::make_shared<TableWidget>(opts, std::move(rows)); }

}  // namespace korval::pdf

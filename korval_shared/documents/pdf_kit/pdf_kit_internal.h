/*
 * Places and strokes things for the kit's widgets. The alignment helpers turn a free space into an
 * offset, while penFor() turns a Side into a pen that drawLine() and drawBorder() both use. The
 * drawing helpers set pen and brush and leave them set, so a caller that needs its own back must
 * restore them. FlexWidget is declared here so that its share and tightness can be read from
 * outside.
 */
#pragma once
// Helpers shared by the kit's own sources.
#include "korval_shared/documents/pdf_kit/pdf_kit.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

namespace korval::pdf::detail {

// Half the limit is the threshold, so an unbounded width that has lost some room along the way
// still counts as unbounded.
inline bool bounded(double width) { return width < kUnbounded / 2; }

// Left offset of something `inner` wide placed in `outer` by an alignment.
inline double alignedX(Align align, Qt::LayoutDirection dir, double outer, double inner)
{
    // Content wider than its space gets offset 0, never a negative one. With 40 in 100, Center
    // gives 30 and End gives 60, or 0 when the direction is right to left.
    const double free = std::max(0.0, outer - inner);
    const bool rtl = dir == Qt::RightToLeft;
    switch (align) {
    case Align::Left: return 0;
    case Align::Right: return free;
    case Align::Center: return free / 2;
    case Align::Start: return rtl ? free : 0;
    case Align::End: return rtl ? 0 : free;
    }
    return 0;
}

inline double alignedY(VAlign align, double outer, double inner)
{
    const double free = std::max(0.0, outer - inner);
    switch (align) {
    case VAlign::Top:
    // Fill has no free space to share out, so it starts at the top.
    case VAlign::Fill: return 0;
    case VAlign::Center: return free / 2;
    case VAlign::Bottom: return free;
    }
    return 0;
}

inline QPen penFor(const Side& side)
{
    QPen pen(side.color, side.width);
    // Flat caps end a line exactly at its end points. Square ones would add half a width at both
    // ends of each dash and close the one-unit gaps of the dotted pattern.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    // Dash patterns are in units of the pen width.
    if (side.style == LineStyle::Dotted) pen.setDashPattern({1.0, 1.0});
    else if (side.style == LineStyle::Dashed) pen.setDashPattern({4.0, 2.0});
    return pen;
}

inline void drawLine(QPainter& painter, const Side& side, QPointF from, QPointF to)
{
    if (!side.visible()) return;
    painter.setPen(penFor(side));
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(from, to);
}

// A border inside `rect`: each line runs along the middle of its own width.
inline void drawBorder(QPainter& painter, const Border& border, const QRectF& rect, double radius)
{
    if (!border.any()) return;
    // Four equal sides can be drawn as one closed shape with joined corners. Only this case
    // honours the radius: with mixed sides the corners are square.
    const bool uniform = border.left.visible() && border.left.width == border.top.width
                         && border.left.width == border.right.width && border.left.width == border.bottom.width
                         && border.left.style == border.top.style && border.left.style == border.right.style
                         && border.left.style == border.bottom.style && border.left.color == border.top.color
                         && border.left.color == border.right.color && border.left.color == border.bottom.color;
    if (uniform) {
        const double h = border.left.width / 2;
        painter.setPen(penFor(border.left));
        painter.setBrush(Qt::NoBrush);
        // The stroke lies half on either side of its path, so a 2 point border in a 100 x 50 box
        // follows a 98 x 48 path and its outer edge meets the box.
        const QRectF r = rect.adjusted(h, h, -h, -h);
        if (radius > 0) painter.drawRoundedRect(r, radius, radius);
        else painter.drawRect(r);
        return;
    }
    const QRectF& r = rect;
    // Each side runs the full length of the box, so they overlap in the corners, where left and
    // right, drawn last, lie on top.
    drawLine(painter, border.top, {r.left(), r.top() + border.top.width / 2}, {r.right(), r.top() + border.top.width / 2});
    drawLine(painter, border.bottom, {r.left(), r.bottom() - border.bottom.width / 2},
             {r.right(), r.bottom() - border.bottom.width / 2});
    drawLine(painter, border.left, {r.left() + border.left.width / 2, r.top()},
             {r.left() + border.left.width / 2, r.bottom()});
    drawLine(painter, border.right, {r.right() - border.right.width / 2, r.top()},
             {r.right() - border.right.width / 2, r.bottom()});
}

// The flex wrapper, known to rows and columns.
class FlexWidget final : public Widget {
public:
    FlexWidget(double share, bool tight, W child) : m_share(share), m_tight(tight), m_child(std::move(child)) {}
    double share() const { return m_share; }
    bool isTight() const { return m_tight; }
    void stretchTo(double height) override;
    void paint(QPainter& painter, QPointF topLeft) const override;

protected:
    QSizeF doLayout(const LayoutContext& context, double maxWidth, bool tight) override;

private:
    double m_share;
    bool m_tight;
    W m_child;
};

}  // namespace korval::pdf::detail

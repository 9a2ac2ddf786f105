/*
 * Paints the cells of a list table and works out where their action icons stand. paint() takes the
 * column and the cell from the view's model, fills the background the view picks for the row,
 * narrows the cell to its content rectangle and draws there by the column's kind. Hover, focus and
 * row height are read from the view, so nothing is remembered here between two cells. The view's
 * hit testing uses actionRects() too, so a change there moves the drawn icons and the click
 * targets together.
 */
#include "korval_pos/widgets/list/list_table_delegate.h"

#include "korval_pos/l10n/kit_texts.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/item_picture.h"
#include "korval_pos/widgets/list/list_table_model.h"
#include "korval_pos/widgets/list/list_table_view.h"
#include "korval_pos/widgets/theme.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

namespace korval {

namespace {

const QColor kDetailColour{0x75, 0x75, 0x75};
const QColor kActionBackground{0xF3, 0xE5, 0xF5};
const QColor kActionHover{0xE1, 0xBE, 0xE7};

// The left edge of a block `width` wide in `box`, by the horizontal part of an absolute
// alignment.
int placeX(const QRect& box, int width, Qt::Alignment align)
{
    // QRect::right() is the last pixel inside, hence the + 1: a box from 100 that is 80 wide ends
    // at 179, and a block of 30 starts at 150. Centred, it starts at 125.
    if (align & Qt::AlignRight) return box.right() + 1 - width;
    if (align & Qt::AlignHCenter) return box.left() + (box.width() - width) / 2;
    return box.left();
}

QFont sized(QFont font, int pixels, QFont::Weight weight)
{
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

// The cell's text as drawn in a line running `direction`: a signed amount keeps its sign
// before its digits in right-to-left rows too, whether or not the screen isolated it.
QString withIcon(const ListCell& cell, Qt::LayoutDirection direction)
{
    const QString text = signedNumbersIsolated(cell.text, direction);
    return cell.icon.isEmpty() ? text : cell.icon + QStringLiteral(" ") + text;
}

// One line, or the line and the grey detail below it, centred as a block in `box`.
// `drawFirst` draws the first line into the rectangle it is given.
void paintLines(QPainter* p, const QRect& box, const QFont& font, const QString& detail,
                const std::function<void(const QRect&)>& drawFirst, Qt::Alignment align)
{
    const int first = QFontMetrics(font).height();
    if (detail.isEmpty()) {
        drawFirst(QRect(box.left(), box.top() + (box.height() - first) / 2, box.width(), first));
        return;
    }
    // QFontInfo gives a size in pixels even for a font set in points, where QFont::pixelSize() is
    // -1. The detail is 2 pixels smaller but not below 10: 14 gives 12, 11 gives 10.
    const QFont small = sized(font, std::max(10, QFontInfo(font).pixelSize() - 2), QFont::Normal);
    const QFontMetrics fm(small);
    const int second = fm.height();
    // The two lines are centred together with a gap of 2 pixels: in a box 48 high, lines of 17 and
    // 15 start 7 and 26 pixels down.
    const int top = box.top() + (box.height() - first - 2 - second) / 2;
    drawFirst(QRect(box.left(), top, box.width(), first));
    p->setFont(small);
    p->setPen(kDetailColour);
    p->drawText(QRect(box.left(), top + first + 2, box.width(), second), int(align | Qt::AlignVCenter),
                fm.elidedText(detail, Qt::ElideRight, box.width()));
}

}  // namespace

// The view is also the parent, so it deletes the delegate and outlives its use of m_view.
ListTableDelegate::ListTableDelegate(ListTableView* view) : QStyledItemDelegate(view), m_view(view) {}

QSize ListTableDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // No width is asked for, because the view shares its own width out among the columns.
    return QSize(0, m_view->rowHeight());
}

// The icons form one block, aligned as mirrored for the direction, and rects[i] belongs to action
// i. Three icons take 3 * 36 + 2 * 4 = 116 pixels: in content from 100 and 200 wide, with leading
// alignment, they start at 100, 140 and 180. Right to left the block starts at 184 and the slots
// count down, so action 0 stands at 264 and action 2 at 184.
std::vector<QRect> ListTableDelegate::actionRects(const QRect& content, int count, Qt::Alignment align,
                                                  Qt::LayoutDirection direction)
{
    std::vector<QRect> rects;
    if (count <= 0) return rects;
    const int width = count * kActionSize + (count - 1) * kActionGap;
    const int left = placeX(content, width, QStyle::visualAlignment(direction, align));
    const int top = content.top() + (content.height() - kActionSize) / 2;
    for (int i = 0; i < count; ++i) {
        const int slot = direction == Qt::RightToLeft ? count - 1 - i : i;
        rects.emplace_back(left + slot * (kActionSize + kActionGap), top, kActionSize, kActionSize);
    }
    return rects;
}

void ListTableDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ListTableModel* model = m_view->listModel();
    if (!model || !index.isValid()) return;
    const ListColumn& column = model->columns()[static_cast<std::size_t>(index.column())];
    // Builds the row if this is its first use. The reference points into the model's cache, so
    // nothing below may change the model.
    const ListCell& cell = model->cell(index.row(), index.column());
    p->save();
    p->fillRect(option.rect, m_view->rowBackground(index.row()));
    p->setRenderHint(QPainter::Antialiasing);
    const QRect box = m_view->contentRect(option.rect, index.column());
    // visualAlignment turns leading into left or right and sets AlignAbsolute, which the mask
    // keeps. Without that flag drawText could mirror the side a second time in a right-to-left
    // painter.
    const Qt::Alignment align = QStyle::visualAlignment(option.direction, column.cellAlignment()) & Qt::AlignHorizontal_Mask;
    const QColor text = cell.color.isValid() ? cell.color : option.palette.color(QPalette::Text);

    switch (column.kind) {
    case CellKind::Text: {
        paintLines(p, box, option.font, signedNumbersIsolated(cell.detail, option.direction), [&](const QRect& line) {
            p->setFont(option.font);
            p->setPen(text);
            p->drawText(line, int(align | Qt::AlignVCenter),
                        QFontMetrics(option.font).elidedText(withIcon(cell, option.direction), Qt::ElideRight, line.width()));
        }, align);
        break;
    }
    case CellKind::Pill: {
        const QFont font = sized(option.font, 12, QFont::DemiBold);
        const QFontMetrics fm(font);
        const QColor colour = cell.color.isValid() ? cell.color : theme::kPrimary;
        // 10 pixels of padding on each side and 2 to spare: a text 50 wide gives a pill of 72 with
        // 52 for the text. In a box of 60 the pill stops at 60 and the text is cut to 40.
        const int width = std::min(box.width(), fm.horizontalAdvance(withIcon(cell, option.direction)) + 22);
        const int height = fm.height() + 6;
        const QRectF pill(placeX(box, width, align), box.top() + (box.height() - height) / 2, width, height);
        QColor fill = colour;
        fill.setAlphaF(0.12f);
        QColor border = colour;
        border.setAlphaF(0.35f);
        p->setPen(QPen(border, 1));
        p->setBrush(fill);
        p->drawRoundedRect(pill.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        p->setFont(font);
        p->setPen(colour);
        p->drawText(pill.adjusted(10, 0, -10, 0), Qt::AlignCenter,
                    fm.elidedText(withIcon(cell, option.direction), Qt::ElideRight, int(pill.width()) - 20));
        break;
    }
    case CellKind::Currency: {
        paintLines(p, box, option.font, signedNumbersIsolated(cell.detail, option.direction), [&](const QRect& line) {
            const QFont signFont = sized(option.font, QFontInfo(option.font).pixelSize(), QFont::Bold);
            const QString sign = KitTexts::of().currencySign();
            const int signWidth = QFontMetrics(signFont).horizontalAdvance(sign);
            const QFontMetrics fm(option.font);
            // The sign and its gap of 4 are set aside first, so a long amount is cut and the sign
            // stays: a line of 100 with a sign of 8 leaves 88.
            const QString amount =
                fm.elidedText(withIcon(cell, option.direction), Qt::ElideRight, std::max(0, line.width() - signWidth - 4));
            const int amountWidth = fm.horizontalAdvance(amount);
            // Amount and sign are aligned as one block. With widths of 40 and 8 it takes 52;
            // right-aligned in a line from 0 to 99 it starts at 48, the amount at 48 and the sign
            // at 92. Right to left, the same block has the sign at 48 and the amount at 60.
            const int left = placeX(line, amountWidth + 4 + signWidth, align);
            // The sign follows the amount in reading order.
            const bool rtl = option.direction == Qt::RightToLeft;
            const QRect amountRect(rtl ? left + signWidth + 4 : left, line.top(), amountWidth, line.height());
            const QRect signRect(rtl ? left : left + amountWidth + 4, line.top(), signWidth, line.height());
            p->setFont(option.font);
            p->setPen(text);
            p->drawText(amountRect, Qt::AlignCenter, amount);
            p->setFont(signFont);
            p->setPen(theme::kPrimary);
            p->drawText(signRect, Qt::AlignCenter, sign);
        }, align);
        break;
    }
    case CellKind::Avatar: {
        const QFontMetrics fm(option.font);
        // The tile keeps its full size and the name gets the rest: a box of 120 leaves 84.
        const int nameRoom = std::max(0, box.width() - kAvatarSize - 8);
        const QString name =
            fm.elidedText(signedNumbersIsolated(cell.text, option.direction), Qt::ElideRight, nameRoom);
        const int width = kAvatarSize + 8 + fm.horizontalAdvance(name);
        const int left = placeX(box, std::min(width, box.width()), align);
        const bool rtl = option.direction == Qt::RightToLeft;
        const int top = box.top() + (box.height() - kAvatarSize) / 2;
        const QRect tile(rtl ? left + std::min(width, box.width()) - kAvatarSize : left, top, kAvatarSize, kAvatarSize);
        p->setPen(Qt::NoPen);
        p->setBrush(cell.color.isValid() ? cell.color : theme::kPrimary);
        p->drawRoundedRect(tile, 6, 6);
        p->setFont(option.font);
        p->setPen(Qt::white);
        p->drawText(tile, Qt::AlignCenter, cell.icon);
        // As wide as the room, not the name, so the alignment below must push the text towards the
        // tile. right() is still inside the tile, so + 9 leaves 8 clear pixels.
        const QRect nameRect(rtl ? tile.left() - 8 - nameRoom : tile.right() + 9, box.top(), nameRoom, box.height());
        p->setPen(option.palette.color(QPalette::Text));
        p->drawText(nameRect, int((rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter | Qt::AlignAbsolute), name);
        break;
    }
    case CellKind::Picture: {
        // A low row or a narrow column shrinks the square: 40 in a wide box 48 high, 30 in a box
        // 30 wide.
        const int side = std::min({kPictureSize, box.width(), box.height()});
        const QRect tile(placeX(box, side, align), box.top() + (box.height() - side) / 2, side, side);
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(tile), 8, 8);
        p->save();
        // Set before the grey fill, so that the fill and the picture are both rounded.
        p->setClipPath(rounded);
        p->fillRect(tile, QColor(0xEE, 0xEE, 0xEE));
        drawPicture(*p, tile, cell.picture, true, cell.icon, cell.color.isValid() ? cell.color : QColor(0x9E, 0x9E, 0x9E));
        p->restore();
        break;
    }
    case CellKind::Actions: {
        // Placeholders are counted here and skipped in the loop, so the icons after them keep
        // their slots.
        const std::vector<QRect> rects = actionRects(box, static_cast<int>(cell.actions.size()), column.cellAlignment(),
                                                     option.direction);
        const QFont font = sized(option.font, 16, QFont::Normal);
        const bool current = m_view->hasFocus() && m_view->currentIndex().row() == index.row();
        for (std::size_t i = 0; i < rects.size(); ++i) {
            const ListActionIcon& a = cell.actions[i];
            if (a.isPlaceholder()) continue;
            const bool hovered = m_view->hoveredAction() == std::pair<int, int>{index.row(), static_cast<int>(i)};
            p->setOpacity(a.enabled ? 1.0 : 0.4);
            p->setPen(Qt::NoPen);
            // On the highlighted row, whose colour they share, the icons stand on white.
            const QColor rest = m_view->hoveredRow() == index.row() ? QColor(Qt::white) : kActionBackground;
            p->setBrush(hovered && a.enabled ? kActionHover : rest);
            p->drawRoundedRect(rects[i], 8, 8);
            p->setFont(font);
            p->setPen(a.color.isValid() ? a.color : theme::kPrimary);
            p->drawText(rects[i], Qt::AlignCenter, a.icon);
            // Back to full opacity, so that the focus ring is not dimmed on a disabled icon.
            p->setOpacity(1.0);
            if (current && m_view->focusedAction() == static_cast<int>(i)) {
                p->setPen(QPen(theme::kFocusBorder, 2));
                p->setBrush(Qt::NoBrush);
                p->drawRoundedRect(QRectF(rects[i]).adjusted(1, 1, -1, -1), 8, 8);
            }
        }
        break;
    }
    }
    p->restore();
}

}  // namespace korval

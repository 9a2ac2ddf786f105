/*
 * Paints one row of the chart of accounts and gives the rectangles of its buttons. paint() lays
 * the row out as if it read left to right: x moves inwards from the start past the rail, chevron
 * and icon, end moves inwards from the far side past the buttons and chips, and the name takes
 * what remains. Each rectangle is mirrored by placed() just before drawing, so the running
 * positions must come from the logical rectangles, never from the placed ones. Row contents come
 * from the view's model, hover and write state from the view.
 */
#include "korval_pos/screens/finance/chart_row_delegate.h"

#include "korval_pos/l10n/chart_texts.h"
#include "korval_pos/l10n/kit_texts.h"
#include "korval_pos/screens/finance/chart_tree_model.h"
#include "korval_pos/screens/finance/chart_tree_view.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/utils/extensions.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include <algorithm>

namespace korval {

namespace {
const QColor kChartTeal{0x00, 0x89, 0x7B};
const QColor kChartTealDark{0x00, 0x5F, 0x56};
const QColor kChartTealLight{0xE0, 0xF2, 0xF1};
const QColor kChartRed{0xE5, 0x39, 0x35};
const QColor kChartRedLight{0xFF, 0xEB, 0xEE};
const QColor kChartGreenText{0x2E, 0x7D, 0x32};
const QColor kChartGreenLight{0xE8, 0xF5, 0xE9};
const QColor kChartHover{0xF5, 0xF5, 0xF5};
const QColor kChartGuide{0xD6, 0xDB, 0xDF};
const QColor kChartGrey{0x75, 0x75, 0x75};

// A logical rectangle (as laid out left to right) placed for the row's direction.
QRect placed(const QRect& row, const QRect& logical, Qt::LayoutDirection direction)
{
    // Right to left, a rectangle is mirrored inside the row: in a row from 0 that is 400 wide, x
    // 10 with width 20 becomes x 370. Left to right it is returned unchanged.
    return QStyle::visualRect(direction, row, logical);
}

// Sizes a chip to its text and hangs it from its far edge; endX is the first pixel after the chip.
// A text 40 wide in a font 14 high gives 60 by 22, so with endX 500 the chip starts at 440.
QRect chipRect(const QFontMetrics& fm, const QString& text, int endX, int centreY)
{
    const int w = fm.horizontalAdvance(text) + 20;
    const int h = fm.height() + 8;
    return QRect(endX - w, centreY - h / 2, w, h);
}

void drawChip(QPainter* p, const QRect& r, const QString& text, const QColor& fg, const QColor& bg,
              Qt::LayoutDirection direction)
{
    p->setPen(Qt::NoPen);
    p->setBrush(bg);
    // A radius of half the height makes both ends fully round.
    p->drawRoundedRect(r, r.height() / 2.0, r.height() / 2.0);
    p->setPen(fg);
    // The chip reads in the row's direction, whichever script its text starts with.
    const QChar mark = direction == Qt::RightToLeft ? QChar(0x200F) : QChar(0x200E);
    p->drawText(r, Qt::AlignCenter, mark + signedNumbersIsolated(text, direction));
}
}  // namespace

// The view is also the QObject parent, so it deletes the delegate.
ChartRowDelegate::ChartRowDelegate(ChartTreeView* view) : QStyledItemDelegate(view), m_view(view) {}

QSize ChartRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The height is the same for every row, and paint() and buttonRect() place their contents by
    // that constant.
    return QSize(option.rect.width(), kRowHeight);
}

// Second sits at the row's end and Edit 6 pixels before it; right to left, the pair is mirrored to
// the left edge. paint() takes its button rectangles from here, so drawing and any other use of
// them agree.
QRect ChartRowDelegate::buttonRect(const QRect& row, Button button, Qt::LayoutDirection direction)
{
    const int top = row.top() + (kRowHeight - kButtonSize) / 2;
    // QRect::right() is the last pixel inside the rectangle, hence the + 1 to reach the true edge.
    const int secondX = row.right() + 1 - kEdgeMargin - kButtonSize;
    const int x = button == Button::Second ? secondX : secondX - 6 - kButtonSize;
    return placed(row, QRect(x, top, kButtonSize, kButtonSize), direction);
}

QString ChartRowDelegate::typeLabel(const QString& subType)
{
    const ChartTexts& s = ChartTexts::of();
    if (subType == QLatin1String("profits_and_losses")) return s.typeProfitsAndLosses();
    if (subType == QLatin1String("trading")) return s.typeTrading();
    // Any other sub-type, an empty one included, is labelled as budget. The comparisons above are
    // case-sensitive, unlike those in iconFor().
    return s.typeBudget();
}

// A general account gets its own icon whatever its type. The type is lowered first, so "Asset" and
// "asset" match alike, and an unknown type gets the round mark.
QString ChartRowDelegate::iconFor(const Account& account)
{
    if (account.isGeneral) return QStringLiteral("⌂");
    const QString type = account.type.toLower();
    if (type == QLatin1String("asset")) return QStringLiteral("↗");
    if (type == QLatin1String("liability")) return QStringLiteral("↘");
    if (type == QLatin1String("equity")) return QStringLiteral("▣");
    if (type == QLatin1String("revenue")) return QStringLiteral("$");
    if (type == QLatin1String("expense")) return QStringLiteral("⊘");
    return QStringLiteral("◉");
}

void ChartRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ChartTreeModel* model = m_view->chartModel();
    const ChartTreeModel::Row& row = model->rowAt(index.row());
    const Account& account = model->accountAt(index.row());
    const ChartTexts& s = ChartTexts::of();
    const Qt::LayoutDirection dir = m_view->layoutDirection();
    const QRect r = option.rect;
    const int midY = r.top() + kRowHeight / 2;

    // Pen, brush, font and render hint are changed throughout, so the painter's state is saved
    // here and restored at the end for whatever is painted next.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->fillRect(r, m_view->hoverRow() == index.row() ? kChartHover : QColor(Qt::white));
    p->setPen(QPen(QColor(0xEE, 0xEE, 0xEE), 1));
    p->drawLine(r.left(), r.bottom(), r.right(), r.bottom());

    // Indent rail: one slot per level, each with its guide; the innermost with the connector.
    int x = r.left() + kEdgeMargin;
    if (row.depth == 0) {
        // A root has no guides but still takes a fixed rail, so its contents do not begin right at
        // the margin.
        x += kRootRail;
    } else {
        p->setPen(QPen(kChartGuide, 1));
        for (int level = 0; level < row.depth; ++level) {
            // At depth 2, guides stand at x and at x + kIndentStep, and the second also gets the
            // connector; the contents then start two steps in.
            const int slotX = x + level * kIndentStep;
            const QRect guide = placed(r, QRect(slotX, r.top(), 1, kRowHeight), dir);
            p->drawLine(guide.left(), guide.top(), guide.left(), guide.bottom());
            if (level == row.depth - 1) {
                const QRect connector = placed(r, QRect(slotX, midY, kIndentStep - 6, 1), dir);
                p->drawLine(connector.left(), midY, connector.right(), midY);
            }
        }
        x += row.depth * kIndentStep;
    }

    // Chevron: towards the reading end while closed, down while open.
    if (row.hasChildren) {
        const QRect box = placed(r, QRect(x, midY - 7, kExpanderWidth, 14), dir);
        const QPointF c = QRectF(box).center();
        const bool rtl = dir == Qt::RightToLeft;
        QPainterPath chevron;
        if (row.expanded) {
            chevron.moveTo(c + QPointF(-5, -2.5));
            chevron.lineTo(c + QPointF(0, 2.5));
            chevron.lineTo(c + QPointF(5, -2.5));
        } else {
            // The closed chevron is drawn from its centre, not from a logical rectangle, so its
            // direction is turned by this sign.
            const double sx = rtl ? -1 : 1;
            chevron.moveTo(c + QPointF(-2.5 * sx, -5));
            chevron.lineTo(c + QPointF(2.5 * sx, 0));
            chevron.lineTo(c + QPointF(-2.5 * sx, 5));
        }
        p->setPen(QPen(kChartGrey, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p->setBrush(Qt::NoBrush);
        p->drawPath(chevron);
    }
    // Added even when there is no chevron, so the icons of accounts with and without children line
    // up at the same depth.
    x += kExpanderWidth;

    // Icon tile.
    const QRect tile = placed(r, QRect(x, midY - kIconTile / 2, kIconTile, kIconTile), dir);
    p->setPen(Qt::NoPen);
    if (account.isGeneral) {
        QLinearGradient gradient(tile.topLeft(), tile.bottomRight());
        gradient.setColorAt(0, kChartTeal);
        gradient.setColorAt(1, kChartTealDark);
        p->setBrush(gradient);
    } else {
        p->setBrush(kChartTealLight);
    }
    p->drawRoundedRect(tile, 8, 8);
    // Each font starts as a copy of the option's font, so a size or weight set for one part does
    // not carry over to the next.
    QFont iconFont = option.font;
    iconFont.setPixelSize(17);
    p->setFont(iconFont);
    p->setPen(account.isGeneral ? QColor(Qt::white) : kChartTealDark);
    p->drawText(tile, Qt::AlignCenter, iconFor(account));
    x += kIconTile + 10;

    // The end side: buttons, then the balance and type chips before them.
    int end = r.right() + 1 - kEdgeMargin - 2 * kButtonSize - 6 - kGap;
    QFont chipFont = option.font;
    chipFont.setPixelSize(12);
    chipFont.setBold(true);
    p->setFont(chipFont);
    // Measured with the very font set on the painter; with another, the chips would not fit their
    // texts.
    const QFontMetrics chipMetrics(chipFont);
    const QString balanceText =
        DoubleActions::formatCurrency(account.balance) + QStringLiteral(" ") + KitTexts::of().currencySign();
    // end already leaves room for both buttons, even where fewer are drawn, so the balance chips
    // of equally wide rows end at the same place.
    const QRect balanceLogical = chipRect(chipMetrics, balanceText, end, midY);
    // A zero balance counts as not negative and is shown in green.
    const bool negative = account.balance < 0;
    drawChip(p, placed(r, balanceLogical, dir), balanceText, negative ? kChartRed : kChartGreenText,
             negative ? kChartRedLight : kChartGreenLight, dir);
    // The type chip's place depends on the width of the balance, so the balance has to be measured
    // first.
    end = balanceLogical.left() - kGap;
    const QString type = typeLabel(account.subType);
    const QRect typeLogical = chipRect(chipMetrics, type, end, midY);
    drawChip(p, placed(r, typeLogical, dir), type, kChartTealDark, kChartTealLight, dir);
    end = typeLogical.left() - kGap;

    // Name over its number.
    const QRect textLogical(x, r.top() + 6, std::max(0, end - x), kRowHeight - 12);
    // Where indent and chips use up the row, the width is held at 0 instead of turning negative.
    const QRect textRect = placed(r, textLogical, dir);
    QFont nameFont = option.font;
    nameFont.setPixelSize(account.isGeneral ? 16 : 14);
    nameFont.setWeight(account.isGeneral ? QFont::Bold : QFont::DemiBold);
    p->setFont(nameFont);
    p->setPen(QColor(0x21, 0x21, 0x21));
    // The side is already chosen for the direction; AlignAbsolute stops Qt from swapping left and
    // right a second time.
    const Qt::Alignment alignTo = (dir == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
    // The name gets half the height plus 2 and the number line the remainder: of 44 pixels, 24 and
    // 20, with no gap or overlap.
    const QRect nameRect(textRect.left(), textRect.top(), textRect.width(), textRect.height() / 2 + 2);
    // Elided with the metrics of the name's own font, so a long name ends in dots before it
    // reaches the chips.
    p->drawText(nameRect, alignTo | Qt::AlignVCenter,
                QFontMetrics(nameFont).elidedText(isolated(account.name), Qt::ElideRight, nameRect.width()));
    QFont smallFont = option.font;
    smallFont.setPixelSize(12);
    p->setFont(smallFont);
    p->setPen(kChartGrey);
    const QRect numberRect(textRect.left(), nameRect.bottom() + 1, textRect.width(),
                           textRect.bottom() - nameRect.bottom());
    p->drawText(numberRect, alignTo | Qt::AlignVCenter,
                QFontMetrics(smallFont).elidedText(s.accountNoLabel() + QStringLiteral(": ") + isolated(account.accountNo),
                                                   Qt::ElideRight, numberRect.width()));

    // Buttons: at rest light with a coloured icon, filled while the pointer is over one.
    const ChartTreeView::Action second = m_view->actionAt(index.row(), Button::Second);
    // Not writable wins over hover: the button is still drawn, but grey, and does not light up
    // under the pointer. Hover needs both the row and the button to match, as the view keeps one
    // of each.
    const auto drawButton = [&](Button which, const QString& glyph, const QColor& strong, const QColor& light) {
        const QRect b = buttonRect(r, which, dir);
        const bool hovered = m_view->hoverRow() == index.row() && m_view->hoverButton() == which;
        const bool enabled = m_view->isWritable();
        p->setPen(Qt::NoPen);
        p->setBrush(!enabled ? QColor(0xEE, 0xEE, 0xEE) : hovered ? strong : light);
        p->drawRoundedRect(b, 7, 7);
        QFont f = option.font;
        f.setPixelSize(15);
        p->setFont(f);
        p->setPen(!enabled ? QColor(0xBD, 0xBD, 0xBD) : hovered ? QColor(Qt::white) : strong);
        p->drawText(b, Qt::AlignCenter, glyph);
    };
    // The two buttons are decided separately, Edit by the account and the second by actionAt().
    // When actionAt() gives neither Add nor Delete, the second place stays empty and Edit does not
    // move into it.
    if (ChartTreeModel::canEdit(account)) drawButton(Button::Edit, QStringLiteral("✎"), kChartTeal, kChartTealLight);
    if (second == ChartTreeView::Action::Add) drawButton(Button::Second, QStringLiteral("+"), kChartTeal, kChartTealLight);
    else if (second == ChartTreeView::Action::Delete)
        drawButton(Button::Second, QStringLiteral("🗑"), kChartRed, kChartRedLight);
    p->restore();
}

}  // namespace korval

/*
 * Shows the rows of a list table and turns mouse and keyboard input into presses of action icons
 * and taps on rows. Mouse positions go through actionAt(), which yields a row and an action index,
 * and both kinds of input end in press() or tap(). Hovered, pressed and focused places are kept as
 * indices with -1 for none; a model reset clears them, since the rows may then be others.
 * fitColumns() sets the widths and then emits columnsFitted. Callbacks may replace the records, so
 * they run after the view's own handling.
 */
#include "korval_pos/widgets/list/list_table_view.h"

#include "korval_pos/widgets/list/list_table_delegate.h"
#include "korval_pos/widgets/list/list_table_model.h"
#include "korval_pos/widgets/theme.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace korval {

const QColor ListTableView::kEvenColour{0xFA, 0xFA, 0xFA};
const QColor ListTableView::kOddColour{Qt::white};
const QColor ListTableView::kHoverColour{0xF3, 0xE5, 0xF5};

ListTableView::ListTableView(QWidget* parent) : QTableView(parent), m_delegate(new ListTableDelegate(this))
{
    setItemDelegate(m_delegate);
    horizontalHeader()->hide();
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(48);
    setShowGrid(false);
    // Rows are not selected; the current index alone marks where the keyboard stands.
    setSelectionMode(NoSelection);
    setSelectionBehavior(SelectRows);
    setEditTriggers(NoEditTriggers);
    // Tab leaves the table instead of walking through its cells.
    setTabKeyNavigation(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // The card behind shows through below the last row.
    viewport()->setAutoFillBackground(false);
}

void ListTableView::setListModel(ListTableModel* model)
{
    if (m_model) disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    setModel(model);
    if (!model) return;
    const auto reset = [this] {
        m_hoveredRow = -1;
        m_hoveredAction = {-1, -1};
        // A button pressed before the reset and released after it then neither presses nor taps
        // anything.
        m_pressedAction = {-1, -1};
        m_pressedRow = -1;
        m_focusedAction = -1;
        fitColumns();
        // A row rebuilt under the pointer keeps its highlight.
        if (m_pointer) hoverAt(*m_pointer);
    };
    // Connected after setModel(), so that QTableView's own reset handler runs first and hoverAt()
    // finds the new rows.
    connect(model, &QAbstractItemModel::modelReset, this, reset);
    // setColumns() with an equal count sends this signal instead of a reset, and the flex values
    // may have changed.
    connect(model, &QAbstractItemModel::headerDataChanged, this, &ListTableView::fitColumns);
    fitColumns();
}

void ListTableView::setRowHeight(int height) { verticalHeader()->setDefaultSectionSize(height); }
// Hides QTableView::rowHeight(int), so methods here that need the height of one row name the base
// class.
int ListTableView::rowHeight() const { return verticalHeader()->defaultSectionSize(); }
void ListTableView::setOnRowTapped(std::function<void(int)> onTapped) { m_onTapped = std::move(onTapped); }

QColor ListTableView::rowBackground(int row) const
{
    if (row == m_hoveredRow) return kHoverColour;
    return row % 2 == 0 ? kEvenColour : kOddColour;
}

// Shares the width between the edge margins out by flex, then adds the margins to the first and
// last column. It is static and needs no laid-out view, so the header can call it while the body
// is hidden. Negative flex counts as 0; if no column has a positive one, they get equal shares.
std::vector<int> ListTableView::columnWidths(const std::vector<ListColumn>& columns, int width)
{
    std::vector<int> widths(columns.size(), 0);
    if (columns.empty()) return widths;
    const int inner = std::max(0, width - 2 * kEdgeMargin);
    int total = 0;
    for (const ListColumn& c : columns) total += std::max(c.flex, 0);
    // Running ends, so that rounding never loses a pixel.
    int flexSoFar = 0;
    int used = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        flexSoFar += total > 0 ? std::max(columns[i].flex, 0) : 1;
        // Each width is the distance between two rounded-down ends: 100 pixels for flex 1, 1, 1
        // end at 33, 66 and 100, giving 33, 33 and 34. Rounding each share down by itself would
        // give 99.
        const int end = inner * flexSoFar / (total > 0 ? total : static_cast<int>(columns.size()));
        widths[i] = end - used;
        used = end;
    }
    widths.front() += kEdgeMargin;
    widths.back() += kEdgeMargin;
    return widths;
}

// The part of a cell that holds content: inside the padding, and inside the edge margin that
// columnWidths() added at the table's outer sides. Right to left, column 0 has its outer side on
// the right. A sole column is both first and last and gives up the margin on both sides.
QRect ListTableView::contentRect(const QRect& cellRect, int column) const
{
    QRect r = cellRect.adjusted(kCellPadding, 0, -kCellPadding, 0);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int last = m_model ? m_model->columnCount() - 1 : 0;
    if (column == 0) {
        if (rtl) r.setRight(r.right() - kEdgeMargin);
        else r.setLeft(r.left() + kEdgeMargin);
    }
    if (column == last) {
        if (rtl) r.setLeft(r.left() + kEdgeMargin);
        else r.setRight(r.right() - kEdgeMargin);
    }
    return r;
}

void ListTableView::fitColumns()
{
    if (!m_model) return;
    const std::vector<int> widths = columnWidths(m_model->columns(), viewport()->width());
    for (std::size_t c = 0; c < widths.size(); ++c) horizontalHeader()->resizeSection(static_cast<int>(c), widths[c]);
    emit columnsFitted();
}

void ListTableView::resizeEvent(QResizeEvent* event)
{
    // Also runs when the vertical scroll bar appears or goes, as that resizes the viewport and the
    // columns must be fitted again.
    QTableView::resizeEvent(event);
    fitColumns();
}

// Null without a model, without such a row or without an actions column. The pointer leads into
// the model's cached row, so it must not be kept past a change of the records.
const std::vector<ListActionIcon>* ListTableView::actionsOf(int row) const
{
    if (!m_model || row < 0 || row >= m_model->rowCount()) return nullptr;
    const int column = m_model->actionsColumn();
    if (column < 0) return nullptr;
    return &m_model->cell(row, column).actions;
}

// In viewport coordinates and in the order of the row's actions, so one index serves both lists.
// Empty if the cell has no area.
std::vector<QRect> ListTableView::actionRects(int row) const
{
    const std::vector<ListActionIcon>* actions = actionsOf(row);
    if (!actions || actions->empty()) return {};
    const int column = m_model->actionsColumn();
    const QRect cell = visualRect(m_model->index(row, column));
    if (cell.isEmpty()) return {};
    return ListTableDelegate::actionRects(contentRect(cell, column), static_cast<int>(actions->size()),
                                          m_model->columns()[static_cast<std::size_t>(column)].cellAlignment(),
                                          layoutDirection());
}

const ListActionIcon* ListTableView::action(int row, const QString& name) const
{
    const std::vector<ListActionIcon>* actions = actionsOf(row);
    if (!actions) return nullptr;
    for (const ListActionIcon& a : *actions)
        if (a.name == name) return &a;
    return nullptr;
}

QRect ListTableView::actionRect(int row, const QString& name) const
{
    const std::vector<ListActionIcon>* actions = actionsOf(row);
    if (!actions) return {};
    const std::vector<QRect> rects = actionRects(row);
    for (std::size_t i = 0; i < actions->size() && i < rects.size(); ++i)
        if ((*actions)[i].name == name) return rects[i];
    return {};
}

// {-1, -1} means off the rows, {row, -1} on a row but on no icon, as in the gap between two, and
// {row, i} on icon i. Placeholders and disabled icons are reported too, so callers test the action
// itself.
std::pair<int, int> ListTableView::actionAt(const QPoint& pos) const
{
    const QModelIndex index = indexAt(pos);
    if (!index.isValid()) return {-1, -1};
    if (index.column() != m_model->actionsColumn()) return {index.row(), -1};
    const std::vector<QRect> rects = actionRects(index.row());
    for (std::size_t i = 0; i < rects.size(); ++i)
        if (rects[i].contains(pos)) return {index.row(), static_cast<int>(i)};
    return {index.row(), -1};
}

void ListTableView::updateRow(int row)
{
    // Rows out of range are ignored, so callers can pass -1 for none.
    if (!m_model || row < 0 || row >= m_model->rowCount()) return;
    viewport()->update(QRect(0, rowViewportPosition(row), viewport()->width(), QTableView::rowHeight(row)));
}

void ListTableView::hoverAt(const QPoint& pos)
{
    const auto [row, action] = m_model ? actionAt(pos) : std::pair<int, int>{-1, -1};
    if (row != m_hoveredRow) {
        const int before = m_hoveredRow;
        m_hoveredRow = row;
        updateRow(before);
        updateRow(row);
    }
    const std::pair<int, int> hovered = action >= 0 ? std::pair<int, int>{row, action} : std::pair<int, int>{-1, -1};
    if (hovered != m_hoveredAction) {
        updateRow(m_hoveredAction.first);
        m_hoveredAction = hovered;
        updateRow(row);
    }
    const std::vector<ListActionIcon>* actions = actionsOf(row);
    const bool onEnabledAction = action >= 0 && actions && (*actions)[static_cast<std::size_t>(action)].pressable();
    // The hand shows where a click does something: on a pressable icon, or on the rest of a row if
    // a tap callback is set. Over a disabled icon the cursor stays plain.
    if (onEnabledAction || (row >= 0 && action < 0 && m_onTapped)) viewport()->setCursor(Qt::PointingHandCursor);
    else viewport()->unsetCursor();
}

bool ListTableView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Leave:
        // Forgotten first, or a later scroll or reset would highlight the row at the old position.
        m_pointer.reset();
        hoverAt(QPoint(-1, -1));
        break;
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        const auto [row, action] = actionAt(help->pos());
        const std::vector<ListActionIcon>* actions = actionsOf(row);
        if (action >= 0 && actions && !(*actions)[static_cast<std::size_t>(action)].isPlaceholder()) {
            // Disabled icons show their tooltip too. The rectangle makes the tip vanish once the
            // pointer leaves the icon.
            QToolTip::showText(help->globalPos(), (*actions)[static_cast<std::size_t>(action)].tooltip, viewport(),
                               actionRects(row)[static_cast<std::size_t>(action)]);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    default: break;
    }
    return QTableView::viewportEvent(event);
}

void ListTableView::mouseMoveEvent(QMouseEvent* event)
{
    m_pointer = event->position().toPoint();
    hoverAt(*m_pointer);
    QTableView::mouseMoveEvent(event);
}

void ListTableView::mousePressEvent(QMouseEvent* event)
{
    m_keyboardFocus = false;
    const QPoint pos = event->position().toPoint();
    m_pointer = pos;
    if (event->button() == Qt::LeftButton) {
        // Taken before the base class moves the current index. The focused action is set after
        // that call, because currentChanged() may clear it.
        const auto at = actionAt(pos);
        m_pressedAction = at.second >= 0 ? at : std::pair<int, int>{-1, -1};
        m_pressedRow = at.first;
    }
    QTableView::mousePressEvent(event);
    if (m_pressedAction.first >= 0) m_focusedAction = m_pressedAction.second;
}

void ListTableView::mouseReleaseEvent(QMouseEvent* event)
{
    // Copied and cleared before any return, so a press does not outlive its release. An icon runs
    // if pressed and released on the same one; a tap needs both on the same row and neither on an
    // icon. Pressing icon 0 and letting go on icon 1 or beside it does nothing.
    const auto pressedAction = m_pressedAction;
    const int pressedRow = m_pressedRow;
    m_pressedAction = {-1, -1};
    m_pressedRow = -1;
    QTableView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !m_model) return;
    const auto [row, action] = actionAt(event->position().toPoint());
    if (row < 0) return;
    if (action >= 0) {
        if (pressedAction == std::pair<int, int>{row, action}) press(row, action);
    } else if (row == pressedRow && pressedAction.first < 0) {
        tap(row);
    }
}

// Mouse and keyboard both come through here, so the pressable() test covers both.
void ListTableView::press(int row, int action)
{
    const std::vector<ListActionIcon>* actions = actionsOf(row);
    if (!actions || action < 0 || action >= static_cast<int>(actions->size())) return;
    const ListActionIcon& a = (*actions)[static_cast<std::size_t>(action)];
    if (!a.pressable()) return;
    // A copy: the action may reload the page and so drop the row that holds it.
    const std::function<void()> onPressed = a.onPressed;
    onPressed();
}

void ListTableView::tap(int row)
{
    if (!m_onTapped) return;
    // A copy, so that a callback that sets another one does not destroy itself while it runs.
    const std::function<void(int)> onTapped = m_onTapped;
    onTapped(row);
}

// Steps to the next pressable icon in reading order, with -1 standing for the row itself. If icons
// 0 and 2 are pressable and 1 is a placeholder, forward steps go from -1 to 0 to 2 and stay there;
// backward steps go from 2 to 0 to -1.
void ListTableView::moveFocusedAction(int step)
{
    if (!m_model || m_model->rowCount() == 0) return;
    if (!currentIndex().isValid()) setCurrentIndex(m_model->index(0, 0));
    const int row = currentIndex().row();
    const std::vector<ListActionIcon>* actions = actionsOf(row);
    if (!actions) return;
    const int count = static_cast<int>(actions->size());
    if (m_focusedAction < 0 && step < 0) return;  // the row itself is the first stop
    int next = m_focusedAction < 0 ? 0 : m_focusedAction + step;
    while (next >= 0 && next < count && !(*actions)[static_cast<std::size_t>(next)].pressable()) next += step;
    if (next >= count) return;  // past the last: stays
    m_focusedAction = next;      // before the first: back to the row itself (-1)
    updateRow(row);
}

void ListTableView::keyPressEvent(QKeyEvent* event)
{
    m_keyboardFocus = true;
    const int row = currentIndex().row();
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // Right to left the keys swap: for Right, true != true is false, a step back.
        const bool forward = (event->key() == Qt::Key_Right) != (layoutDirection() == Qt::RightToLeft);
        moveFocusedAction(forward ? 1 : -1);
        event->accept();
        return;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (row < 0) break;
        event->accept();
        if (m_focusedAction >= 0) press(row, m_focusedAction);
        else tap(row);
        return;
    case Qt::Key_Escape:
        // The first Escape leaves the icon for its row; the next one goes on to the base class.
        if (m_focusedAction < 0) break;
        m_focusedAction = -1;
        updateRow(row);
        event->accept();
        return;
    default: break;
    }
    QTableView::keyPressEvent(event);
}

// Home and End go to the first and last row in the same column, where QTableView alone would move
// along the row.
QModelIndex ListTableView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    if (m_model && m_model->rowCount() > 0 && (cursorAction == MoveHome || cursorAction == MoveEnd)) {
        const int column = std::max(currentIndex().column(), 0);
        return m_model->index(cursorAction == MoveHome ? 0 : m_model->rowCount() - 1, column);
    }
    return QTableView::moveCursor(cursorAction, modifiers);
}

void ListTableView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (current.row() != previous.row()) {
        // The same action stays chosen on the next row when it can be pressed there.
        const std::vector<ListActionIcon>* actions = actionsOf(current.row());
        if (m_focusedAction >= 0 &&
            (!actions || m_focusedAction >= static_cast<int>(actions->size()) ||
             !(*actions)[static_cast<std::size_t>(m_focusedAction)].pressable()))
            m_focusedAction = -1;
    }
    updateRow(previous.row());
    updateRow(current.row());
}

void ListTableView::scrollContentsBy(int dx, int dy)
{
    // Scrolls first, so that hoverAt() finds the rows at their new places.
    QTableView::scrollContentsBy(dx, dy);
    // The rows move under a pointer that stays.
    if (m_pointer) hoverAt(*m_pointer);
}

void ListTableView::paintEvent(QPaintEvent* event)
{
    // The cells come first, since the outline spans the whole row and lies over them. It shows
    // after keyboard use and not after a click.
    QTableView::paintEvent(event);
    const int row = currentIndex().row();
    if (!hasFocus() || !m_keyboardFocus || row < 0) return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme::kPrimary, 2));
    painter.setBrush(Qt::NoBrush);
    const QRect rect(0, rowViewportPosition(row), viewport()->width(), QTableView::rowHeight(row));
    // Inset by 1 with a pen of 2, the outline stays inside its row, so updateRow() repaints all of
    // it.
    painter.drawRoundedRect(QRectF(rect).adjusted(1, 1, -1, -1), 6, 6);
}

void ListTableView::focusInEvent(QFocusEvent* event)
{
    // Focus gained in another way, such as the window becoming active again, leaves the flag as it
    // was.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) m_keyboardFocus = true;
    QTableView::focusInEvent(event);
    viewport()->update();
}

void ListTableView::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    // The row outline and the icon's focus ring depend on hasFocus(), so both must be drawn anew.
    viewport()->update();
}

}  // namespace korval

/*
 * Turns pointer events into row actions. A position becomes a row through indexAt, then a button
 * through buttonAt, then an action through actionAt; hover, click and tooltip all take this path,
 * so they agree on where a button is. A click that yields an action emits a signal and leaves the
 * work to the receiver, while other clicks on a row go to the model's toggle.
 */
#include "korval_pos/screens/finance/chart_tree_view.h"

#include "korval_pos/l10n/chart_texts.h"
#include "korval_pos/screens/finance/chart_tree_model.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>

namespace korval {

ChartTreeView::ChartTreeView(ChartTreeModel* model, QWidget* parent) : QListView(parent), m_model(model)
{
    setObjectName(QStringLiteral("chartTree"));
    setModel(model);
    setItemDelegate(new ChartRowDelegate(this));
    // Every row is as high as the next: the view lays out only what it shows.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Without tracking, move events arrive only while a mouse button is held, and hover would not
    // follow the pointer.
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    // Hover is kept as a row number, which after a reset or a removal may name another account or
    // lie past the end.
    connect(model, &QAbstractItemModel::modelReset, this, [this] { setHover(-1, ChartRowDelegate::Button::None); });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { setHover(-1, ChartRowDelegate::Button::None); });
}

void ChartTreeView::setWritable(bool writable)
{
    if (m_writable == writable) return;
    m_writable = writable;
    viewport()->update();
}

// Judges by the account alone and ignores m_writable, which buttonAt checks. The second place
// holds one action at most, since canDelete refuses main accounts: a main account gives Add, a
// plain one with balance 0 gives Delete, and one with balance 25 gives None.
ChartTreeView::Action ChartTreeView::actionAt(int row, ChartRowDelegate::Button button) const
{
    if (row < 0 || row >= m_model->rowCount()) return Action::None;
    const Account& account = m_model->accountAt(row);
    if (button == ChartRowDelegate::Button::Edit) return ChartTreeModel::canEdit(account) ? Action::Edit : Action::None;
    if (button == ChartRowDelegate::Button::Second) {
        if (ChartTreeModel::canAdd(account)) return Action::Add;
        if (ChartTreeModel::canDelete(account)) return Action::Delete;
    }
    return Action::None;
}

QRect ChartTreeView::buttonRectOf(int row, ChartRowDelegate::Button button) const
{
    const QRect rowRect = visualRect(m_model->index(row));
    if (rowRect.isEmpty()) return {};
    return ChartRowDelegate::buttonRect(rowRect, button, layoutDirection());
}

ChartRowDelegate::Button ChartTreeView::buttonAt(int row, const QPoint& pos) const
{
    // In a view that is not writable no button is ever hit, so hover, tooltip and click treat its
    // place as part of the row.
    if (row < 0 || !m_writable) return ChartRowDelegate::Button::None;
    for (const auto button : {ChartRowDelegate::Button::Edit, ChartRowDelegate::Button::Second})
        if (actionAt(row, button) != Action::None && buttonRectOf(row, button).contains(pos)) return button;
    return ChartRowDelegate::Button::None;
}

void ChartTreeView::setHover(int row, ChartRowDelegate::Button button)
{
    if (row == m_hoverRow && button == m_hoverButton) return;
    const int before = m_hoverRow;
    m_hoverRow = row;
    m_hoverButton = button;
    // Repaints the row left and the row entered. The old row may be gone by now, hence the check
    // against the current count.
    for (int r : {before, row})
        if (r >= 0 && r < m_model->rowCount()) viewport()->update(visualRect(m_model->index(r)));
    const bool pointing = button != ChartRowDelegate::Button::None ||
                          (row >= 0 && row < m_model->rowCount() && m_model->rowAt(row).hasChildren);
    viewport()->setCursor(pointing ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void ChartTreeView::mouseMoveEvent(QMouseEvent* event)
{
    // Outside the rows indexAt gives an invalid index, whose row is -1; buttonAt and setHover
    // accept that as no row.
    const int row = indexAt(event->position().toPoint()).row();
    setHover(row, buttonAt(row, event->position().toPoint()));
    QListView::mouseMoveEvent(event);
}

void ChartTreeView::mousePressEvent(QMouseEvent* event)
{
    // Rows are not selected: the release decides.
    event->accept();
}

void ChartTreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A second click is one more tap, not an edit.
    mouseReleaseEvent(event);
}

void ChartTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    const QPoint pos = event->position().toPoint();
    const int row = indexAt(pos).row();
    if (row < 0) return;
    // A button action returns before the toggle below, so running it does not also open or close
    // the row.
    switch (actionAt(row, buttonAt(row, pos))) {
    case Action::Edit: emit editRequested(row); return;
    case Action::Add: emit addRequested(row); return;
    case Action::Delete: emit deleteRequested(row); return;
    case Action::None: break;
    }
    // Also reached by rows without children, which toggle leaves as they are.
    m_model->toggle(row);
}

void ChartTreeView::leaveEvent(QEvent* event)
{
    setHover(-1, ChartRowDelegate::Button::None);
    QListView::leaveEvent(event);
}

bool ChartTreeView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int row = indexAt(help->pos()).row();
        const ChartTexts& s = ChartTexts::of();
        QString tip;
        switch (actionAt(row, buttonAt(row, help->pos()))) {
        case Action::Edit: tip = s.edit(); break;
        case Action::Add: tip = s.add(); break;
        case Action::Delete: tip = s.deleteLabel(); break;
        case Action::None: break;
        }
        // Hides a tip still showing from a button the pointer has left.
        if (tip.isEmpty()) QToolTip::hideText();
        else QToolTip::showText(help->globalPos(), tip, viewport());
        // Handled here in both cases, so the base class does not go on to ask the model for a
        // tooltip.
        return true;
    }
    return QListView::viewportEvent(event);
}

}  // namespace korval

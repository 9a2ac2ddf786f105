#pragma once
// The body of a list table: a table view over a ListTableModel whose columns share the
// width by their flex, with fixed-height striped rows drawn by ListTableDelegate.
//
// Pointer: the row under it is highlighted; a click on an action icon presses it (a
// disabled one only shows its tooltip); a click elsewhere on a row taps the row.
// Keyboard: Up, Down, Page Up, Page Down, Home and End choose the current row; Left and
// Right step from the row itself along its enabled actions (in reading order) and back,
// without wrapping round; Enter or Space presses the chosen action, or taps the row when
// none is chosen; Escape lets go of the action. Tab leaves the table.
#include "korval_pos/widgets/list/list_table_row.h"

#include <QTableView>

#include <functional>
#include <optional>
#include <vector>

namespace korval {

class ListTableDelegate;
class ListTableModel;

class ListTableView : public QTableView {
    Q_OBJECT
public:
    static const QColor kEvenColour;   // the first row of a page, and every other one
    static const QColor kOddColour;
    static const QColor kHoverColour;  // under the pointer, whatever the index
    static constexpr int kEdgeMargin = 12;
    static constexpr int kCellPadding = 6;

    explicit ListTableView(QWidget* parent = nullptr);

    void setListModel(ListTableModel* model);
    ListTableModel* listModel() const { return m_model; }
    void setRowHeight(int height);
    int rowHeight() const;
    void setOnRowTapped(std::function<void(int row)> onTapped);

    int hoveredRow() const { return m_hoveredRow; }
    QColor rowBackground(int row) const;
    // The action chosen by keyboard in the current row (index into its action cell), or -1.
    int focusedAction() const { return m_focusedAction; }
    // The action under the pointer: its row and index, or -1 and -1.
    std::pair<int, int> hoveredAction() const { return m_hoveredAction; }

    // The action of the row by its name, and where it is drawn (viewport coordinates;
    // empty when the row is not laid out).
    const ListActionIcon* action(int row, const QString& name) const;
    QRect actionRect(int row, const QString& name) const;

    // The part of a cell that holds its content: inside the padding, and inside the row's
    // outer margin for the first and the last column.
    QRect contentRect(const QRect& cellRect, int column) const;
    // Widths of the columns sharing `width` by flex; the first and the last also hold
    // the row's outer margins. They add up to `width`.
    static std::vector<int> columnWidths(const std::vector<ListColumn>& columns, int width);

signals:
    // The column widths were set again (the header follows them).
    void columnsFitted();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void fitColumns();
    // Row and action index under a viewport point; the index is -1 off the action icons.
    std::pair<int, int> actionAt(const QPoint& pos) const;
    std::vector<QRect> actionRects(int row) const;
    const std::vector<ListActionIcon>* actionsOf(int row) const;
    void hoverAt(const QPoint& pos);
    void updateRow(int row);
    void press(int row, int action);
    void tap(int row);
    void moveFocusedAction(int step);

    ListTableModel* m_model = nullptr;
    ListTableDelegate* m_delegate;
    std::function<void(int)> m_onTapped;
    int m_hoveredRow = -1;
    std::pair<int, int> m_hoveredAction{-1, -1};
    std::pair<int, int> m_pressedAction{-1, -1};
    int m_pressedRow = -1;
    int m_focusedAction = -1;
    std::optional<QPoint> m_pointer;  // over the rows, in viewport coordinates
    bool m_keyboardFocus = false;  // the current row is marked only while the keys lead
};

}  // namespace korval

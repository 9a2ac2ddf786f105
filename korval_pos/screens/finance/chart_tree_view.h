#pragma once
// The list of the chart tree's rows. A click on a row's button runs its action; a click
// elsewhere on a row that has children opens or closes it. The row and the button under
// the pointer are shaded; buttons say what they do in a tooltip.
#include "korval_pos/screens/finance/chart_row_delegate.h"

#include <QListView>

namespace korval {

class ChartTreeModel;

class ChartTreeView : public QListView {
    Q_OBJECT
public:
    explicit ChartTreeView(ChartTreeModel* model, QWidget* parent = nullptr);

    ChartTreeModel* chartModel() const { return m_model; }
    // Without the right to change the chart the buttons are drawn disabled and do nothing.
    void setWritable(bool writable);
    bool isWritable() const { return m_writable; }
    int hoverRow() const { return m_hoverRow; }
    ChartRowDelegate::Button hoverButton() const { return m_hoverButton; }
    // The action a button of the row runs, None when it has none there.
    enum class Action { None, Edit, Add, Delete };
    Action actionAt(int row, ChartRowDelegate::Button button) const;
    // Where the row's button is, in the viewport; empty when the row is not laid out.
    QRect buttonRectOf(int row, ChartRowDelegate::Button button) const;

signals:
    void editRequested(int row);
    void addRequested(int row);
    void deleteRequested(int row);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    ChartRowDelegate::Button buttonAt(int row, const QPoint& pos) const;
    void setHover(int row, ChartRowDelegate::Button button);

    ChartTreeModel* m_model;
    bool m_writable = true;
    int m_hoverRow = -1;
    ChartRowDelegate::Button m_hoverButton = ChartRowDelegate::Button::None;
};

}  // namespace korval

/*
 * Finds cells and actions through the table's model and view, and sends clicks to the view's
 * viewport in its own coordinates.
 */
#include "list_table_probe.h"

#include "korval_pos/widgets/list/list_table.h"
#include "korval_pos/widgets/list/list_table_model.h"
#include "korval_pos/widgets/list/list_table_view.h"

#include <QTest>

namespace korval::test {

QString cellText(const ListTable* table, int row, int column) { return table->model()->cell(row, column).text; }

const ListActionIcon* rowAction(const ListTable* table, int row, const QString& name)
{
    return table->view()->action(row, name);
}

QPoint rowCentre(ListTable* table, int row)
{
    ListTableView* view = table->view();
    view->scrollTo(view->model()->index(row, 0));
    // Read after the scroll, which shifts row positions: a 60-pixel row at y 120 gives 150.
    return QPoint(view->viewport()->width() / 2, view->rowViewportPosition(row) + view->rowHeight() / 2);
}

bool clickAction(ListTable* table, int row, const QString& name)
{
    if (!rowAction(table, row, name)) return false;
    // Called only to scroll; the rectangle below must be taken afterwards.
    rowCentre(table, row);
    const QRect at = table->view()->actionRect(row, name);
    if (at.isEmpty()) return false;
    QTest::mouseClick(table->view()->viewport(), Qt::LeftButton, {}, at.center());
    // Means the click was sent, not that the action ran: a disabled one also gets here.
    return true;
}

}  // namespace korval::test

#pragma once
// Reading and driving a list table as a person would: the text of a cell, an action of
// a row, a click on that action where it is drawn, the pointer over a row.
#include "korval_pos/widgets/list/list_table_row.h"

#include <QPoint>
#include <QString>

namespace korval {
class ListTable;
}

namespace korval::test {

QString cellText(const ListTable* table, int row, int column);
// The row's action by name, or none.
const ListActionIcon* rowAction(const ListTable* table, int row, const QString& name);
// Brings the row into view and clicks the middle of the action's icon; false when the
// row has no such action.
bool clickAction(ListTable* table, int row, const QString& name);
// The middle of the row, in the view's viewport, after bringing it into view.
QPoint rowCentre(ListTable* table, int row);

}  // namespace korval::test

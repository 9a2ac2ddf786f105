#pragma once
// Pieces the sell and buy carts share: how a quantity is written, the empty cart, the
// return to the top when a line comes or goes, the summary's cells, the discount box and
// the set-up of an account picker.
#include "korval_pos/widgets/fields/dynamic_searchable_dropdown.h"
#include "korval_pos/widgets/list/list_table_row.h"

#include <QModelIndex>

#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

class QEvent;
class QLabel;
class QObject;
class QPushButton;
class QWidget;

namespace korval {

class ListTable;
class NumberField;
class ListTableModel;
struct Account;

// Whole quantities as integers, others as their shortest decimal, in Arabic-Indic digits.
QString cartQuantityText(double qty);

// "empty" without lines, else "<count>|<first line's id or item>|<first line's unit>".
QString cartSignature(std::size_t count, const QString& firstKey, const QString& firstUnit);

// A cart icon over a title and a hint; setCartEmptyTexts fills them in.
QWidget* cartEmptyState(QWidget* parent);
void setCartEmptyTexts(QWidget* emptyState, const QString& title, const QString& hint);

// New rows reset the view, which would jump to the top on every change: the place is
// kept, and only a new signature after one with lines scrolls back to the top, over
// `scrollMs`.
void showCartRows(ListTable& table, QString& lastSignature, const QString& signature,
                  const std::function<void()>& replaceRows, int scrollMs);

// The delete button of a cart row.
ListActionIcon cartDeleteAction(std::function<void()> onPressed);
// The list table of a cart filling `owner`, with fixed-height rows; `owner` watches the
// clicks on its rows (see tappedCell).
ListTable* cartListTable(QWidget* owner, QWidget* emptyState, ListTableModel* model, int rowHeight);
// The cell a left click on the table's rows was released over, when the event is one.
std::optional<QModelIndex> tappedCell(const ListTable& table, const QObject* watched, const QEvent* event);

// The summary's breakdown: a small grey caption, a bold amount, and a cell holding the
// caption over the amount and its currency sign.
QLabel* cartCaption(QWidget* parent);
QLabel* cartAmount(QWidget* parent, int size = 15);
QWidget* cartAmountCell(QWidget* parent, QLabel* caption, QWidget* value);

// The button beside the picker that adds an account.
QPushButton* cartAddButton(QWidget* parent);

// The discount box: the application's number field for an amount, centred, with the
// hint "٠٫٠٠".
NumberField* cartDiscountField(QWidget* parent);
// Red when the discount is over what the cart allows (a heavier border) or present,
// grey otherwise; the focused box takes a thicker border.
QString cartDiscountLook(bool over, bool present);

// A picker's records over a list of accounts the caller keeps alive and in place.
DynamicSearchableDropdown::Items accountPickerItems(const std::vector<Account>& accounts,
                                                    std::function<QList<int>(const QString&)> match,
                                                    std::function<QWidget*(int)> row = {});

}  // namespace korval

#pragma once
// Pieces the sell and buy carts share: how a quantity is written, the empty cart, the
// return to the top when a line comes or goes, the summary's cells, the discount box and
// the set-up of an account picker.
#include "korval_pos/widgets/fields/dynamic_searchable_dropdown.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QWidget;

namespace korval {

class ListTable;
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

// The summary's breakdown: a small grey caption, a bold amount, and a cell holding the
// caption over the amount and its currency sign.
QLabel* cartCaption(QWidget* parent);
QLabel* cartAmount(QWidget* parent, int size = 15);
QWidget* cartAmountCell(QWidget* parent, QLabel* caption, QWidget* value);

// The discount box: money typed as a till takes it, centred and left to right in both
// languages, with the hint "٠٫٠٠".
QLineEdit* cartDiscountField(QWidget* parent);
// Red when the discount is over what the cart allows (a heavier border) or present,
// grey otherwise; the focused box takes a thicker border.
QString cartDiscountLook(bool over, bool present);

// A picker's records over a list of accounts the caller keeps alive and in place.
DynamicSearchableDropdown::Items accountPickerItems(const std::vector<Account>& accounts,
                                                    std::function<QList<int>(const QString&)> match,
                                                    std::function<QWidget*(int)> row = {});

}  // namespace korval

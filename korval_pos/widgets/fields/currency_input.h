#pragma once
// Money typed the way a till takes it: only digits count, and they enter from the
// right with the last two as decimals ("1", "2", "5", "0" reads "12.50"), thousands
// grouped by commas. Removing every digit leaves the field empty (value 0).
#include <QString>

class QLineEdit;

namespace korval {

void installCurrencyInput(QLineEdit* field);
// The field's text as a number: commas and blanks removed; 0 when it is none.
double currencyInputValue(const QString& text);
// The value as the field shows it: "#,##0.00".
QString currencyInputText(double value);

}  // namespace korval

#pragma once
// The red message under a form field that refused its input; hidden while empty.
#include <QString>

class QLabel;
class QWidget;

namespace korval {

QLabel* makeFieldError(QWidget* parent);
// Shows the text, or hides the message for an empty one.
void showFieldError(QLabel* label, const QString& text);
// The message shown, empty while hidden.
QString fieldErrorText(const QLabel* label);

}  // namespace korval

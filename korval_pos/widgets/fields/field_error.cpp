/*
 * Creates the hidden message label, and ties its visibility to whether it has text.
 */
#include "korval_pos/widgets/fields/field_error.h"

#include <QLabel>

namespace korval {

QLabel* makeFieldError(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setStyleSheet(QStringLiteral("color: #BA1A1A; font-size: 12px;"));
    label->setVisible(false);
    return label;
}

void showFieldError(QLabel* label, const QString& text)
{
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

// isHidden ignores the parents, so the message is reported even before the form is on screen.
QString fieldErrorText(const QLabel* label) { return label->isHidden() ? QString() : label->text(); }

}  // namespace korval

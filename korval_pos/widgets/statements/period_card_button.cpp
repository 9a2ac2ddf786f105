/*
 * Draws a push button as a card and takes its size from the layout set on it, falling back to the
 * button's own size while there is none.
 */
#include "korval_pos/widgets/statements/period_card_button.h"

#include "korval_pos/widgets/theme.h"

#include <QLayout>

namespace korval {

PeriodCardButton::PeriodCardButton(const QColor& accent, QWidget* parent) : QPushButton(parent)
{
    setObjectName(QStringLiteral("periodCard"));
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("#periodCard { background: white; border: 1px solid #E2E8F0; border-radius: 14px; }"
                                 " #periodCard:hover { border-color: %1; }")
                      .arg(theme::css(accent)));
}

QSize PeriodCardButton::sizeHint() const { return layout() ? layout()->sizeHint() : QPushButton::sizeHint(); }

// Without this a tight parent layout could squeeze the card below what its contents need.
QSize PeriodCardButton::minimumSizeHint() const
{
    return layout() ? layout()->minimumSize() : QPushButton::minimumSizeHint();
}

}  // namespace korval

/*
 * A label that writes the currency sign at construction and again whenever the layout direction
 * changes.
 */
#include "korval_pos/widgets/currency_text.h"

#include "korval_pos/l10n/kit_texts.h"
#include "korval_pos/widgets/theme.h"

#include <QEvent>

namespace korval {

CurrencyText::CurrencyText(std::optional<QColor> color, qreal size, int fontWeight, QWidget* parent) : QLabel(parent)
{
    setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(theme::css(color.value_or(theme::kPrimary))));
    QFont f = font();
    f.setPointSizeF(size);
    f.setWeight(static_cast<QFont::Weight>(fontWeight));
    setFont(f);
    retranslate();
}

void CurrencyText::retranslate() { setText(KitTexts::of().currencySign()); }

void CurrencyText::changeEvent(QEvent* event)
{
    // Only a change of direction renews the sign: a switch between two languages of the same
    // direction needs a call to retranslate.
    if (event->type() == QEvent::LayoutDirectionChange) retranslate();
    QLabel::changeEvent(event);
}

}  // namespace korval

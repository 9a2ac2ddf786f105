/*
 * Writes quantities as short grouped text and builds the refresh button in the stock colours.
 * quantityText() rounds first and then works on the text alone: zeros, sign, grouping.
 */
#include "korval_pos/widgets/catalogue/stock_movements_figures.h"

#include "korval_pos/l10n/catalogue_texts.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/utils/extensions.h"

#include <QPushButton>

namespace korval {

QString quantityText(double quantity)
{
    QString text = fixedDecimals(quantity, 3);  // halves away from zero on the exact value
    // Zeros are cut only behind a point, so "100" keeps its own; "2.500" becomes "2.5" and
    // "24.000" becomes "24".
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0'))) text.chop(1);
        if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    }
    // A small negative such as -0.0004 can round to "-0.000", which is "-0" by now.
    if (text == QStringLiteral("-0")) text = QStringLiteral("0");
    const bool negative = text.startsWith(QLatin1Char('-'));
    // The sign is taken off before grouping; counted as a digit, it would turn "-123" into
    // "-,123".
    if (negative) text.remove(0, 1);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? text : text.left(point);
    const QString fraction = point < 0 ? QString() : text.mid(point);
    // Works from the right: "1234567" becomes "1234,567", then "1,234,567".
    for (qsizetype at = whole.size() - 3; at > 0; at -= 3) whole.insert(at, QLatin1Char(','));
    return (negative ? QStringLiteral("-") : QString()) + whole + fraction;
}

QPushButton* stockRefreshButton(QWidget* parent)
{
    auto* button = new QPushButton(QStringLiteral("⟳"), parent);
    button->setToolTip(CatalogueTexts::of().stockRefresh());
    // The shared rule's minimum width and padding would widen it past its neighbours.
    button->setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid %2;"
                                         " border-radius: 12px; font-size: 20px; padding: 0;"
                                         " min-width: 46px; max-width: 46px; min-height: 46px; max-height: 46px; }"
                                         " QPushButton:disabled { color: #B0B0B0; border-color: #DDDDDD; }")
                              .arg(theme::css(stockcolours::kActive), theme::css(theme::kPrimary, 0.4)));
    return button;
}

}  // namespace korval

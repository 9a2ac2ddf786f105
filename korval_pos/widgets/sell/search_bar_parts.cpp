#include "korval_pos/widgets/sell/search_bar_parts.h"

#include <QVariant>
#include <QWidget>

namespace korval {

void markHandlesCodes(QWidget* field) { field->setProperty(kHandlesCodesProperty, true); }

bool handlesCodesItself(const QWidget* widget)
{
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget())
        if (w->property(kHandlesCodesProperty).toBool()) return true;
    return false;
}

bool isWeighedLabel(const QString& code)
{
    if (code.size() != 13 || !code.startsWith(QLatin1String("20"))) return false;
    for (const QChar c : code)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

}  // namespace korval

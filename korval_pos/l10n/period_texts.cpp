/*
 * Turns a period count or a stored status into display text, and generates the rest of PeriodTexts
 * from its rows.
 */
#include "korval_pos/l10n/period_texts.h"

#include "korval_shared/l10n/active_language.h"

namespace korval {

KORVAL_TEXT_CLASSES(PeriodTexts, KORVAL_COMMON_TEXTS, KORVAL_PERIOD_TEXTS)

QString PeriodTexts::periodsFound(long long n) const
{
    // Zero takes the counted form as well: "0 periods found".
    return n == 1 ? onePeriodFound() : periodsFoundFormat().arg(countDigits(n));
}

QString PeriodTexts::statusLabel(const QString& status) const
{
    // Compared in lower case, so "Open" and "OPEN" both find statusOpen, while an unknown
    // "Archived" comes back as "ARCHIVED".
    const QString lower = status.toLower();
    if (lower == QLatin1String("open")) return statusOpen();
    if (lower == QLatin1String("closed")) return statusClosed();
    if (lower == QLatin1String("locked")) return statusLocked();
    return status.toUpper();
}

}  // namespace korval

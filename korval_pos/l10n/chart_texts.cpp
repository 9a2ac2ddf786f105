/*
 * Sets up ChartTexts from the common rows and the chart-of-accounts rows.
 */
#include "korval_pos/l10n/chart_texts.h"

#include "korval_shared/l10n/active_language.h"

namespace korval {

KORVAL_TEXT_CLASSES(ChartTexts, KORVAL_COMMON_TEXTS, KORVAL_CHART_TEXTS)

}  // namespace korval

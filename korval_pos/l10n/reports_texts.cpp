/*
 * Passes the common and reports rows to KORVAL_TEXT_CLASSES under the name ReportsTexts.
 */
#include "korval_pos/l10n/reports_texts.h"

#include "korval_shared/l10n/active_language.h"

namespace korval {

KORVAL_TEXT_CLASSES(ReportsTexts, KORVAL_COMMON_TEXTS, KORVAL_REPORTS_TEXTS)

}  // namespace korval

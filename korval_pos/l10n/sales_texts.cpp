/*
 * Passes the common and sales area rows to KORVAL_TEXT_CLASSES for SalesTexts.
 */
#include "korval_pos/l10n/sales_texts.h"

#include "korval_shared/l10n/active_language.h"

namespace korval {

KORVAL_TEXT_CLASSES(SalesTexts, KORVAL_COMMON_TEXTS, KORVAL_SALES_AREA_TEXTS)

}  // namespace korval

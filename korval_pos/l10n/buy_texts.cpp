/*
 * Sets up BuyTexts from the common rows and the combined purchasing rows.
 */
#include "korval_pos/l10n/buy_texts.h"

#include "korval_shared/l10n/active_language.h"

namespace korval {

KORVAL_TEXT_CLASSES(BuyTexts, KORVAL_COMMON_TEXTS, KORVAL_BUY_AREA_TEXTS)

}  // namespace korval

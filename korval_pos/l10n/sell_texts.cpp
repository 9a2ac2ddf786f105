/*
 * Feeds the common and sell area tables to KORVAL_TEXT_CLASSES for SellTexts.
 */
#include "korval_pos/l10n/sell_texts.h"

#include "korval_shared/l10n/active_language.h"

namespace korval {

KORVAL_TEXT_CLASSES(SellTexts, KORVAL_COMMON_TEXTS, KORVAL_SELL_AREA_TEXTS)

}  // namespace korval

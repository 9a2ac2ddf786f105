/*
 * Feeds the common and shop text tables to KORVAL_TEXT_CLASSES for ShopTexts.
 */
#include "korval_pos/l10n/shop_texts.h"

#include "korval_shared/l10n/active_language.h"

namespace korval {

KORVAL_TEXT_CLASSES(ShopTexts, KORVAL_COMMON_TEXTS, KORVAL_SHOP_TEXTS)

}  // namespace korval

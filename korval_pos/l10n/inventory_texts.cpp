/*
 * Instantiates the inventory texts from the common rows and the inventory rows.
 */
#include "korval_pos/l10n/inventory_texts.h"

#include "korval_shared/l10n/active_language.h"

namespace korval {

KORVAL_TEXT_CLASSES(InventoryTexts, KORVAL_COMMON_TEXTS, KORVAL_INVENTORY_TEXTS)

}  // namespace korval

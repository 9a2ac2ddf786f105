/*
 * Instantiates the kit texts from the common rows and the kit area rows.
 */
#include "korval_pos/l10n/kit_texts.h"

#include "korval_shared/l10n/active_language.h"

namespace korval {

KORVAL_TEXT_CLASSES(KitTexts, KORVAL_COMMON_TEXTS, KORVAL_KIT_AREA_TEXTS)

}  // namespace korval

/*
 * Generates the code behind ProductionTexts from the common and production area rows.
 */
#include "korval_pos/l10n/production_texts.h"

#include "korval_shared/l10n/active_language.h"

namespace korval {

KORVAL_TEXT_CLASSES(ProductionTexts, KORVAL_COMMON_TEXTS, KORVAL_PRODUCTION_AREA_TEXTS)

}  // namespace korval

/*
 * Generates the code behind ProductionScreenTexts from the common and production screen rows.
 */
#include "korval_pos/l10n/production_screen_texts.h"

#include "korval_shared/l10n/active_language.h"

namespace korval {

KORVAL_TEXT_CLASSES(ProductionScreenTexts, KORVAL_COMMON_TEXTS, KORVAL_PRODUCTION_SCREEN_TEXTS)

}  // namespace korval

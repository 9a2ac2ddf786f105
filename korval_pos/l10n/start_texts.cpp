/*
 * Feeds the common and start area tables to KORVAL_TEXT_CLASSES for StartTexts.
 */
#include "korval_pos/l10n/start_texts.h"

#include "korval_shared/l10n/active_language.h"

namespace korval {

KORVAL_TEXT_CLASSES(StartTexts, KORVAL_COMMON_TEXTS, KORVAL_START_AREA_TEXTS)

}  // namespace korval

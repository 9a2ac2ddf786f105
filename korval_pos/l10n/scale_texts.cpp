/*
 * Feeds the common and scale text tables to KORVAL_TEXT_CLASSES for ScaleTexts.
 */
#include "korval_pos/l10n/scale_texts.h"

#include "korval_shared/l10n/active_language.h"

namespace korval {

KORVAL_TEXT_CLASSES(ScaleTexts, KORVAL_COMMON_TEXTS, KORVAL_SCALE_TEXTS)

}  // namespace korval

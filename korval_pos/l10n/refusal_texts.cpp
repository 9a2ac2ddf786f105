/*
 * Passes the common and refusal rows to KORVAL_TEXT_CLASSES for RefusalTexts.
 */
#include "korval_pos/l10n/refusal_texts.h"

#include "korval_shared/l10n/active_language.h"

namespace korval {

KORVAL_TEXT_CLASSES(RefusalTexts, KORVAL_COMMON_TEXTS, KORVAL_REFUSAL_AREA_TEXTS)

}  // namespace korval

/*
 * Generates the code behind PrintersTexts from the common and printer rows.
 */
#include "korval_pos/l10n/printers_texts.h"

#include "korval_shared/l10n/active_language.h"

namespace korval {

KORVAL_TEXT_CLASSES(PrintersTexts, KORVAL_COMMON_TEXTS, KORVAL_PRINTERS_TEXTS)

}  // namespace korval

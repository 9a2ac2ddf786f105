/*
 * Feeds the common and shell area tables to KORVAL_TEXT_CLASSES for ShellTexts.
 */
#include "korval_pos/l10n/shell_texts.h"

#include "korval_shared/l10n/active_language.h"

namespace korval {

KORVAL_TEXT_CLASSES(ShellTexts, KORVAL_COMMON_TEXTS, KORVAL_SHELL_AREA_TEXTS)

}  // namespace korval

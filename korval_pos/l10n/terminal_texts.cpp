/*
 * Hands over the common rows too, since TerminalTexts derives from CommonTexts.
 */
#include "korval_pos/l10n/terminal_texts.h"

#include "korval_shared/l10n/active_language.h"

namespace korval {

KORVAL_TEXT_CLASSES(TerminalTexts, KORVAL_COMMON_TEXTS, KORVAL_TERMINAL_TEXTS)

}  // namespace korval

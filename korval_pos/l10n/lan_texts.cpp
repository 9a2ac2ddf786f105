/*
 * Instantiates the LAN page texts from the common rows and the LAN rows.
 */
#include "korval_pos/l10n/lan_texts.h"

#include "korval_shared/l10n/active_language.h"

namespace korval {

KORVAL_TEXT_CLASSES(LanTexts, KORVAL_COMMON_TEXTS, KORVAL_LAN_TEXTS)

}  // namespace korval

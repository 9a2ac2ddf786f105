/*
 * Hands over the base's rows and both tables of the users area.
 */
#include "korval_pos/l10n/users_texts.h"

#include "korval_shared/l10n/active_language.h"

namespace korval {

KORVAL_TEXT_CLASSES(UsersTexts, KORVAL_COMMON_TEXTS, KORVAL_USERS_AREA_TEXTS)

}  // namespace korval

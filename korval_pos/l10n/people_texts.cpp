/*
 * Instantiates the people texts from the common rows and the people rows.
 */
#include "korval_pos/l10n/people_texts.h"

#include "korval_shared/l10n/active_language.h"

namespace korval {

KORVAL_TEXT_CLASSES(PeopleTexts, KORVAL_COMMON_TEXTS, KORVAL_PEOPLE_TEXTS)

}  // namespace korval

/*
 * Instantiates the module titles from the common rows and the module rows.
 */
#include "korval_pos/l10n/module_texts.h"

#include "korval_shared/l10n/active_language.h"

namespace korval {

KORVAL_TEXT_CLASSES(ModuleTexts, KORVAL_COMMON_TEXTS, KORVAL_MODULE_TEXTS)

}  // namespace korval

/*
 * Sets up DataManagementTexts from the common rows and the export and import rows.
 */
#include "korval_pos/l10n/data_management_texts.h"

#include "korval_shared/l10n/active_language.h"

namespace korval {

KORVAL_TEXT_CLASSES(DataManagementTexts, KORVAL_COMMON_TEXTS, KORVAL_DATA_MANAGEMENT_TEXTS)

}  // namespace korval

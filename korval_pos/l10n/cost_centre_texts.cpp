/*
 * Sets up CostCentreTexts from the common rows and the cost-centre rows.
 */
#include "korval_pos/l10n/cost_centre_texts.h"

#include "korval_shared/l10n/active_language.h"

namespace korval {

KORVAL_TEXT_CLASSES(CostCentreTexts, KORVAL_COMMON_TEXTS, KORVAL_COST_CENTRE_TEXTS)

}  // namespace korval

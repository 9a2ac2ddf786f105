/*
 * Feeds the common and statement text tables to KORVAL_TEXT_CLASSES for StatementTexts.
 */
#include "korval_pos/l10n/statement_texts.h"

#include "korval_shared/l10n/active_language.h"

namespace korval {

KORVAL_TEXT_CLASSES(StatementTexts, KORVAL_COMMON_TEXTS, KORVAL_STATEMENT_TEXTS)

}  // namespace korval

/*
 * Instantiates the general ledger texts from the common rows and the ledger rows.
 */
#include "korval_pos/l10n/general_ledger_texts.h"

#include "korval_shared/l10n/active_language.h"

namespace korval {

KORVAL_TEXT_CLASSES(GeneralLedgerTexts, KORVAL_COMMON_TEXTS, KORVAL_GENERAL_LEDGER_TEXTS)

}  // namespace korval

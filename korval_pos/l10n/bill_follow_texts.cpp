/*
 * Sets up BillFollowTexts from the common rows and the bill-follow rows.
 */
#include "korval_pos/l10n/bill_follow_texts.h"

#include "korval_shared/l10n/active_language.h"

namespace korval {

KORVAL_TEXT_CLASSES(BillFollowTexts, KORVAL_COMMON_TEXTS, KORVAL_BILL_FOLLOW_TEXTS)

}  // namespace korval

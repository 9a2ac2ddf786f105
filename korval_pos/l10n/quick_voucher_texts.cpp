/*
 * Generates the code behind QuickVoucherTexts from the common and voucher rows.
 */
#include "korval_pos/l10n/quick_voucher_texts.h"

#include "korval_shared/l10n/active_language.h"

namespace korval {

KORVAL_TEXT_CLASSES(QuickVoucherTexts, KORVAL_COMMON_TEXTS, KORVAL_QUICK_VOUCHER_TEXTS)

}  // namespace korval

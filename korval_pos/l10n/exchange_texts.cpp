/*
 * Sets up ExchangeTexts from the common rows and the exchange rows.
 */
#include "korval_pos/l10n/exchange_texts.h"

#include "korval_shared/l10n/active_language.h"

namespace korval {

KORVAL_TEXT_CLASSES(ExchangeTexts, KORVAL_COMMON_TEXTS, KORVAL_EXCHANGE_TEXTS)

}  // namespace korval

/*
 * Sets up CatalogueTexts from the common and catalogue-area rows, and fills its counting
 * sentences, passing each number through countDigits() before it enters the text.
 */
#include "korval_pos/l10n/catalogue_texts.h"

#include "korval_shared/l10n/active_language.h"

namespace korval {

KORVAL_TEXT_CLASSES(CatalogueTexts, KORVAL_COMMON_TEXTS, KORVAL_CATALOGUE_AREA_TEXTS)

QString CatalogueTexts::stockMovementCount(long long n) const { return stockMovementCountFormat().arg(countDigits(n)); }

QString CatalogueTexts::stockPageOf(int page, int pages) const
{
    return stockPageOfFormat().arg(countDigits(page), countDigits(pages));
}

}  // namespace korval

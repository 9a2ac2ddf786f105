#pragma once
// The saved documents: sales, shifts, purchases and their corrections.
#include "korval_pos/l10n/common_texts.h"
#include "korval_pos/l10n/sales_list_texts.h"
#include "korval_pos/l10n/returns_texts.h"
#include "korval_pos/l10n/purchases_texts.h"

#define KORVAL_SALES_AREA_TEXTS(X) \
    KORVAL_SALES_LIST_TEXTS(X) \
    KORVAL_RETURNS_TEXTS(X) \
    KORVAL_PURCHASES_TEXTS(X)

namespace korval {

class SalesTexts : public CommonTexts {
public:
    KORVAL_TEXT_ACCESS(SalesTexts)
    KORVAL_SALES_AREA_TEXTS(KORVAL_DECLARE_TEXT)
};

}  // namespace korval

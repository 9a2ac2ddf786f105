#include "korval_pos/widgets/buy/price_preview_quote.h"

#include "korval_pos/l10n/strings.h"
#include "korval_pos/services/helpers/accounting/account_helper.h"

namespace korval {

const StoredQuoteSaveDialog::Kind PricePreviewQuote::saveKind{
    .objectName = QStringLiteral("pricePreviewSaveDialog"),
    .partyParentNo = QLatin1String(FixedAccountNo::customers),
    .partyIcon = QStringLiteral("🯅"),
    .title = &S::previewSaveTitle,
    .partyLabel = &S::previewCustomer,
    .saved = &S::previewSaved,
};

const StoredQuoteListDialog::Kind PricePreviewQuote::listKind{
    .objectName = QStringLiteral("pricePreviewListDialog"),
    .stem = QStringLiteral("Preview"),
    .role = QStringLiteral("sell"),
    .title = &S::previewListTitle,
    .noneFound = &S::previewNoneFound,
    .deleteTitle = &S::previewDeleteTitle,
    .deleted = &S::previewDeleted,
};

}  // namespace korval

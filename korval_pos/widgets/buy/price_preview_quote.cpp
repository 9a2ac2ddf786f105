/*
 * Fills in the two constant records that make the shared save and list dialogs work on price
 * previews: their object names, icon, role, account group and texts.
 */
#include "korval_pos/widgets/buy/price_preview_quote.h"

#include "korval_pos/l10n/buy_texts.h"
#include "korval_pos/services/helpers/accounting/account_helper.h"

namespace korval {

// Texts are pointers to BuyTexts members, not finished strings, so these constants fix no
// language.
const StoredQuoteSaveDialog::Kind PricePreviewQuote::saveKind{
    .objectName = QStringLiteral("pricePreviewSaveDialog"),
    .partyParentNo = QLatin1String(FixedAccountNo::customers),
    .partyIcon = QStringLiteral("🯅"),
    .title = &BuyTexts::previewSaveTitle,
    .partyLabel = &BuyTexts::previewCustomer,
    .saved = &BuyTexts::previewSaved,
};

const StoredQuoteListDialog::Kind PricePreviewQuote::listKind{
    .objectName = QStringLiteral("pricePreviewListDialog"),
    .stem = QStringLiteral("Preview"),
    .role = QStringLiteral("sell"),
    .title = &BuyTexts::previewListTitle,
    .noneFound = &BuyTexts::previewNoneFound,
    .deleteTitle = &BuyTexts::previewDeleteTitle,
    .deleted = &BuyTexts::previewDeleted,
};

}  // namespace korval

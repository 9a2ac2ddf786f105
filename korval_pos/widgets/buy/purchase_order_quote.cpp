/*
 * Supplies the two constant records by which the shared save and list dialogs handle purchase
 * orders, with suppliers as the party and buy as the role.
 */
#include "korval_pos/widgets/buy/purchase_order_quote.h"

#include "korval_pos/l10n/buy_texts.h"
#include "korval_pos/services/helpers/accounting/account_helper.h"

namespace korval {

const StoredQuoteSaveDialog::Kind PurchaseOrderQuote::saveKind{
    .objectName = QStringLiteral("purchaseOrderSaveDialog"),
    .partyParentNo = QLatin1String(FixedAccountNo::suppliers),
    .partyIcon = QStringLiteral("🯅"),
    .title = &BuyTexts::orderSaveTitle,
    .partyLabel = &BuyTexts::orderSupplier,
    .saved = &BuyTexts::orderSaved,
};

// BuyTexts members are named by pointer here, as in the record above, so no wording is fixed at
// start-up.
const StoredQuoteListDialog::Kind PurchaseOrderQuote::listKind{
    .objectName = QStringLiteral("purchaseOrderListDialog"),
    .stem = QStringLiteral("Order"),
    .role = QStringLiteral("buy"),
    .title = &BuyTexts::orderListTitle,
    .noneFound = &BuyTexts::orderNoneFound,
    .deleteTitle = &BuyTexts::orderDeleteTitle,
    .deleted = &BuyTexts::orderDeleted,
};

}  // namespace korval

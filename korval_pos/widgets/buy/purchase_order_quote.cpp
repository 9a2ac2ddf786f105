#include "korval_pos/widgets/buy/purchase_order_quote.h"

#include "korval_pos/l10n/strings.h"
#include "korval_pos/services/helpers/accounting/account_helper.h"

namespace korval {

const StoredQuoteSaveDialog::Kind PurchaseOrderQuote::saveKind{
    .objectName = QStringLiteral("purchaseOrderSaveDialog"),
    .partyParentNo = QLatin1String(FixedAccountNo::suppliers),
    .partyIcon = QStringLiteral("🯅"),
    .title = &S::orderSaveTitle,
    .partyLabel = &S::orderSupplier,
    .saved = &S::orderSaved,
};

const StoredQuoteListDialog::Kind PurchaseOrderQuote::listKind{
    .objectName = QStringLiteral("purchaseOrderListDialog"),
    .stem = QStringLiteral("Order"),
    .role = QStringLiteral("buy"),
    .title = &S::orderListTitle,
    .noneFound = &S::orderNoneFound,
    .deleteTitle = &S::orderDeleteTitle,
    .deleted = &S::orderDeleted,
};

}  // namespace korval

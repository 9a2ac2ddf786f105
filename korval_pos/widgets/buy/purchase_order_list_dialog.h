#pragma once
// The stored purchase orders with their suppliers; a pick closes the dialog with the
// order and its lines.
#include "korval_pos/widgets/buy/purchase_order_quote.h"

namespace korval {

class PurchaseOrderListDialog : public StoredQuoteListDialogOf<PurchaseOrderQuote, PurchaseOrderListDialog> {
    Q_OBJECT
public:
    using StoredQuoteListDialogOf::StoredQuoteListDialogOf;

    std::vector<PurchaseOrder> shownOrders() const { return shownRecords(); }
};

}  // namespace korval

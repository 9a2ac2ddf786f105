#pragma once
// Stores a purchase cart as a purchase order for a supplier: each line's item, Arabic
// name, unit, quantity, price and tax.
#include "korval_pos/widgets/buy/purchase_order_quote.h"

namespace korval {

class PurchaseOrderSaveDialog : public StoredQuoteSaveDialogOf<PurchaseOrderQuote, PurchaseOrderSaveDialog> {
    Q_OBJECT
public:
    using StoredQuoteSaveDialogOf::StoredQuoteSaveDialogOf;

    const std::optional<Account>& chosenSupplier() const { return chosenParty(); }
    const std::vector<Account>& suppliers() const { return parties(); }
    DynamicSearchableDropdown* supplierPicker() const { return partyPicker(); }
};

}  // namespace korval

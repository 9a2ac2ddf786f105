#pragma once
// Stores a sale cart as a price preview (a quotation) for a customer: each line as the
// cart prices it (item, Arabic name, unit, quantity, price, tax, tax percent, discount).
#include "korval_pos/widgets/buy/price_preview_quote.h"

namespace korval {

class PricePreviewSaveDialog : public StoredQuoteSaveDialogOf<PricePreviewQuote, PricePreviewSaveDialog> {
    Q_OBJECT
public:
    using StoredQuoteSaveDialogOf::StoredQuoteSaveDialogOf;

    const std::optional<Account>& chosenCustomer() const { return chosenParty(); }
    const std::vector<Account>& customers() const { return parties(); }
    DynamicSearchableDropdown* customerPicker() const { return partyPicker(); }
};

}  // namespace korval

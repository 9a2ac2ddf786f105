#pragma once
// The stored price previews with their customers; a pick closes the dialog with the
// preview and its lines.
#include "korval_pos/widgets/buy/price_preview_quote.h"

namespace korval {

class PricePreviewListDialog : public StoredQuoteListDialogOf<PricePreviewQuote, PricePreviewListDialog> {
    Q_OBJECT
public:
    using StoredQuoteListDialogOf::StoredQuoteListDialogOf;

    std::vector<PricePreview> shownPreviews() const { return shownRecords(); }
};

}  // namespace korval

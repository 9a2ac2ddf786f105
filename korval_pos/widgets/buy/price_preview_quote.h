#pragma once
// A price preview (a quotation for a customer under "125", numbered "PV-…") as the
// stored quote dialogs save, list, print and delete it.
#include "korval_pos/services/helpers/sales/price_preview_helper.h"
#include "korval_pos/widgets/buy/stored_quote_list_dialog.h"
#include "korval_pos/widgets/buy/stored_quote_save_dialog.h"
#include "korval_shared/documents/invoice_80.h"
#include "korval_shared/models/price_preview.h"
#include "korval_shared/models/sell_item.h"

namespace korval {

struct PricePreviewQuote {
    using Record = PricePreview;
    using CartLine = SellItem;
    static constexpr auto number = &PricePreview::previewNo;
    static constexpr auto party = &PricePreview::customer;
    static constexpr auto partyName = &PricePreview::customerName;
    static constexpr auto partyTaxNo = &PricePreview::customerTaxNo;
    // A sale line keeps its own tax rate and discount.
    static constexpr auto quoted = &PricePreviewItem::fromSellItem;
    static constexpr auto writeDocument = &Invoice80::createPricePreview;

    using Helper = PricePreviewHelper;
    static constexpr auto create = &PricePreviewHelper::createPreview;
    static constexpr auto findAll = &PricePreviewHelper::findPreviews;
    static constexpr auto find = &PricePreviewHelper::findPreview;
    static constexpr auto remove = &PricePreviewHelper::deletePreview;

    static const StoredQuoteSaveDialog::Kind saveKind;
    static const StoredQuoteListDialog::Kind listKind;
};

}  // namespace korval

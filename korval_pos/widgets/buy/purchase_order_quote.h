#pragma once
// A purchase order (goods ordered from a supplier under "211", numbered "PO-…") as the
// stored quote dialogs save, list, print and delete it. Nothing about it is posted.
#include "korval_pos/services/helpers/purchasing/purchase_order_helper.h"
#include "korval_pos/widgets/buy/stored_quote_list_dialog.h"
#include "korval_pos/widgets/buy/stored_quote_save_dialog.h"
#include "korval_shared/documents/invoice_80.h"
#include "korval_shared/models/buy_item.h"
#include "korval_shared/models/purchase_order.h"

namespace korval {

struct PurchaseOrderQuote {
    using Record = PurchaseOrder;
    using CartLine = BuyItem;
    static constexpr auto number = &PurchaseOrder::orderNo;
    static constexpr auto party = &PurchaseOrder::supplier;
    static constexpr auto partyName = &PurchaseOrder::supplierName;
    static constexpr auto partyTaxNo = &PurchaseOrder::supplierTaxNo;
    // No rate and no discount on an order line.
    static constexpr auto quoted = &PurchaseOrderItem::fromBuyItem;
    static constexpr auto writeDocument = &Invoice80::createPurchaseOrder;

    using Helper = PurchaseOrderHelper;
    static constexpr auto create = &PurchaseOrderHelper::createOrder;
    static constexpr auto findAll = &PurchaseOrderHelper::findOrders;
    static constexpr auto find = &PurchaseOrderHelper::findOrder;
    static constexpr auto remove = &PurchaseOrderHelper::deleteOrder;

    static const StoredQuoteSaveDialog::Kind saveKind;
    static const StoredQuoteListDialog::Kind listKind;
};

}  // namespace korval

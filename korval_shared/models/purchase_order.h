#pragma once
// An order of goods from a supplier, kept on this installation only (no sync stamps).
// Read strictly: a missing or unreadable amount, required text or date fails.
#include "korval_shared/utils/date_time.h"
#include "korval_shared/utils/json_fwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace korval {

struct BuyItem;

struct PurchaseOrderItem {
    std::optional<QString> id;
    QString orderId;
    QString item;
    QString name;
    QString unit;
    QString unitName;
    double qty = 0;
    double price = 0;
    double tax = 0;
    double taxPerc = 0;
    double discount = 0;

    static PurchaseOrderItem fromMap(const Json& row);
    Json toMap() const;
    // The order line made from a purchase-cart line: no rate, no discount, no order yet.
    static PurchaseOrderItem fromBuyItem(const BuyItem& line);

    friend bool operator==(const PurchaseOrderItem&, const PurchaseOrderItem&) = default;
};

struct PurchaseOrder {
    std::optional<QString> id;
    QString orderNo;  // "PO-yyyyMMdd-nnnn", drawn when the order is stored
    std::optional<QString> supplier;
    std::optional<QString> supplierName;
    std::optional<QString> supplierTaxNo;
    QString user;
    QString userName;
    double tax = 0;
    double discount = 0;
    double total = 0;
    std::optional<QString> notes;
    std::vector<PurchaseOrderItem> items;
    DateTime createdAt;

    // A row never carries lines: the result has none.
    static PurchaseOrder fromMap(const Json& row);
    Json toMap() const;

    friend bool operator==(const PurchaseOrder&, const PurchaseOrder&) = default;
};

}  // namespace korval

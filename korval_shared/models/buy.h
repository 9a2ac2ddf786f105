#pragma once
// A purchase, or a purchase return (type "Return", invoiceId naming the purchase it
// returns, amounts negated). Table purchases; synchronised with the cloud.
#include "korval_shared/models/buy_item.h"
#include "korval_shared/utils/date_time.h"
#include "korval_shared/utils/json_fwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace korval {

struct Buy {
    std::optional<QString> id;
    std::optional<QString> invoiceId;
    QString supplier;
    QString supplierName;
    std::optional<QString> supplierTaxNo;
    std::optional<QString> supplierInvoiceNo;
    QString user;
    QString userName;
    QString type;  // "Cash", "E-Payment", "Delayed", "Dual" or "Return"
    QString invoiceNo;
    double cash = 0;
    double ePayment = 0;
    double tax = 0;
    double discount = 0;
    double total = 0;
    std::vector<BuyItem> items;
    DateTime createdAt;
    int syncStatus = 0;
    DateTime lastModified = DateTime::now();

    // A row never carries lines: the result has none.
    static Buy fromMap(const Json& row);
    Json toMap() const;
    // Reads a cloud purchase with its nested lines; syncStatus is 1.
    static Buy fromServer(const Json& doc);
    Json toServerCreate() const;
    Json toServerUpdate() const;  // the same document as for a create

    friend bool operator==(const Buy&, const Buy&) = default;
};

}  // namespace korval

#pragma once
// A sale document: a saved sale, a return, a credit or debit note, or an open
// restaurant-table order, with its lines and applied fees.
#include "korval_shared/models/sell_fee.h"
#include "korval_shared/models/sell_item.h"
#include "korval_shared/utils/date_time.h"
#include "korval_shared/utils/json_fwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace korval {

struct Sell {
    std::optional<QString> id{};
    std::optional<QString> invoiceId{};  // the corrected sale, on returns and notes
    QString invoiceNo{};                 // empty until posted
    std::optional<QString> customer{};
    std::optional<QString> customerName{};
    std::optional<QString> customerTaxNo{};
    std::optional<QString> customerPhone{};
    QString user{};
    QString userName{};
    QString type{};  // "Cash", "E-Payment", "Delayed", "Dual", "Return", "CreditNote", "DebitNote", ...
    double cash = 0;
    double ePayment = 0;
    double tax = 0;
    double discount = 0;
    double total = 0;
    std::optional<double> paid{};
    std::optional<QString> address{};
    std::optional<QString> tableId{};
    std::optional<QString> tableName{};
    std::optional<QString> waiter{};
    std::optional<QString> waiterName{};
    QString orderType = QStringLiteral("dineIn");
    QString status = QStringLiteral("closed");
    std::vector<SellItem> items{};
    std::vector<SellFee> fees{};
    DateTime createdAt = DateTime::now();
    int syncStatus = 0;
    DateTime lastModified = DateTime::now();

    // Rows carry no lines or fees; cloud documents nest them under "items" and "fees".
    static Sell fromMap(const Json& row);
    Json toMap() const;
    static Sell fromServer(const Json& doc);
    // Both cloud calls take the same document.
    Json toServerCreate() const;
    Json toServerUpdate() const;
};

}  // namespace korval

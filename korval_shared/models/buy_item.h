#pragma once
// One line of a purchase or purchase return (table purchases_items).
#include "korval_shared/utils/date_time.h"
#include "korval_shared/utils/json_fwd.h"

#include <QString>

#include <optional>

namespace korval {

struct BuyItem {
    std::optional<QString> id;
    QString item;
    QString name;
    std::optional<QString> nameEn;
    QString unit;
    QString unitName;
    std::optional<QString> unitNameEn;
    double qty = 0;
    double price = 0;
    double tax = 0;
    QString invoiceId;
    int syncStatus = 0;
    DateTime lastModified = DateTime::now();
    std::optional<DateTime> expiryDate;

    static BuyItem fromMap(const Json& row);
    // The purchase id is written as "invoiceId", whatever the line's own field holds.
    Json toMap(const QString& purchaseId) const;
    // Reads a line document like a row, with the id from "_id"; syncStatus is 1.
    static BuyItem fromServer(const Json& doc);
    // The nested line document of a purchase; a line's id is not sent.
    Json toServerCreate() const;

    QString displayName() const;
    QString unitDisplayName() const;

    // Per-unit price before tax and the tax in it, from a tax-inclusive purchase
    // price and the item's tax percentage (no tax when the percentage is not above 0).
    struct PriceSplit {
        double price = 0;
        double tax = 0;
    };
    static PriceSplit splitTaxInclusive(double inclusivePrice, double taxPerc);

    friend bool operator==(const BuyItem&, const BuyItem&) = default;
};

}  // namespace korval

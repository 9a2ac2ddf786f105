#pragma once
// A quotation for a customer, built from a sale cart tab and kept on this
// installation only (no sync stamps).
// Read strictly: a missing or unreadable amount, required text or date fails.
#include "korval_shared/models/sell_item.h"
#include "korval_shared/utils/date_time.h"
#include "korval_shared/utils/json_fwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace korval {

struct PricePreviewItem {
    std::optional<QString> id;
    QString previewId;
    QString item;
    QString name;
    QString unit;
    QString unitName;
    double qty = 0;
    double price = 0;
    double tax = 0;
    double taxPerc = 0;
    double discount = 0;

    static PricePreviewItem fromMap(const Json& row);
    Json toMap() const;
    // A cart line as quoted, and back: amounts unchanged, the line's kept tax rate
    // carried both ways so a later price edit taxes as before.
    static PricePreviewItem fromSellItem(const SellItem& line);
    SellItem toSellItem() const;

    friend bool operator==(const PricePreviewItem&, const PricePreviewItem&) = default;
};

struct PricePreview {
    std::optional<QString> id;
    QString previewNo;  // "PV-yyyyMMdd-nnnn", drawn when the preview is stored
    std::optional<QString> customer;
    std::optional<QString> customerName;
    std::optional<QString> customerTaxNo;
    QString user;
    QString userName;
    double tax = 0;
    double discount = 0;
    double total = 0;
    std::optional<QString> notes;
    std::vector<PricePreviewItem> items;
    DateTime createdAt;

    // A row never carries lines: the result has none.
    static PricePreview fromMap(const Json& row);
    Json toMap() const;

    friend bool operator==(const PricePreview&, const PricePreview&) = default;
};

}  // namespace korval

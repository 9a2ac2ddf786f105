#pragma once
// One fee applied to a sale. A discount fee carries its amount and tax with a plus
// sign; whoever totals fees subtracts it.
#include "korval_shared/utils/date_time.h"
#include "korval_shared/utils/json_fwd.h"

#include <QString>

#include <optional>

namespace korval {

struct FeeDefinition;

struct SellFee {
    std::optional<QString> id{};
    QString feeDefinitionId{};  // empty when the fee was made from no definition
    QString name{};
    std::optional<QString> nameEn{};
    double amount = 0;
    double tax = 0;
    QString accountId{};
    QString accountNo{};
    QString accountName{};
    bool taxable = false;
    bool refundable = true;
    bool isDiscount = false;
    int syncStatus = 0;
    DateTime lastModified = DateTime::now();

    // The fee a cart applies from a definition: `net` and `lineTax` are the cart
    // lines' SellItemList totals, `taxRate` the shop's tax as a fraction.
    static SellFee fromCatalog(const FeeDefinition& definition, double net, double lineTax, double taxRate);

    // The row form of "sell_fees"; every stored document is read back with its fees.
    Json toMap(const QString& saleId) const;
    static SellFee fromMap(const Json& row);
    Json toServerSubdoc() const;
    // Throws ConversionError for a flag that is neither a boolean nor null.
    static SellFee fromServerSubdoc(const Json& doc);
};

}  // namespace korval

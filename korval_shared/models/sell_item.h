#pragma once
// One line of a sale. Prices, taxes and discounts are per unit of the line's unit;
// price and discount are before tax.
#include "korval_shared/models/item_unit.h"
#include "korval_shared/utils/date_time.h"
#include "korval_shared/utils/json_fwd.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace korval {

struct SellItem {
    std::optional<QString> id{};
    QString item{};
    QString category{};
    QString name{};
    std::optional<QString> nameEn{};
    QString unit{};
    QString unitName{};
    std::optional<QString> unitNameEn{};
    double qty = 0;
    double price = 0;  // includes the add-ons' prices
    double tax = 0;    // on the undiscounted price, add-ons included
    double discount = 0;
    QString invoiceId{};  // empty while the line sits in a cart
    QStringList extras{};  // add-on item ids, newest first
    // On a return line: the id of the sale line it takes back. Written (row and cloud
    // document) only when set; returns stored before the link have none.
    std::optional<QString> sourceLineId{};
    int syncStatus = 0;
    DateTime lastModified = DateTime::now();
    std::optional<ItemUnit> itemUnit{};  // the unit the line was made from; memory only

    static SellItem fromMap(const Json& row);
    // Writes `saleId` as "invoiceId", whatever the line's own field holds.
    Json toMap(const QString& saleId) const;
    static SellItem fromServer(const Json& doc);
    // The line document nested in a sale document.
    Json toServerUpdate() const;

    SellItem copyWith(std::optional<double> qty = std::nullopt, std::optional<double> price = std::nullopt,
                      std::optional<double> tax = std::nullopt, std::optional<double> discount = std::nullopt) const;

    // What one unit of the line comes to after its discount: the net price, the tax on
    // it at the two-decimal rate, and the discount with the tax it took off. A sale, a
    // return of some of its units, a credit or debit note and the documents showing
    // them all price a unit by this one rule; not rounded.
    struct UnitAmounts {
        double net = 0;
        double tax = 0;
        double discountWithTax = 0;
        double total() const { return net + tax; }
    };
    UnitAmounts unitAmounts() const;

    // Tax rate in percent, to two decimals, derived from the stored per-unit tax.
    double taxPerc() const;
    // Tax of one unit after the line discount, at the two-decimal rate.
    double taxAfterDisc() const;
    // Line total with tax, after the discount; not rounded.
    double totalPrice() const;

    QString displayName() const;
    QString unitDisplayName() const;
};

}  // namespace korval

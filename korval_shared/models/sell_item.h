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
    // The item's tax rate in percent, kept from the catalogue when the line is made, so
    // that a price edit to 0 and back or an add-on switched on and off never loses or
    // shifts the rate. Memory only: a stored line derives its rate from price and tax.
    std::optional<double> itemTaxPerc{};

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

    // Tax rate in percent: the kept item rate, else derived to two decimals from the
    // stored per-unit tax (0 while the price is not above 0).
    double taxPerc() const;
    // Tax of one unit after the line discount, at the two-decimal rate.
    double taxAfterDisc() const;
    // Line total with tax, after the discount; not rounded.
    double totalPrice() const;

    // Edits as the cashier makes them, on the tax-inclusive basis of the catalogue, split
    // at taxPerc(); the sell screen and checkout price a line by these alone.
    // One unit's price with its tax, before the line discount.
    double priceWithTax() const;
    // A new tax-inclusive unit price: price and tax are its split.
    void setPriceWithTax(double inclusive);
    // A discount per unit given with its tax: stored before tax.
    void setDiscountWithTax(double inclusive);
    // The most the discount per unit may come to, tax included, so that the price stays
    // at or above the unit's minimum selling price: whole cents, never negative. A unit
    // without a minimum (0) allows no discount.
    double maxDiscountWithTax(double minSellPrice) const;
    // Add-ons: the add-on's catalogue price (tax included), rounded to the cent with
    // halves away from zero, is split at the line's rate and added to (taken from) one
    // unit's price and tax, so the line's tax-inclusive price moves by exactly that amount.
    // addExtra puts the id first in `extras`; removeExtra takes out its first occurrence
    // and changes nothing when the line does not carry it.
    void addExtra(const QString& addOnId, double addOnPrice);
    bool removeExtra(const QString& addOnId, double addOnPrice);

    QString displayName() const;
    QString unitDisplayName() const;
};

}  // namespace korval

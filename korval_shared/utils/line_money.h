#pragma once
// The money of every trade document, sale or purchase, original or correction: a line's
// net and tax are each rounded to the cent from its unit amounts, its total is their
// sum, and a document's figures are the sums of its lines (and fees). What is stored,
// posted, printed and shown in the carts is figured here and nowhere else.
#include "korval_shared/utils/extensions.h"

#include <optional>
#include <vector>

namespace korval {

struct BuyItem;
struct SellFee;
struct SellItem;

// One line, or the sum of several; every figure is whole cents.
struct LineMoney {
    double grossNet = 0;  // before the line's discount and tax
    double grossTax = 0;  // the tax on grossNet
    double net = 0;       // after the discount, before tax
    double tax = 0;       // the tax on net

    double total() const { return roundMoney(net + tax); }
    double gross() const { return roundMoney(grossNet + grossTax); }
    double discount() const { return roundMoney(grossNet - net); }  // before tax
    double discountWithTax() const { return roundMoney(gross() - total()); }

    LineMoney& operator+=(const LineMoney& other);
};

// A line priced per unit before tax, less a discount per unit before tax, at a tax rate
// in percent (none at 0 or below).
LineMoney lineMoney(double unitPrice, double unitDiscount, double ratePercent, double qty);
// A sale line at its taxPerc(). Quantities keep their sign: a return line comes out
// negative.
LineMoney lineMoney(const SellItem& line);
LineMoney linesMoney(const std::vector<SellItem>& lines);

// A purchase line (also a purchase return's or order's): price and tax per unit as
// stored. A taxed line comes to its unit price with tax × the quantity in cents, its tax
// split out of that total and its net the rest; an untaxed one to price × quantity. Less
// its share of the purchase's discount (cents, before tax), the tax follows the line's
// own rate.
LineMoney purchaseLineMoney(double price, double unitTax, double qty, double discountShare = 0);
LineMoney purchaseLineMoney(const BuyItem& line, double discountShare = 0);

// A purchase's lines with its discount (cents, before tax) spread over them in
// proportion to their nets (centShares), each line's tax following its own rate.
std::vector<double> purchaseDiscountShares(const std::vector<BuyItem>& lines, double discount);
LineMoney purchaseMoney(const std::vector<BuyItem>& lines, double discount);

// Payments as stored: cents, and a payment in full (cash and e-payment coming to the
// total they were given for, within half a cent) still coming to the total, the
// difference taken up by the electronic part when there is one.
struct Payments {
    double cash = 0;
    double ePayment = 0;
};
Payments settledPayments(double cash, double ePayment, double givenTotal, double total);

// Fees as they are added to a document: each fee's amount and tax in cents, a discount
// fee negative.
struct FeesMoney {
    double amount = 0;
    double tax = 0;
    double total() const { return roundMoney(amount + tax); }
};
FeesMoney feesMoney(const std::vector<SellFee>& fees);

// A sale document's figures (a sale, return or note): its lines and its fees.
struct SaleMoney {
    LineMoney lines;
    FeesMoney fees;
    double tax() const { return roundMoney(lines.tax + fees.tax); }
    double total() const { return roundMoney(lines.total() + fees.total()); }
    double discount() const { return lines.discountWithTax(); }  // the lines' discounts with their tax
};
SaleMoney saleMoney(const std::vector<SellItem>& lines, const std::vector<SellFee>& fees);

// `amount` (cents) cut into shares in proportion to `weights`: each share whole cents,
// the cents left by the rounding going to the largest remainders, so that the shares
// add up to the amount exactly. All to the first when no weight is above 0.
std::vector<double> centShares(double amount, const std::vector<double>& weights);

// The unit net (after any discount) at which a line of `qty` (above 0) at `ratePercent`
// comes to exactly `total`, taken from the middle of the range that gives it so that it
// reads back the same once stored; or, when no unit net in [0, maxUnitNet] gives
// exactly that total, the one that gives the nearest total (`exact` false).
struct UnitNet {
    double value = 0;
    bool exact = false;
};
UnitNet unitNetForTotal(double total, double ratePercent, double qty, double maxUnitNet);

}  // namespace korval

#pragma once
// The totals block of the sale, purchase and quotation documents, figured from the
// lines and fees they print so that every total is the sum of the rows above it: the
// lines' net (after line discounts, before tax), each fee (a discount fee subtracts), a
// cart discount (purchases and quotations), the tax, and the total as stored. When the
// stored total says otherwise than the rows (a document posted under other rules, a
// whole return that gives back the sale's fees), the difference is printed as an
// adjustment rather than hidden. Amounts are rounded to cents, as printed.
#include "korval_shared/models/buy.h"
#include "korval_shared/models/sell.h"
#include "korval_shared/utils/extensions.h"

#include <vector>

namespace korval {

// One sale line as the documents print it. Per unit the customer is charged the price
// less the discount, plus the tax on that; the line's net and tax are rounded to cents
// and its total is their sum, so that the lines add up to the document's totals.
struct SaleLineFigures {
    double unitPrice = 0;  // price - discount, before tax
    double unitTax = 0;    // the tax on unitPrice
    double net = 0;        // unitPrice x qty, in cents
    double tax = 0;        // unitTax x qty, in cents
    double total = 0;      // net + tax
};
SaleLineFigures saleLineFigures(const SellItem& line);

struct TotalsRow {
    // Rounding: the stored total is off the rows by no more than their rounding;
    // Adjustment: by more.
    enum class Kind { Net, Fee, Discount, Tax, Rounding, Adjustment, Total, DiscountIncluded };
    Kind kind;
    double amount = 0;
    std::size_t fee = 0;  // Fee rows: the fee's place in the document's fees
};

struct DocumentTotals {
    double net = 0;
    std::vector<double> fees;  // in the document's order, discount fees negative
    double discount = 0;       // a cart discount, as subtracted (negative on a sale)
    double tax = 0;
    double adjustment = 0;     // total - the rows above it
    bool rounding = false;     // the adjustment is within the rows' rounding
    double total = 0;
    // Not a row of the sum: the line discounts with their tax, printed under the total.
    double discountIncluded = 0;

    // The rows to print, in order. Net, discount, tax and adjustment show only when
    // there is something to add up; fees always; the total unless everything is 0;
    // the included discount under the total when there is one.
    std::vector<TotalsRow> rows() const;
    // Whether anything but the total is printed.
    bool hasBreakdown() const;
};

// A sale, return or note. Returns carry their amounts negative whatever their lines'
// sign; notes as stored.
DocumentTotals saleTotals(const Sell& sale);
// A purchase or purchase return (whose lines are stored with positive quantities).
DocumentTotals purchaseTotals(const Buy& purchase);
// The lines' price x quantity, each rounded to cents as printed.
template <class Line>
double linesNet(const std::vector<Line>& lines)
{
    double net = 0;
    for (const Line& line : lines) net += roundMoney(line.price * line.qty);
    return net;
}

// A document whose `lines` are priced before tax under one cart discount (purchase
// orders, price previews).
DocumentTotals plainTotals(double linesNet, double discount, double tax, double total, std::size_t lines);

}  // namespace korval

#pragma once
// The figures the sale, purchase and quotation documents print: each item row at its
// unit price with VAT and its total with VAT, one meaning on every row
// and document, and the totals block, each total from the rows above it: the lines' net
// (before tax), each fee (a discount fee subtracts), a cart discount (purchases and
// purchase orders; subtracted), the tax, and the total as stored. When the stored total says otherwise than the rows (a document
// stored under other rules), the difference is printed as a rounding or an adjustment
// rather than hidden.
#include "korval_shared/models/buy.h"
#include "korval_shared/models/price_preview.h"
#include "korval_shared/models/purchase_order.h"
#include "korval_shared/models/sell.h"
#include "korval_shared/utils/extensions.h"

#include <vector>

namespace korval {

// An amount in cents as a person works it out from printed decimals: a product that
// lands on half a cent goes up (away from zero), whatever its nearest binary value.
double printedCents(double amount);

// One sale line (also a return line, a note's line and a quotation's line) as stored
// and posted (line_money): its net and tax each rounded to the cent, its total their
// sum. The sell screen, the posting and every document take a line's figures from here.
struct SaleLineFigures {
    double unitPrice = 0;  // price - discount, before tax; not rounded
    double unitTax = 0;    // the tax on unitPrice; not rounded
    double unitGross = 0;  // what one unit is charged, tax included, in cents
    double net = 0;        // in cents
    double tax = 0;        // in cents
    double total = 0;      // net + tax
};
SaleLineFigures saleLineFigures(const SellItem& line);

// A unit price as a row prints it: two decimals or, where a fractional quantity needs
// them for the row to work out, a few more; grouped ("1,234.50", "185.955").
struct PrintedPrice {
    double value = 0;
    int decimals = 2;
    QString text() const;
};

// An item row as every sale and purchase document prints it: what one unit is charged
// with its VAT and the row's total with its VAT as stored, the price × the quantity
// coming to that total to the cent: in cents where that does, else with the decimals
// it takes.
struct PrintedRow {
    PrintedPrice price;
    double amount = 0;  // the row's total with its tax
    double tax = 0;     // the row's tax
};
PrintedRow saleRow(const SellItem& line);

// A purchase, purchase-return or purchase-order line, stored priced before tax, with its
// net and tax as stored (purchaseLineMoney).
PrintedRow pricedRow(double price, double unitTax, double qty);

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
    double discount = 0;       // a cart discount, printed with the document's sign and subtracted
    double tax = 0;
    double adjustment = 0;     // total - the rows above it
    bool rounding = false;     // the adjustment is within the rows' rounding
    double total = 0;
    // Not a row of the sum: the line discounts with their tax, printed under the total.
    double discountIncluded = 0;

    // The rows to print, in order, each signed as it adds up to the total (the discount
    // row is the discount taken off). Net, discount, tax and adjustment show only when
    // there is something to add up; fees always; the total unless everything is 0;
    // the included discount under the total when there is one.
    std::vector<TotalsRow> rows() const;
    // Whether anything but the total is printed.
    bool hasBreakdown() const;
};

// A sale, return or note. Returns carry their amounts negative whatever their lines'
// sign; notes as stored.
DocumentTotals saleTotals(const Sell& sale);
// A price preview: its lines are priced as a sale's, its total as stored.
DocumentTotals previewTotals(const PricePreview& preview);
// A purchase or purchase return (whose lines are stored with positive quantities).
DocumentTotals purchaseTotals(const Buy& purchase);
// A purchase order: its lines before tax under one cart discount.
DocumentTotals orderTotals(const PurchaseOrder& order);

// How a correction was settled, as stored, each part positive: a return's refund out of
// the till (its cash) and taken off the customer's account (the rest); a debit note's
// raise paid into the till and still owed on the customer's account. Printed under the
// total, each part that is not 0.
struct CorrectionSettlement {
    double paidOut = 0;
    double offAccount = 0;
    double paidIn = 0;
    double owed = 0;
};
CorrectionSettlement correctionSettlement(const Sell& document);

// The quantity a line prints: a return's goods go back, whatever sign it was stored with.
double printedQty(double qty, bool isReturn);

}  // namespace korval

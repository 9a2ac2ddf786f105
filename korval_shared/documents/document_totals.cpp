#include "korval_shared/documents/document_totals.h"

#include "korval_shared/models/sell_item_list.h"
#include "korval_shared/utils/extensions.h"
#include "korval_shared/utils/line_money.h"

#include <cmath>

namespace korval {

namespace {

bool isReturn(const QString& type) { return type == QLatin1String("Return"); }

// A return gives money back whatever sign its lines were stored with.
double outgoing(double value, bool refund) { return refund ? -std::abs(value) : value; }

// Cents as printed; never a negative zero.
double cents(double value) { return roundMoney(value) + 0.0; }

// Rounds every figure to cents and puts what the rows leave of the total into the
// adjustment; `roundedFigures` figures were rounded on their way (half a cent each).
DocumentTotals settled(DocumentTotals t, std::size_t roundedFigures)
{
    t.net = cents(t.net);
    double sum = t.net;
    for (double& fee : t.fees) sum += fee = cents(fee);
    t.discount = cents(t.discount);
    t.tax = cents(t.tax);
    t.total = cents(t.total);
    t.discountIncluded = cents(t.discountIncluded);
    t.adjustment = cents(t.total - sum - t.discount - t.tax);
    t.rounding = std::abs(t.adjustment) <= 0.005 * static_cast<double>(roundedFigures + 1) + 1e-9;
    return t;
}

}  // namespace

SaleLineFigures saleLineFigures(const SellItem& line)
{
    SaleLineFigures f;
    const SellItem::UnitAmounts unit = line.unitAmounts();
    f.unitPrice = unit.net;
    f.unitTax = unit.tax;
    const LineMoney money = lineMoney(line);  // as stored and posted
    f.net = money.net;
    f.tax = money.tax;
    f.total = money.total();
    return f;
}

bool DocumentTotals::hasBreakdown() const
{
    return !fees.empty() || discount != 0 || tax != 0 || adjustment != 0;
}

std::vector<TotalsRow> DocumentTotals::rows() const
{
    using Kind = TotalsRow::Kind;
    std::vector<TotalsRow> out;
    const bool breakdown = hasBreakdown();
    if (breakdown) out.push_back({Kind::Net, net});
    for (std::size_t i = 0; i < fees.size(); ++i) out.push_back({Kind::Fee, fees[i], i});
    if (discount != 0) out.push_back({Kind::Discount, discount});
    if (tax != 0) out.push_back({Kind::Tax, tax});
    if (adjustment != 0) out.push_back({rounding ? Kind::Rounding : Kind::Adjustment, adjustment});
    if (breakdown || total != 0) out.push_back({Kind::Total, total});
    if (discountIncluded != 0) out.push_back({Kind::DiscountIncluded, discountIncluded});
    return out;
}

DocumentTotals saleTotals(const Sell& sale)
{
    const bool refund = isReturn(sale.type);
    DocumentTotals t;
    for (const SellItem& line : sale.items) {
        const SaleLineFigures f = saleLineFigures(line);
        t.net += f.net;
        t.tax += f.tax;
    }
    t.net = outgoing(t.net, refund);
    t.tax = outgoing(t.tax, refund);
    for (const SellFee& fee : sale.fees) {
        t.fees.push_back(fee.isDiscount ? -fee.amount : fee.amount);
        t.tax += fee.isDiscount ? -fee.tax : fee.tax;
    }
    t.total = sale.total;
    t.discountIncluded = outgoing(SellItemList::totalDiscTaxInclusive(sale.items), refund);
    return settled(t, 2 * sale.items.size() + 2 * sale.fees.size());
}

DocumentTotals purchaseTotals(const Buy& purchase)
{
    return plainTotals(outgoing(linesNet(purchase.items), isReturn(purchase.type)), purchase.discount, purchase.tax, purchase.total,
                       purchase.items.size());
}

DocumentTotals plainTotals(double linesNet, double discount, double tax, double total, std::size_t lines)
{
    DocumentTotals t;
    t.net = linesNet;
    t.discount = -discount;
    t.tax = tax;
    t.total = total;
    return settled(t, lines);
}

}  // namespace korval

#include "korval_shared/documents/document_totals.h"

#include "korval_shared/models/payment_kind.h"
#include "korval_shared/models/sell_item_list.h"
#include "korval_shared/utils/extensions.h"
#include "korval_shared/utils/line_money.h"

#include <algorithm>
#include <cmath>

namespace korval {

namespace {

// A return gives money back whatever sign its lines were stored with.
double outgoing(double value, bool refund) { return refund ? -std::abs(value) : value; }

// Cents as printed; never a negative zero.
double cents(double value) { return printedCents(value) + 0.0; }

// What one unit is charged, as a row prints it: in cents when that times the quantity
// comes to the row's total to the cent, as a person works it out; else to the fewest
// more decimals that do (a weighed 1.5 kg at 185.955: 185.96 × 1.5 is 278.94, 185.955 ×
// 1.5 the 278.93 stored). A row whose net and tax each rounded away from their sum's
// rounding has no such figure of its own: the nearest price that works out stands.
PrintedPrice workingPrice(double unit, double qty, double amount)
{
    const PrintedPrice inCents{cents(unit), 2};
    if (!std::isfinite(unit) || !std::isfinite(qty) || !std::isfinite(amount) || qty == 0) return inCents;
    const double target = cents(amount);
    const auto worksOut = [&](double steps, double scale) { return cents(steps / scale * qty) == target; };
    for (int decimals = 2; decimals <= 6; ++decimals) {
        const double scale = std::pow(10.0, decimals);
        if (const double steps = std::round(unit * scale); worksOut(steps, scale)) return {steps / scale + 0.0, decimals};
    }
    for (int decimals = 2; decimals <= 6; ++decimals) {
        const double scale = std::pow(10.0, decimals);
        const double nearest = std::round(unit * scale);
        // The prices a cent of the total leaves room for, a step or two either side.
        const double reach = std::min(std::ceil(scale / (100 * std::abs(qty))) + 1, 1000.0);
        for (double i = 1; i <= reach; ++i) {
            const double below = nearest - i, above = nearest + i;
            const bool belowFirst = std::abs(below - unit * scale) <= std::abs(above - unit * scale);
            for (const double steps : {belowFirst ? below : above, belowFirst ? above : below})
                if (worksOut(steps, scale)) return {steps / scale + 0.0, decimals};
        }
    }
    return inCents;
}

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
    t.adjustment = cents(t.total - sum + t.discount - t.tax);
    t.rounding = std::abs(t.adjustment) <= 0.005 * static_cast<double>(roundedFigures + 1) + 1e-9;
    return t;
}

// The sale rule over any list of sale lines: the nets and taxes of the rows.
template <class Lines>
DocumentTotals saleLines(const Lines& lines, bool refund)
{
    DocumentTotals t;
    for (const SellItem& line : lines) {
        const SaleLineFigures f = saleLineFigures(line.copyWith(printedQty(line.qty, refund)));
        t.net += f.net;
        t.tax += f.tax;
    }
    t.net = outgoing(t.net, refund);
    t.tax = outgoing(t.tax, refund);
    return t;
}

// Lines priced before tax under one cart discount, with the stored tax and total.
template <class Line>
DocumentTotals pricedLines(const std::vector<Line>& lines, bool refund, double discount, double tax, double total)
{
    DocumentTotals t;
    for (const Line& line : lines) t.net += purchaseLineMoney(line.price, line.tax, printedQty(line.qty, refund)).grossNet;
    t.discount = discount;
    t.tax = tax;
    t.total = total;
    return settled(t, lines.size());
}

}  // namespace

double printedCents(double amount)
{
    if (!std::isfinite(amount)) return amount;
    const double hundredths = amount * 100;
    // Products of a few decimals carry their binary error far below a millionth of a
    // cent: snapped to that, a half cent is exactly a half. Beyond 2^52 millionths the
    // binary value is all there is.
    if (std::abs(hundredths) < 4.5e9) return std::round(std::round(hundredths * 1e6) / 1e6) / 100;
    return roundMoney(amount);
}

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
    f.unitGross = cents(unit.total());
    return f;
}

QString PrintedPrice::text() const
{
    if (!std::isfinite(value)) return DoubleActions::formatCurrency(value);
    const QString fixed = fixedDecimals(value, decimals);
    const qsizetype dot = fixed.indexOf(QLatin1Char('.'));
    const bool negative = fixed.startsWith(QLatin1Char('-'));
    const QString whole = fixed.mid(negative ? 1 : 0, dot - (negative ? 1 : 0));
    QString out = negative ? QStringLiteral("-") : QString();
    for (qsizetype i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0) out += QLatin1Char(',');
        out += whole[i];
    }
    return out + fixed.mid(dot);
}

PrintedRow saleRow(const SellItem& line)
{
    const SaleLineFigures f = saleLineFigures(line);
    return {workingPrice(f.unitPrice + f.unitTax, line.qty, f.total), f.total, f.tax};
}

PrintedRow pricedRow(double price, double unitTax, double qty)
{
    const LineMoney money = purchaseLineMoney(price, unitTax, qty);  // as stored
    return {workingPrice(price + unitTax, qty, money.gross()), money.gross(), money.grossTax};
}

CorrectionSettlement correctionSettlement(const Sell& document)
{
    CorrectionSettlement s;
    const double total = roundMoney(std::abs(document.total));
    switch (documentTypeOf(document.type).value_or(DocumentType::CreditNote)) {
    case DocumentType::Return:
        s.paidOut = std::min(roundMoney(std::abs(document.cash)), total);
        s.offAccount = roundMoney(total - s.paidOut);
        break;
    case DocumentType::DebitNote:
        s.paidIn = std::min(roundMoney(std::abs(document.paid.value_or(0))), total);
        s.owed = roundMoney(total - s.paidIn);
        break;
    case DocumentType::CreditNote: break;
    }
    return s;
}

double printedQty(double qty, bool isReturn) { return isReturn ? -std::abs(qty) : qty; }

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
    // Printed with the sign it is added with, so that the printed rows add up to the total.
    if (discount != 0) out.push_back({Kind::Discount, -discount + 0.0});
    if (tax != 0) out.push_back({Kind::Tax, tax});
    if (adjustment != 0) out.push_back({rounding ? Kind::Rounding : Kind::Adjustment, adjustment});
    if (breakdown || total != 0) out.push_back({Kind::Total, total});
    if (discountIncluded != 0) out.push_back({Kind::DiscountIncluded, discountIncluded});
    return out;
}

DocumentTotals saleTotals(const Sell& sale)
{
    const bool refund = documentTypeOf(sale.type) == DocumentType::Return;
    DocumentTotals t = saleLines(sale.items, refund);
    // The discount the sale stored: a sum of unrounded unit discounts may miss it by a cent.
    t.discountIncluded = outgoing(sale.discount, refund);
    for (const SellFee& fee : sale.fees) {
        t.fees.push_back(fee.isDiscount ? -fee.amount : fee.amount);
        t.tax += fee.isDiscount ? -fee.tax : fee.tax;
    }
    t.total = sale.total;
    return settled(t, 2 * sale.items.size() + 2 * sale.fees.size());
}

DocumentTotals previewTotals(const PricePreview& preview)
{
    std::vector<SellItem> lines;
    for (const PricePreviewItem& item : preview.items) lines.push_back(item.toSellItem());
    DocumentTotals t = saleLines(lines, false);
    t.discountIncluded = preview.discount;
    t.total = preview.total;
    return settled(t, 2 * lines.size());
}

DocumentTotals purchaseTotals(const Buy& purchase)
{
    const bool refund = documentTypeOf(purchase.type) == DocumentType::Return;
    return pricedLines(purchase.items, refund, purchase.discount, purchase.tax, purchase.total);
}

DocumentTotals orderTotals(const PurchaseOrder& order)
{
    return pricedLines(order.items, false, order.discount, order.tax, order.total);
}

}  // namespace korval

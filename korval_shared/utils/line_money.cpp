#include "korval_shared/utils/line_money.h"

#include "korval_shared/models/buy_item.h"
#include "korval_shared/models/sell_fee.h"
#include "korval_shared/models/sell_item.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace korval {

namespace {

// Cents held in binary differ from their decimal by far less than this.
constexpr double kNoise = 1e-7;

bool sameCents(double a, double b) { return std::abs(a - b) < kNoise; }

// A price split into its net and tax adds back up to the cents it was typed in only
// within the binary error of the split: it is those cents again.
double onTheCent(double value)
{
    const double cents = std::round(value * 100);
    return std::abs(value * 100 - cents) < 1e-6 ? cents / 100 : value;
}

// Cents of a product of a few decimals as a person works it out: its binary error is far
// below a millionth of a cent, so a half cent is a half and goes up (away from zero).
double halfCentUp(double value)
{
    const double hundredths = value * 100;
    if (!std::isfinite(hundredths) || std::abs(hundredths) >= 4.5e9) return roundMoney(value) + 0.0;
    return std::round(std::round(hundredths * 1e6) / 1e6) / 100 + 0.0;
}

// The first x in (lo, hi] at which the non-decreasing f reaches v, given f(lo) < v <= f(hi).
template <class F>
double firstReaching(const F& f, double v, double lo, double hi)
{
    for (int i = 0; i < 200; ++i) {
        const double mid = lo + (hi - lo) / 2;
        if (!(mid > lo && mid < hi)) break;
        if (f(mid) >= v - kNoise) hi = mid;
        else lo = mid;
    }
    return hi;
}

}  // namespace

LineMoney& LineMoney::operator+=(const LineMoney& other)
{
    grossNet = roundMoney(grossNet + other.grossNet);
    grossTax = roundMoney(grossTax + other.grossTax);
    net = roundMoney(net + other.net);
    tax = roundMoney(tax + other.tax);
    return *this;
}

LineMoney lineMoney(double unitPrice, double unitDiscount, double ratePercent, double qty)
{
    const bool taxed = ratePercent > 0;
    const double unitNet = unitPrice - unitDiscount;
    LineMoney m;
    m.grossNet = roundMoney(unitPrice * qty) + 0.0;
    m.grossTax = taxed ? roundMoney(unitPrice * (ratePercent / 100) * qty) + 0.0 : 0.0;
    m.net = roundMoney(unitNet * qty) + 0.0;
    m.tax = taxed ? roundMoney(unitNet * (ratePercent / 100) * qty) + 0.0 : 0.0;
    return m;
}

LineMoney lineMoney(const SellItem& line) { return lineMoney(line.price, line.discount, line.taxPerc(), line.qty); }

LineMoney linesMoney(const std::vector<SellItem>& lines)
{
    LineMoney sum;
    for (const SellItem& line : lines) sum += lineMoney(line);
    return sum;
}

LineMoney purchaseLineMoney(double price, double unitTax, double qty, double discountShare)
{
    LineMoney m;
    const double unitGross = price + unitTax;
    if (unitTax != 0 && unitGross != 0) {
        // Priced with its tax: the line comes to that price × the quantity, and the tax is
        // split out of that total, so that net and tax cannot each round away from it.
        const double total = halfCentUp(onTheCent(unitGross) * qty);
        m.grossTax = halfCentUp(total * (unitTax / unitGross));
        m.grossNet = roundMoney(total - m.grossTax) + 0.0;
    } else {
        m.grossNet = roundMoney(price * qty) + 0.0;
    }
    if (discountShare == 0) {
        m.net = m.grossNet;
        m.tax = m.grossTax;
        return m;
    }
    m.net = roundMoney(m.grossNet - discountShare) + 0.0;
    m.tax = price > 0 ? roundMoney(m.net * (unitTax / price)) + 0.0 : 0.0;
    return m;
}

LineMoney purchaseLineMoney(const BuyItem& line, double discountShare)
{
    return purchaseLineMoney(line.price, line.tax, line.qty, discountShare);
}

std::vector<double> purchaseDiscountShares(const std::vector<BuyItem>& lines, double discount)
{
    std::vector<double> nets;
    nets.reserve(lines.size());
    for (const BuyItem& line : lines) nets.push_back(purchaseLineMoney(line).grossNet);
    return centShares(discount, nets);
}

LineMoney purchaseMoney(const std::vector<BuyItem>& lines, double discount)
{
    const std::vector<double> shares = purchaseDiscountShares(lines, discount);
    LineMoney sum;
    for (std::size_t i = 0; i < lines.size(); ++i) sum += purchaseLineMoney(lines[i], shares[i]);
    return sum;
}

Payments settledPayments(double cash, double ePayment, double givenTotal, double total)
{
    Payments p{roundMoney(cash) + 0.0, roundMoney(ePayment) + 0.0};
    if (std::abs(cash + ePayment - givenTotal) < 0.0051) {
        if (p.ePayment > 0) p.ePayment = roundMoney(total - p.cash) + 0.0;
        else p.cash = roundMoney(total - p.ePayment) + 0.0;
    }
    return p;
}

FeesMoney feesMoney(const std::vector<SellFee>& fees)
{
    FeesMoney sum;
    for (const SellFee& fee : fees) {
        const double sign = fee.isDiscount ? -1 : 1;
        sum.amount = roundMoney(sum.amount + sign * roundMoney(fee.amount));
        sum.tax = roundMoney(sum.tax + sign * roundMoney(fee.tax));
    }
    return sum;
}

SaleMoney saleMoney(const std::vector<SellItem>& lines, const std::vector<SellFee>& fees)
{
    return {linesMoney(lines), feesMoney(fees)};
}

std::vector<double> centShares(double amount, const std::vector<double>& weights)
{
    std::vector<double> shares(weights.size(), 0.0);
    if (weights.empty()) return shares;
    const long long cents = std::llround(roundMoney(amount) * 100);
    double whole = 0;
    for (double w : weights) whole += std::max(0.0, w);
    if (!(whole > 0)) {
        shares.front() = static_cast<double>(cents) / 100;
        return shares;
    }
    const long long sign = cents < 0 ? -1 : 1;
    const long long magnitude = cents * sign;
    std::vector<long long> given(weights.size());
    std::vector<double> remainder(weights.size());
    long long left = magnitude;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        const double exact = static_cast<double>(magnitude) * std::max(0.0, weights[i]) / whole;
        given[i] = static_cast<long long>(std::floor(exact + kNoise));
        remainder[i] = exact - static_cast<double>(given[i]);
        left -= given[i];
    }
    std::vector<std::size_t> order(weights.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return remainder[a] > remainder[b]; });
    for (std::size_t k = 0; left > 0 && k < order.size(); ++k, --left) ++given[order[k]];
    for (std::size_t i = 0; i < weights.size(); ++i) shares[i] = static_cast<double>(sign * given[i]) / 100;
    return shares;
}

UnitNet unitNetForTotal(double total, double ratePercent, double qty, double maxUnitNet)
{
    const auto f = [&](double x) { return lineMoney(x, 0, ratePercent, qty).total(); };
    if (!(qty > 0) || !(maxUnitNet > 0)) return {0, sameCents(total, 0)};
    const double top = f(maxUnitNet);
    if (total >= top - kNoise) return {maxUnitNet, sameCents(total, top)};
    if (total <= kNoise) return {0, sameCents(total, 0)};

    // The range of unit nets that give `value`, starting at `start`: its middle.
    const auto middleFrom = [&](double start, double value) {
        const double end = firstReaching(f, value + 0.005, start, maxUnitNet);
        return start + (end - start) / 2;
    };
    const double reaching = firstReaching(f, total, 0, maxUnitNet);
    const double above = f(reaching);
    if (sameCents(above, total)) return {middleFrom(reaching, total), true};

    // The total falls between two steps: the nearer of the two, the lower on a tie.
    const double below = f(std::nextafter(reaching, 0.0));
    if (total - below <= above - total + kNoise) {
        const double start = below > kNoise ? firstReaching(f, below, 0, reaching) : 0.0;
        return {start + (reaching - start) / 2, false};
    }
    return {middleFrom(reaching, above), false};
}

}  // namespace korval

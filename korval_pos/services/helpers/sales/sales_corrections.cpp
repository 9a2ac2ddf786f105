// Returns, credit notes and debit notes of a stored sale.
#include "korval_pos/services/helpers/access/role_check.h"
#include "korval_pos/services/helpers/accounting/account_helper.h"
#include "korval_pos/services/helpers/accounting/journal_entry_helper.h"
#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/helpers/devices/document_counters.h"
#include "korval_pos/services/helpers/record_values.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_shared/utils/extensions.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace korval {

namespace {

const QString kSales = QStringLiteral("sales");
// Amounts compared with a sale's total are sums of doubles; a hair above is not above.
constexpr double kCent = 0.005;

QString lineKey(const SellItem& line) { return line.item + QLatin1Char('_') + line.unit; }

// Shortest text that reads back to the number, whole numbers with ".0".
QString quantityText(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) text += QStringLiteral(".0");
    return text;
}

void addQuantityNotPositive(WriteProblems& problems, const SellItem& line)
{
    problems.add({RefusalCode::CorrectionQuantityNotPositive, {line.name}},
                 QStringLiteral("Item ") + line.name + QStringLiteral(" quantity must be positive"));
}

void addPriceNotPositive(WriteProblems& problems, const SellItem& line)
{
    problems.add({RefusalCode::PriceAdjustmentNotPositive, {line.name}},
                 QStringLiteral("Price adjustment for ") + line.name + QStringLiteral(" must be positive"));
}

const SellItem* sourceLineOfUnit(const Sell& source, const QString& unit)
{
    for (const SellItem& l : source.items)
        if (l.unit == unit) return &l;
    return nullptr;
}

}  // namespace

double SalesHelper::calculateSubtotal(const std::vector<SellItem>& lines) { return linesMoney(lines).grossNet; }

double SalesHelper::calculateTotalTax(const std::vector<SellItem>& lines) { return linesMoney(lines).tax; }

double SalesHelper::calculateTotalDiscount(const std::vector<SellItem>& lines)
{
    return linesMoney(lines).discountWithTax();
}

double SalesHelper::calculateTotalWithTax(const std::vector<SellItem>& lines) { return linesMoney(lines).total(); }

QHash<QString, double> SalesHelper::getReturnedQuantitiesForSale(const QString& saleId) const
{
    QHash<QString, double> returned;
    const auto returns =
        findSales(Filter("invoiceId = ? AND type = ?", {jText(saleId), jText(storedType(DocumentType::Return))}));
    for (const Sell& r : returns)
        for (const SellItem& line : r.items) returned[lineKey(line)] += -line.qty;
    return returned;
}

double SalesHelper::earlierCorrections(const QString& saleId) const
{
    const auto row = database().queryOne(
        QStringLiteral("SELECT TOTAL(ABS(total)) AS t FROM sales WHERE invoiceId = ? AND type IN (?, ?)"),
        {jText(saleId), jText(storedType(DocumentType::Return)), jText(storedType(DocumentType::CreditNote))});
    return row ? (*row)["t"].get<double>() : 0.0;
}

namespace {

QString feeKey(const SellFee& fee)
{
    return fee.feeDefinitionId + QLatin1Char('\n') + fee.name + QLatin1Char('\n') + fee.accountId +
           (fee.isDiscount ? QStringLiteral("\n-") : QStringLiteral("\n+"));
}

bool sameCents(double a, double b) { return std::abs(a - b) < 0.001; }

// A two-decimal rate a stored line reads back unchanged from its price and tax.
bool rateSurvivesStoring(double price, double rate)
{
    return std::abs(roundMoney(price * rate / 100 / price * 100) - rate) <= 1e-9;
}

// The two-decimal rate, in hundredths of a percent, nearest `from` and within two points
// of it, at which `qty` units of `price` less `discount` carry exactly `tax`: only the
// few rates whose tax rounds to it are tried.
std::optional<long long> rateForTax(double price, double discount, double qty, double tax, long long from)
{
    const double base = (price - discount) * qty;
    if (!(base > 0) || !(price > 0) || !(tax > 0)) return std::nullopt;
    const long long lo = std::max({static_cast<long long>(std::floor((tax - 0.005) / base * 10000)) - 1, from - 200, 1LL});
    const long long hi = std::min(static_cast<long long>(std::ceil((tax + 0.005) / base * 10000)) + 1, from + 200);
    std::optional<long long> best;
    for (long long h = lo; h <= hi; ++h) {
        const double rate = static_cast<double>(h) / 100;
        if (!rateSurvivesStoring(price, rate) || !sameCents(lineMoney(price, discount, rate, qty).tax, tax)) continue;
        if (!best || std::llabs(h - from) < std::llabs(*best - from)) best = h;
    }
    return best;
}

// VAT alone: credit notes took a line's whole net but, each rounded on its own, a cent
// or two less of its VAT. The line comes back at a net too small to reach a cent, with
// no discount of its own, at the two-decimal rate that gives exactly that VAT.
bool settleTaxAlone(SellItem& line, double tax)
{
    const double qty = line.qty;
    for (const double base : {0.004, 0.0045, 0.003, 0.002, 0.001}) {
        const double price = base / qty;
        const double rate = roundMoney(tax / base * 100);
        if (!(rate > 0) || !rateSurvivesStoring(price, rate)) continue;
        const LineMoney m = lineMoney(price, 0, rate, qty);
        if (!sameCents(m.net, 0) || !sameCents(m.tax, tax)) continue;
        line.price = price;
        line.discount = 0;
        line.tax = price * rate / 100;
        line.itemTaxPerc.reset();
        return true;
    }
    return false;
}

// Prices `line` so that it comes to exactly `net` and `tax`: the unit net that gives
// the net, and the two-decimal rate nearest the line's that gives the tax on it (the
// rate a stored line reads back from its price and tax). False, the line left as it
// is, when none does.
bool settleNetAndTax(SellItem& line, double net, double tax, double maxUnitNet)
{
    const double qty = line.qty;
    if (!(qty > 0)) return false;
    if (sameCents(net, 0) && tax > 0) return settleTaxAlone(line, tax);
    const UnitNet unit = unitNetForTotal(net, 0, qty, maxUnitNet);
    if (!unit.exact) return false;
    const double discount = line.discount;
    const double price = unit.value + discount;
    const auto fits = [&](double rate) {
        const LineMoney m = lineMoney(price, discount, rate, qty);
        return sameCents(m.net, net) && sameCents(m.tax, tax);
    };
    const auto apply = [&](double rate) {
        line.price = price;
        line.tax = rate > 0 ? price * rate / 100 : 0.0;
        line.itemTaxPerc.reset();
    };
    if (!(tax > 0)) {
        if (!fits(0)) return false;
        apply(0);
        return true;
    }
    if (!(price > 0) || !(net > 0)) return false;
    const std::optional<long long> rate = rateForTax(price, discount, qty, tax, std::llround(tax / net * 10000));
    if (!rate || !fits(static_cast<double>(*rate) / 100)) return false;
    apply(static_cast<double>(*rate) / 100);
    return true;
}

// The rest of a line as two rows of the same sale line, together exactly `net` and
// `tax`, for when no one rate gives both: on a net of some hundreds a hundredth of a
// percent moves the VAT by several cents. Two rows reach every cent once their nets
// are a little apart (a unit or two of money moved from one to the other) and their
// rates move against each other. All units but one and one when there are two or more
// whole units, else the whole part and the fraction, else two halves.
std::optional<std::pair<SellItem, SellItem>> settledInTwoRows(const SellItem& line, double net, double tax,
                                                              double soldUnitNet)
{
    const double qty = line.qty;
    if (!(qty > 0) || !(net > 0) || !(tax > 0)) return std::nullopt;
    const double whole = std::floor(qty + 1e-9);
    const double second = qty - whole < 1e-9 && whole >= 2 ? 1.0 : whole >= 1 && qty - whole >= 1e-9 ? qty - whole : qty / 2;
    const double first = qty - second;
    const double share = roundMoney(net * first / qty);
    const long long from = std::llround(tax / net * 10000);  // hundredths of a percent
    const auto unitPrice = [&](double rowNet, double rowQty) -> std::optional<double> {
        const UnitNet unit = unitNetForTotal(rowNet, 0, rowQty, std::max({soldUnitNet, 2 * rowNet / rowQty, 0.01}));
        if (!unit.exact || !(unit.value + line.discount > 0)) return std::nullopt;
        return unit.value + line.discount;
    };
    const auto row = [&](double rowQty, double price, long long hundredths) {
        SellItem out = line;
        out.qty = rowQty;
        out.price = price;
        out.tax = price * (static_cast<double>(hundredths) / 100) / 100;
        out.itemTaxPerc.reset();
        return out;
    };
    // The first row's net moves from its share, its rate a hundredth at a time from the
    // line's; the second row takes what is left of both.
    static constexpr double kMoves[] = {0, 0.01, -0.01, 0.02, -0.02, 1, -1, 2, -2, 5, -5, 10, -10, 25, -25, 50, -50};
    for (const double move : kMoves) {
        const double net1 = roundMoney(share + move);
        const double net2 = roundMoney(net - net1);
        if (!(net1 > 0) || !(net2 > 0)) continue;
        const std::optional<double> price1 = unitPrice(net1, first), price2 = unitPrice(net2, second);
        if (!price1 || !price2 || !sameCents(lineMoney(*price1, line.discount, 0, first).net, net1) ||
            !sameCents(lineMoney(*price2, line.discount, 0, second).net, net2))
            continue;
        for (long long step = 0; step <= 100; ++step)
            for (const long long rate1 : {from - step, from + step}) {
                if (!(rate1 > 0) || !rateSurvivesStoring(*price1, static_cast<double>(rate1) / 100)) continue;
                const double tax2 =
                    roundMoney(tax - lineMoney(*price1, line.discount, static_cast<double>(rate1) / 100, first).tax);
                const std::optional<long long> rate2 =
                    rateForTax(*price2, line.discount, second, tax2, std::llround(tax2 / net2 * 10000));
                if (!rate2) continue;
                return std::pair{row(first, *price1, rate1), row(second, *price2, *rate2)};
            }
    }
    return std::nullopt;
}

}  // namespace

SalesHelper::ReturnBasis SalesHelper::returnBasis(const Sell& source) const
{
    ReturnBasis basis;
    const std::size_t n = source.items.size();
    basis.lines.resize(n);
    QHash<QString, std::size_t> byId;
    for (std::size_t i = 0; i < n; ++i) {
        const SellItem& l = source.items[i];
        if (l.id) byId.insert(*l.id, i);
        const LineMoney sold = lineMoney(l);
        basis.lines[i].paidNet = sold.net;
        basis.lines[i].paidTax = sold.tax;
    }
    const auto linkedIndex = [&](const SellItem& line) -> std::optional<std::size_t> {
        if (line.sourceLineId)
            if (auto it = byId.constFind(*line.sourceLineId); it != byId.cend()) return *it;
        return std::nullopt;
    };
    const auto addReturned = [&](std::size_t i, double qty, const LineMoney& m, double part) {
        ReturnBasis::Line& b = basis.lines[i];
        b.returnedQty += qty;
        b.returnedNet = roundMoney(b.returnedNet + std::abs(m.net) * part);
        b.returnedTax = roundMoney(b.returnedTax + std::abs(m.tax) * part);
    };

    QHash<QString, FeesMoney> feesBack;  // by feeKey
    std::vector<const SellItem*> unlinked;
    const std::vector<Sell> corrections =
        findSales(Filter("invoiceId = ? AND type IN (?, ?, ?)",
                         {jText(idText(source.id)), jText(storedType(DocumentType::Return)),
                          jText(storedType(DocumentType::CreditNote)), jText(storedType(DocumentType::DebitNote))}));
    for (const Sell& doc : corrections) {
        const std::optional<DocumentType> kind = documentTypeOf(doc.type);
        if (kind == DocumentType::Return) {
            basis.earlier += std::abs(doc.total);
            // What it refunded beyond the till came off the debit notes still owed.
            basis.raiseOwed = roundMoney(basis.raiseOwed - std::max(std::abs(doc.total) - std::abs(doc.cash), 0.0));
            for (const SellItem& line : doc.items) {
                if (const auto i = linkedIndex(line)) addReturned(*i, -line.qty, lineMoney(line), 1);
                else unlinked.push_back(&line);
            }
            for (const SellFee& fee : doc.fees) {
                FeesMoney& back = feesBack[feeKey(fee)];
                back.amount = roundMoney(back.amount + std::abs(fee.amount));
                back.tax = roundMoney(back.tax + std::abs(fee.tax));
            }
            continue;
        }
        const double sign = kind == DocumentType::CreditNote ? -1 : 1;
        if (kind == DocumentType::CreditNote) basis.earlier += std::abs(doc.total);
        else basis.debits += doc.total;
        // A debit note is owed on a named customer's account until it is paid; the unpaid
        // part of its raise is taken off that account first when its goods come back.
        // One an older file posted on a heading is owed by no one.
        const double unpaid = kind == DocumentType::DebitNote && std::abs(doc.total) >= kCent && namesCustomer(doc.customer)
                                  ? std::clamp((std::abs(doc.total) - std::abs(doc.paid.value_or(0))) / std::abs(doc.total), 0.0, 1.0)
                                  : 0.0;
        if (unpaid > 0) {
            basis.raiseOwed = roundMoney(basis.raiseOwed + std::abs(doc.total) * unpaid);
            if (!basis.raiseOwedBy) basis.raiseOwedBy = doc.customer;
        }
        // A note's line names its sale line; older ones are matched by item, unit and
        // quantity, else to the first line of their item and unit.
        std::vector<bool> used(n, false);
        for (const SellItem& line : doc.items) {
            std::optional<std::size_t> at = linkedIndex(line);
            for (std::size_t i = 0; !at && i < n; ++i)
                if (!used[i] && lineKey(source.items[i]) == lineKey(line) && sameCents(source.items[i].qty, line.qty)) at = i;
            for (std::size_t i = 0; !at && i < n; ++i)
                if (lineKey(source.items[i]) == lineKey(line)) at = i;
            if (!at) continue;
            used[*at] = true;
            const LineMoney m = lineMoney(line);
            ReturnBasis::Line& b = basis.lines[*at];
            b.paidNet = roundMoney(b.paidNet + sign * std::abs(m.net));
            b.paidTax = roundMoney(b.paidTax + sign * std::abs(m.tax));
            if (unpaid > 0) b.raisedOwed = roundMoney(b.raisedOwed + (std::abs(m.net) + std::abs(m.tax)) * unpaid);
        }
    }
    basis.raiseOwed = std::max(basis.raiseOwed, 0.0);
    // Return lines stored before lines were named fill the lines of their item and unit
    // in order; what is left over weighs on the last of them.
    for (const SellItem* line : unlinked) {
        double left = -line->qty;
        const double whole = left;
        const LineMoney m = lineMoney(*line);
        std::optional<std::size_t> last;
        for (std::size_t i = 0; i < n && left > 0; ++i) {
            if (lineKey(source.items[i]) != lineKey(*line)) continue;
            last = i;
            const double room = std::max(source.items[i].qty - basis.lines[i].returnedQty, 0.0);
            const double take = std::min(left, room);
            if (take > 0) {
                addReturned(i, take, m, take / whole);
                left -= take;
            }
        }
        if (last && left > 0) addReturned(*last, left, m, left / whole);
    }
    // What earlier returns gave back of each fee, the first fees of a kind filled first.
    basis.feesBack.resize(source.fees.size());
    for (std::size_t k = 0; k < source.fees.size(); ++k) {
        const SellFee& fee = source.fees[k];
        FeesMoney& pool = feesBack[feeKey(fee)];
        FeesMoney& back = basis.feesBack[k];
        back.amount = std::min(pool.amount, roundMoney(fee.amount));
        back.tax = std::min(pool.tax, roundMoney(fee.tax));
        pool.amount = roundMoney(pool.amount - back.amount);
        pool.tax = roundMoney(pool.tax - back.tax);
    }
    return basis;
}

SalesHelper::ReturnQuote SalesHelper::quoteReturn(const Sell& source, const ReturnBasis& basis,
                                                  const std::vector<double>& quantities)
{
    ReturnQuote quote;
    const std::size_t n = std::min(source.items.size(), basis.lines.size());
    const auto taken = [&](std::size_t i) { return i < quantities.size() ? std::max(quantities[i], 0.0) : 0.0; };
    bool any = false, everything = true;
    for (std::size_t i = 0; i < n; ++i) {
        const SellItem& sold = source.items[i];
        const ReturnBasis::Line& b = basis.lines[i];
        const double left = sold.qty - b.returnedQty;
        const double take = taken(i);
        if (left - take > 1e-9) everything = false;
        if (!(take > 0)) continue;
        any = true;
        // The line's share of the discount it was sold with, by quantity: its returns
        // together give back exactly that, however their rows are priced.
        if (sold.qty > 0) {
            const double given = lineMoney(sold).discountWithTax();
            const double after = std::min(b.returnedQty + take, sold.qty);
            quote.discount += roundMoney(given * after / sold.qty) - roundMoney(given * b.returnedQty / sold.qty);
        }
        // What is left of the line to give back; a part of it in proportion, the rest of
        // the line all of it, so that the line comes back to the cent.
        double net = std::max(roundMoney(b.paidNet - b.returnedNet), 0.0);
        double tax = std::max(roundMoney(b.paidTax - b.returnedTax), 0.0);
        const bool rest = !(take < left - 1e-9);
        if (!rest) {
            net = roundMoney(net * take / left);
            tax = roundMoney(tax * take / left);
        }
        SellItem line = sold;
        line.id.reset();
        line.sourceLineId = sold.id;
        line.qty = take;
        const double wanted = roundMoney(net + tax);
        const LineMoney asSold = lineMoney(line);
        // The rest of a line must give back its net and its VAT each to the cent, or a
        // cent of VAT and revenue stays behind when notes rounded them apart.
        const bool settled = rest ? sameCents(asSold.net, net) && sameCents(asSold.tax, tax)
                                  : sameCents(asSold.total(), wanted);
        if (!settled) {
            // The unit price that comes to it, the line's discount and tax rate kept.
            const double rate = line.taxPerc();
            const double top = std::max({sold.price - sold.discount, 2 * wanted / take, 0.01});
            const UnitNet unit = unitNetForTotal(wanted, rate, take, top);
            line.price = unit.value + sold.discount;
            line.tax = rate > 0 ? line.price * rate / 100 : 0.0;
            if (rest && !settleNetAndTax(line, net, tax, std::max({sold.price - sold.discount, 2 * net / take, 0.01}))) {
                // No one rate gives both: two rows of the line do; else the total above.
                if (auto rows = settledInTwoRows(line, net, tax, sold.price - sold.discount)) {
                    quote.lines.push_back(std::move(rows->first));
                    quote.lines.push_back(std::move(rows->second));
                    continue;
                }
            }
        }
        quote.lines.push_back(std::move(line));
    }
    quote.completes = any && everything;
    quote.discount = roundMoney(quote.discount) + 0.0;

    std::vector<double> nets;
    for (std::size_t i = 0; i < n; ++i) nets.push_back(std::max(lineMoney(source.items[i]).net, 0.0));
    for (std::size_t k = 0; k < source.fees.size(); ++k) {
        const SellFee& fee = source.fees[k];
        const FeesMoney back = k < basis.feesBack.size() ? basis.feesBack[k] : FeesMoney{};
        double amount = 0, tax = 0;
        if (quote.completes) {
            // Nothing is owed for goods that all came back: what is left of a discount
            // fee, and of a fee that is given back with the goods.
            if (!fee.isDiscount && !fee.refundable) continue;
            amount = roundMoney(fee.amount) - back.amount;
            tax = roundMoney(fee.tax) - back.tax;
        } else if (fee.isDiscount && any) {
            // Each returned unit's share of the discount, by its line's net; shares of a
            // line reached step by step add up to the line's share.
            const std::vector<double> amounts = centShares(fee.amount, nets);
            const std::vector<double> taxes = centShares(fee.tax, nets);
            for (std::size_t i = 0; i < n; ++i) {
                const double q = source.items[i].qty, take = taken(i);
                if (!(take > 0) || !(q > 0)) continue;
                const double before = basis.lines[i].returnedQty, after = std::min(before + take, q);
                amount += roundMoney(amounts[i] * after / q) - roundMoney(amounts[i] * before / q);
                tax += roundMoney(taxes[i] * after / q) - roundMoney(taxes[i] * before / q);
            }
        }
        amount = std::max(roundMoney(amount), 0.0);
        tax = std::max(roundMoney(tax), 0.0);
        if (amount < kCent && tax < kCent) continue;
        SellFee part = fee;
        part.id.reset();
        part.amount = amount;
        part.tax = tax;
        quote.fees.push_back(std::move(part));
    }
    quote.money = saleMoney(quote.lines, quote.fees);

    // A sale paid at once whose prices debit notes raised on account: the returned
    // units' share of the raise still owed comes off the account, the rest out of the
    // till; the last return takes off all that is left of it.
    const std::optional<PaymentKind> paid = PaymentKind::fromStored(source.type);
    if (paid && paid->paysNow() && basis.raiseOwed >= kCent && any) {
        double share = 0;
        if (quote.completes) {
            share = basis.raiseOwed;
        } else {
            for (std::size_t i = 0; i < n; ++i) {
                const double q = source.items[i].qty, take = taken(i), raised = basis.lines[i].raisedOwed;
                if (!(take > 0) || !(q > 0) || !(raised > 0)) continue;
                const double before = basis.lines[i].returnedQty, after = std::min(before + take, q);
                share += roundMoney(raised * after / q) - roundMoney(raised * before / q);
            }
        }
        quote.offAccount = std::clamp(roundMoney(share), 0.0, std::min(basis.raiseOwed, roundMoney(quote.money.total())));
        if (quote.offAccount >= kCent) quote.offAccountOf = basis.raiseOwedBy;
    }
    return quote;
}

SalesHelper::ReturnPlan SalesHelper::planReturn(const Sell& source, const std::vector<SellItem>& given,
                                                bool fullReturn) const
{
    ReturnPlan plan;
    WriteProblems& errors = plan.errors;
    if (documentTypeOf(source.type) == DocumentType::Return)
        errors.add({RefusalCode::ReturnOfReturn}, QStringLiteral("Cannot return a return transaction"));
    if (!fullReturn && given.empty())
        errors.add({RefusalCode::SaleReturnWithoutLines}, QStringLiteral("Return must have items for partial return"));
    const qint64 days = source.createdAt.toQDateTime().secsTo(DateTime::now().toQDateTime()) / 86400;
    if (days > kReturnWindowDays)
        errors.add({RefusalCode::ReturnPeriodExpired, {QString::number(kReturnWindowDays)}},
                   QStringLiteral("Return period expired (%1 days limit)").arg(kReturnWindowDays));

    const ReturnBasis basis = returnBasis(source);
    const std::size_t n = source.items.size();
    const auto left = [&](std::size_t i) { return source.items[i].qty - basis.lines[i].returnedQty; };
    bool anyLeft = false;
    for (std::size_t i = 0; i < n; ++i) anyLeft = anyLeft || left(i) > 0;
    if (!anyLeft) {
        errors.add({RefusalCode::SaleFullyReturned}, QStringLiteral("This invoice has already been fully returned"));
        return plan;
    }

    std::vector<double> quantities(n, 0.0);
    WriteProblems lineErrors;
    if (fullReturn)
        for (std::size_t i = 0; i < n; ++i) quantities[i] = std::max(left(i), 0.0);
    const auto indexWithId = [&](const QString& id) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < n; ++i)
            if (idText(source.items[i].id) == id) return i;
        return std::nullopt;
    };
    // Given lines are checked for a full return too, as the dialog may send them.
    std::vector<double> taken(n, 0.0);  // by this return, per sale line
    for (const SellItem& line : given) {
        // The sale line it names; a line copied from the sale carries that line's id;
        // otherwise the first line of its unit with something left, else the first.
        std::optional<std::size_t> at = line.sourceLineId ? indexWithId(*line.sourceLineId)
                                         : line.id         ? indexWithId(*line.id)
                                                           : std::nullopt;
        if (!at && !line.sourceLineId) {
            for (std::size_t i = 0; !at && i < n; ++i)
                if (source.items[i].unit == line.unit && left(i) - taken[i] > 0) at = i;
            for (std::size_t i = 0; !at && i < n; ++i)
                if (source.items[i].unit == line.unit) at = i;
        }
        if (!at) {
            lineErrors.add({RefusalCode::LineNotInSale, {line.name}},
                           QStringLiteral("Item ") + line.name + QStringLiteral(" not found in original sale"));
            continue;
        }
        const double remaining = left(*at) - taken[*at];
        if (remaining <= 0)
            lineErrors.add({RefusalCode::LineFullyReturned, {line.name}},
                           QStringLiteral("Item ") + line.name + QStringLiteral(" has already been fully returned"));
        else if (line.qty > remaining)
            lineErrors.add({RefusalCode::ReturnQuantityAboveRemaining, {line.name, quantityText(remaining)}},
                           QStringLiteral("Return quantity for ") + line.name +
                               QStringLiteral(" exceeds remaining returnable quantity (") + quantityText(remaining) +
                               QLatin1Char(')'));
        else if (!(line.qty > 0))
            addQuantityNotPositive(lineErrors, line);
        else {
            taken[*at] += line.qty;
            if (!fullReturn) quantities[*at] += line.qty;
        }
    }

    plan.quote = quoteReturn(source, basis, quantities);
    // Returns and credit notes together never give back more than was paid: the sale
    // and its debit notes.
    if (plan.quote.money.total() + basis.earlier > source.total + basis.debits + kCent)
        errors.add({RefusalCode::ReturnAboveSaleTotal}, QStringLiteral("Return amount cannot exceed original sale total"));
    errors.append(lineErrors);
    return plan;
}

WriteProblems SalesHelper::validateReturn(const Sell& source, const std::vector<SellItem>& lines, bool fullReturn) const
{
    return planReturn(source, lines, fullReturn).errors;
}

bool SalesHelper::namesCustomer(const std::optional<QString>& accountId) const
{
    if (!accountId || accountId->isEmpty()) return false;
    const std::optional<Account> account = accountById(*accountId);
    return account && !account->isGeneral && account->accountNo != QLatin1String(FixedAccountNo::customers);
}

std::vector<Account> SalesHelper::noteCustomers() const
{
    std::vector<Account> out;
    for (const Account& a : m_ledger.accounts())
        if (a.parentNo == QLatin1String(FixedAccountNo::customers) && !a.isGeneral && a.id) out.push_back(a);
    return out;
}

std::vector<double> SalesHelper::heldQuantities(const Sell& source) const
{
    const ReturnBasis basis = returnBasis(source);
    std::vector<double> held;
    for (std::size_t i = 0; i < source.items.size(); ++i)
        held.push_back(std::max(source.items[i].qty - basis.lines[i].returnedQty, 0.0));
    return held;
}

double SalesHelper::standingTotal(const Sell& source) const
{
    const ReturnBasis basis = returnBasis(source);
    return roundMoney(source.total + basis.debits - basis.earlier);
}

namespace {

// A note prices only what the customer still holds of the line each names (else the
// first line of its unit): a line above it is refused, never cut down, so that nothing
// is charged or credited on goods that came back. Lines naming no sale line, and
// quantities that are no positive number, are left for the other checks.
void addLinesAboveHeld(WriteProblems& errors, const Sell& source, const std::vector<double>& held,
                       const std::vector<SellItem>& lines)
{
    std::vector<double> asked(held.size(), 0.0);
    for (const SellItem& line : lines) {
        // The line it names (a line copied from the sale carries that line's id), else
        // the first of its unit with something held, else the first of its unit.
        const QString* named = line.sourceLineId ? &*line.sourceLineId : line.id ? &*line.id : nullptr;
        std::optional<std::size_t> at;
        for (std::size_t i = 0; !at && named && i < source.items.size(); ++i)
            if (source.items[i].id == *named) at = i;
        for (std::size_t i = 0; !at && !line.sourceLineId && i < source.items.size() && i < held.size(); ++i)
            if (source.items[i].unit == line.unit && held[i] - asked[i] > 1e-9) at = i;
        for (std::size_t i = 0; !at && !line.sourceLineId && i < source.items.size(); ++i)
            if (source.items[i].unit == line.unit) at = i;
        if (!at || *at >= held.size() || !(line.qty > 0) || !std::isfinite(line.qty)) continue;
        asked[*at] += line.qty;
        if (!(held[*at] > 0))
            errors.add({RefusalCode::LineFullyReturned, {line.name}},
                       QStringLiteral("Item ") + line.name + QStringLiteral(" has already been fully returned"));
        else if (asked[*at] > held[*at] + 1e-9)
            errors.add({RefusalCode::NoteQuantityAboveHeld, {line.name, quantityText(held[*at])}},
                       QStringLiteral("Note quantity for ") + line.name +
                           QStringLiteral(" exceeds what the customer still holds (") + quantityText(held[*at]) +
                           QLatin1Char(')'));
    }
}

}  // namespace

WriteProblems SalesHelper::validateCreditNote(const Sell& source, const std::vector<SellItem>& lines) const
{
    WriteProblems errors;
    if (isCorrection(source.type))
        errors.add({RefusalCode::CreditNoteNotAllowed}, QStringLiteral("Cannot create credit note for this transaction type"));
    if (lines.empty())
        errors.add({RefusalCode::CreditNoteWithoutLines}, QStringLiteral("Credit note must have price adjustments"));
    // A line on goods that came back, or above what is still held, is refused for that
    // line: its own reason, never the sale's total it would also pass.
    WriteProblems held;
    if (!isCorrection(source.type)) addLinesAboveHeld(held, source, heldQuantities(source), lines);
    if (!held.empty()) errors.append(held);
    else if (calculateTotalWithTax(lines) + earlierCorrections(idText(source.id)) > source.total + kCent)
        errors.add({RefusalCode::CreditAboveSaleTotal}, QStringLiteral("Credit amount cannot exceed original sale total"));
    for (const SellItem& line : lines) {
        if (!sourceLineOfUnit(source, line.unit))
            errors.add({RefusalCode::LineNotInSale, {line.name}},
                       QStringLiteral("Item ") + line.name + QStringLiteral(" not found in original sale"));
        else if (line.qty <= 0)
            addQuantityNotPositive(errors, line);
        else if (line.price <= 0)
            addPriceNotPositive(errors, line);
    }
    return errors;
}

WriteProblems SalesHelper::validateDebitNote(const Sell& source, const std::vector<SellItem>& lines) const
{
    WriteProblems errors;
    if (documentTypeOf(source.type) == DocumentType::Return)
        errors.add({RefusalCode::DebitNoteOfReturn}, QStringLiteral("Cannot create debit note for return transaction"));
    if (lines.empty())
        errors.add({RefusalCode::DebitNoteWithoutLines}, QStringLiteral("Debit note must have price adjustments"));
    for (const SellItem& line : lines) {
        if (line.qty <= 0) addQuantityNotPositive(errors, line);
        if (line.price <= 0) addPriceNotPositive(errors, line);
    }
    return errors;
}

Outcome<Sell> SalesHelper::processReturn(const User& actor, const QString& saleId, const std::vector<SellItem>& lines,
                                         const QString& reason, ReturnKind kind)
{
    return postCorrection(actor, DocumentType::Return, saleId, lines, reason, kind);
}

Outcome<Sell> SalesHelper::createCreditNote(const User& actor, const QString& saleId,
                                            const std::vector<SellItem>& lines, const QString& reason)
{
    return postCorrection(actor, DocumentType::CreditNote, saleId, lines, reason, ReturnKind::Lines);
}

Outcome<Sell> SalesHelper::createDebitNote(const User& actor, const QString& saleId, const std::vector<SellItem>& lines,
                                           const QString& reason, const std::optional<QString>& owedBy)
{
    return postCorrection(actor, DocumentType::DebitNote, saleId, lines, reason, ReturnKind::Lines, owedBy);
}

Outcome<Sell> SalesHelper::postCorrection(const User& actor, DocumentType kind, const QString& saleId,
                                          const std::vector<SellItem>& givenLines, const QString& reason,
                                          ReturnKind returnKind, const std::optional<QString>& owedBy)
{
    const bool fullReturn = returnKind == ReturnKind::WholeDocument;
    // Returns and notes are made from the sales list; its role is the one that corrects.
    if (auto refused = missingRole(actor, {QStringLiteral("sales")})) return *refused;
    // The document is the acting user's.
    const QString userId = idText(actor.id);
    const QString& userName = actor.name;
    const bool isReturn = kind == DocumentType::Return;
    const QString failurePrefix = isReturn                              ? QStringLiteral("Error processing return: ")
                                  : kind == DocumentType::CreditNote ? QStringLiteral("Error creating credit note: ")
                                                                     : QStringLiteral("Error creating debit note: ");
    try {
        // The checks read what earlier documents took back; they and the write share one
        // transaction so that nothing can come between them.
        SqliteDatabase::Transaction tx(database());
        const std::optional<Sell> source = findSale(saleId);
        // An open table order is not a sale yet: there is nothing to correct.
        if (!source || source->status == QLatin1String("open")) {
            reportValidationError(kSales, QString(), QStringLiteral("Original sale not found"));
            return Refusal{RefusalCode::RecordMissing};
        }
        // A correction is dated now: never inside a closed period.
        const DateTime now = DateTime::now();
        if (auto refused = refusedFileGone()) return *refused;
        if (auto refused = refusedInClosedPeriod(now)) return *refused;
        std::vector<SellItem> lines = givenLines;
        std::vector<SellFee> fees;
        double returnDiscount = 0;  // a return's share of the sale's discount
        double offAccount = 0;  // of a return's refund, taken off what the customer owes
        std::optional<QString> offAccountOf;
        // Who owes a debit note's raise: the sale's customer, else the one named; none
        // when it is paid at once into the till.
        std::optional<Account> debtor;
        WriteProblems errors;
        if (kind == DocumentType::DebitNote) {
            if (namesCustomer(source->customer)) debtor = accountById(*source->customer);
            else if (owedBy && !owedBy->isEmpty()) {
                debtor = accountById(*owedBy);
                if (!debtor || !namesCustomer(owedBy) ||
                    debtor->parentNo.value_or(QString()) != QLatin1String(FixedAccountNo::customers)) {
                    debtor.reset();
                    errors.add({RefusalCode::DebitNoteOwedByNoCustomer},
                               QStringLiteral("The debit note's amount must be owed by a customer's own account"));
                }
            }
        }
        if (isReturn) {
            ReturnPlan plan = planReturn(*source, givenLines, fullReturn);
            errors = std::move(plan.errors);
            offAccount = plan.quote.offAccount;
            offAccountOf = plan.quote.offAccountOf;
            returnDiscount = plan.quote.discount;
            lines = std::move(plan.quote.lines);
            fees = std::move(plan.quote.fees);
        } else {
            errors.append(kind == DocumentType::CreditNote ? validateCreditNote(*source, lines)
                                                           : validateDebitNote(*source, lines));
        }
        if (errors.empty()) errors = RecordValues::correctionLines(givenLines, isReturn);
        if (errors.empty() && !isReturn && !isCorrection(source->type))
            addLinesAboveHeld(errors, *source, heldQuantities(*source), lines);
        if (!errors.empty()) {
            reportValidationError(kSales, QString(), errors.logText());
            return errors.refusals();
        }

        // A return gives back what was paid for its goods (quoteReturn); a note its lines.
        const SaleMoney money = saleMoney(lines, fees);
        const double amount = money.total();
        const double tax = money.tax();
        const double discount = isReturn ? returnDiscount : money.discount();

        using Counter = DocumentCounters::Counter;
        const DocumentCounters::Numbers numbers = m_counters.take({Counter::Sell, Counter::JournalEntry});
        Sell document;
        document.invoiceId = source->id;
        document.invoiceNo = numbers.sell;
        document.type = storedType(kind);
        document.total = isReturn ? -amount : amount;
        // Cash is what left the till: nothing of a sale on account.
        const std::optional<PaymentKind> sourcePaid = PaymentKind::fromStored(source->type);
        const bool paidAtTill = sourcePaid && sourcePaid->paysNow();
        document.cash = isReturn && paidAtTill ? -roundMoney(amount - offAccount) : 0;
        document.tax = isReturn ? -tax : tax;
        document.discount = isReturn ? -discount : 0;
        document.paid = isReturn ? -amount : kind == DocumentType::CreditNote ? amount : 0;
        document.customer = source->customer;
        document.customerName = source->customerName;
        // A return of a walk-in sale that takes its refund off the account a debit note
        // left owing names that customer: the paper says whose account it came off.
        if (isReturn && offAccountOf && !namesCustomer(source->customer))
            if (const std::optional<Account> owing = accountById(*offAccountOf)) {
                document.customer = owing->id;
                document.customerName = owing->name;
            }
        if (kind == DocumentType::DebitNote && debtor) {
            document.customer = debtor->id;
            document.customerName = debtor->name;
        } else if (kind == DocumentType::DebitNote) {
            // Paid at once into the till.
            document.paid = amount;
            document.cash = amount;
        }
        document.customerTaxNo = source->customerTaxNo;
        document.address = source->address;
        document.user = userId;
        document.userName = userName;
        document.createdAt = now;

        Json row = document.toMap();
        const QString id = rowId(row);
        document.id = id;
        stampWrite(row);
        database().insert(kSales, row);

        std::vector<SellItem> rows;
        rows.reserve(lines.size());
        for (const SellItem& line : lines) {
            SellItem stored = line;
            stored.extras = QStringList{reason};
            if (isReturn) stored.qty = -line.qty;
            rows.push_back(std::move(stored));
        }
        insertLines(id, rows);
        // The fees given back, negated as the return's lines are.
        for (SellFee fee : fees) {
            fee.id.reset();
            fee.amount = -roundMoney(fee.amount);
            fee.tax = -roundMoney(fee.tax);
            database().insert(QStringLiteral("sell_fees"), fee.toMap(id));
        }
        // Notes adjust prices only; returns bring the goods back.
        if (isReturn)
            moveLinesStock(
                stockedLines(lines), QStringLiteral("IN"), QStringLiteral("Return ") + document.invoiceNo,
                [](const SellItem&) { return QStringLiteral("Items returned by customer"); }, userId, document.createdAt,
                tx);

        // Goods that were paid nothing for (credited in full) come back with no entry.
        const bool anything = std::abs(money.lines.net) + std::abs(money.lines.tax) + std::abs(money.fees.amount) +
                                  std::abs(money.fees.tax) >= kCent;
        if (anything)
            postEntry(buildCorrectionEntry(kind, document, *source, money, fees, userId, userName, numbers.journalEntry,
                                           offAccountOf),
                      tx);

        std::optional<Sell> storedDocument = findSale(id);
        if (!storedDocument) return Refusal{RefusalCode::RecordMissing};
        announce(kSales, idText(storedDocument->id), RecordOp::Create);
        tx.commit();
        return *storedDocument;
    } catch (const Refused& e) {
        reportValidationError(kSales, QString(), failurePrefix + QString::fromUtf8(e.what()));
        return e.refusal;
    } catch (const std::exception& e) {
        reportValidationError(kSales, QString(), failurePrefix + QString::fromUtf8(e.what()));
        return Refusal{RefusalCode::DocumentNotPosted, {QString::fromUtf8(e.what())}};
    }
}

JournalEntry SalesHelper::buildCorrectionEntry(DocumentType kind, const Sell& document, const Sell& source,
                                               const SaleMoney& money, const std::vector<SellFee>& fees,
                                               const QString& userId, const QString& userName,
                                               const QString& serialNo,
                                               const std::optional<QString>& offAccountOf) const
{
    const auto customerOr125 = [&]() -> std::optional<Account> {
        if (source.customer)
            if (auto a = accountById(*source.customer)) return a;
        return accountByNo(QString::fromLatin1(FixedAccountNo::customers));
    };
    const auto require = [&](const char* no) {
        auto a = accountByNo(QString::fromLatin1(no));
        if (!a) throw Refused::missingAccount((no));
        return *a;
    };
    const auto worth = [](double amount) { return amount >= kCent; };
    const double amount = money.total();

    JournalEntry entry;
    std::vector<JournalEntryLine> lines;
    if (kind == DocumentType::DebitNote) {
        const Account revenue = require(FixedAccountNo::salesRevenue);
        // Owed by the named customer, else paid into the till: never owed on a heading.
        if (namesCustomer(document.customer)) {
            const auto customer = accountById(*document.customer);
            if (!customer) throw Refused::missingAccount((FixedAccountNo::customers));
            lines.push_back(entryLineFor(*customer, amount, true, QStringLiteral("AR raise")));
        } else {
            lines.push_back(entryLineFor(require(FixedAccountNo::cash), amount, true, QStringLiteral("Cash")));
        }
        lines.push_back(entryLineFor(revenue, money.lines.net, false, QStringLiteral("Additional revenue")));
        if (worth(money.lines.tax))
            lines.push_back(entryLineFor(require(FixedAccountNo::vat), money.lines.tax, false,
                                         QStringLiteral("Additional revenue VAT")));
        entry.type = QStringLiteral("debit_note");
        entry.sourceType = QStringLiteral("Sell");
        entry.note = QStringLiteral("Debit Note ") + document.invoiceNo;
    } else {
        const Account returns = require(FixedAccountNo::salesReturns);
        std::optional<Account> refundFrom;
        QString refundNote;
        const std::optional<PaymentKind> paid = PaymentKind::fromStored(source.type);
        if (paid && paid->paysNow()) {
            refundFrom = require(FixedAccountNo::cash);
            refundNote = QStringLiteral("Cash refund");
        } else if (paid) {
            refundFrom = customerOr125();
            if (!refundFrom) throw Refused::missingAccount((FixedAccountNo::customers));
            refundNote = QStringLiteral("AR reduction");
        } else {
            throw Refused("No refund account for a sale of type " + source.type.toStdString());
        }
        // The lines' refund before tax is a sales return, their VAT goes back through the
        // VAT account; a fee given back comes off its own account and its VAT off the VAT
        // account, as the sale posted it (a discount fee the other way round).
        lines.push_back(entryLineFor(returns, money.lines.net, true, QStringLiteral("Sales returns")));
        if (worth(money.lines.tax))
            lines.push_back(entryLineFor(require(FixedAccountNo::vat), money.lines.tax, true,
                                         QStringLiteral("Sales returns VAT")));
        for (const SellFee& fee : fees) {
            const bool debit = !fee.isDiscount;
            const double feeAmount = roundMoney(fee.amount), feeTax = roundMoney(fee.tax);
            if (worth(feeAmount)) {
                const auto account = accountById(fee.accountId);
                if (!account) throw Refused("The account of the fee " + fee.name.toStdString() + " is missing");
                lines.push_back(entryLineFor(*account, feeAmount, debit, fee.name));
            }
            if (worth(feeTax))
                lines.push_back(entryLineFor(require(FixedAccountNo::vat), feeTax, debit, fee.name + QStringLiteral(" VAT")));
        }
        // A refund of a sale paid at once pays out of the till only what the return did
        // not take off the debit notes still owed on account.
        const double offAccount =
            kind == DocumentType::Return && paid && paid->paysNow() ? roundMoney(amount - std::abs(document.cash)) : 0.0;
        if (worth(offAccount)) {
            const auto customer = offAccountOf ? accountById(*offAccountOf) : customerOr125();
            if (!customer) throw Refused::missingAccount((FixedAccountNo::customers));
            lines.push_back(entryLineFor(*customer, offAccount, false, QStringLiteral("AR reduction")));
            if (worth(roundMoney(amount - offAccount)))
                lines.push_back(entryLineFor(*refundFrom, roundMoney(amount - offAccount), false, refundNote));
        } else {
            lines.push_back(entryLineFor(*refundFrom, amount, false, refundNote));
        }
        entry.type = QStringLiteral("sale_return");
        entry.sourceType = QStringLiteral("SellReturn");
        entry.note = (kind == DocumentType::Return ? QStringLiteral("Return ") : QStringLiteral("Credit Note ")) +
                     document.invoiceNo;
    }
    entry.serialNo = serialNo;
    entry.createdAt = document.createdAt;
    entry.date = document.createdAt;
    entry.sourceId = document.id;
    entry.user = userId;
    entry.userName = userName;
    entry.lines = std::move(lines);
    return entry;
}

}  // namespace korval

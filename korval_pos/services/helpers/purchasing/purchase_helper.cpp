/*
 * Records purchases and returns, reads them back with their lines, and applies changes that come
 * from the cloud. A document is checked first, its problems gathered in a WriteProblems, and then
 * written in one transaction: header, lines, stock changes with their movements, and vouchers.
 * Returns share the purchases table, linked to their purchase by invoiceId, with money negated and
 * quantities positive. A deletion from the cloud finds what was posted here by reference text,
 * user and time, and undoes it before the rows go.
 */
#include "korval_pos/services/helpers/purchasing/purchase_helper.h"

#include "korval_pos/services/helpers/access/role_check.h"
#include "korval_pos/services/helpers/accounting/account_helper.h"
#include "korval_pos/services/helpers/accounting/bond_helper.h"
#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/helpers/catalogue/stock_ledger.h"
#include "korval_pos/services/helpers/catalogue/stock_movement_helper.h"
#include "korval_pos/services/helpers/devices/document_counters.h"
#include "korval_pos/services/helpers/list_query_sql.h"
#include "korval_pos/services/helpers/record_values.h"
#include "korval_pos/services/helpers/server_apply.h"
#include "korval_shared/models/bond.h"
#include "korval_shared/models/item.h"
#include "korval_shared/models/payment_kind.h"
#include "korval_shared/models/stock_movement.h"
#include "korval_shared/models/user.h"
#include "korval_shared/utils/extensions.h"
#include "korval_shared/utils/line_money.h"

#include <QHash>

#include <cmath>
#include <stdexcept>

namespace korval {

namespace {

// The column invoiceId means two things: in purchases_items it is the header a line belongs to, in
// purchases it is the original purchase that a return was made from.
const QString kPurchases = QStringLiteral("purchases");
const QString kLines = QStringLiteral("purchases_items");

// The refusal, with the account number in it, is what the caller gets back through refusals(); the
// English text goes to the log through logText().
void addMissingAccount(WriteProblems& problems, const char* accountNo)
{
    problems.add({RefusalCode::AccountMissing, {QString::fromLatin1(accountNo)}},
                 QStringLiteral("Account ") + QLatin1String(accountNo) + QStringLiteral(" not found"));
}

void addMissingSupplier(WriteProblems& problems, const QString& supplierName)
{
    problems.add({RefusalCode::SupplierAccountMissing, {supplierName}}, QStringLiteral("Supplier account not found"));
}

}  // namespace

PurchaseHelper::PurchaseHelper(SqliteDatabase& database, DatabaseListener* listener, Ledger& ledger,
                               DocumentCounters& counters, StockLedger& stock, StockMovementHelper& movements,
                               BondHelper& bonds)
    : DataAccessHelper(database, listener),
      m_ledger(ledger),
      m_counters(counters),
      m_stock(stock),
      m_movements(movements),
      m_bonds(bonds)
{
}

// --- reads ---------------------------------------------------------------------------

std::optional<Buy> PurchaseHelper::rereadPurchase(const QString& id) const { return findPurchase(id); }

// Lines are attached by the same call that the list read uses, so the one purchase is put in a
// vector of one and taken out again.
std::optional<Buy> PurchaseHelper::findPurchase(const QString& id) const
{
    const std::optional<Json> row = selectById(kPurchases, id);
    if (!row) return std::nullopt;
    std::vector<Buy> one{Buy::fromMap(*row)};
    attachLines(one, kLines, QStringLiteral("invoiceId"), &Buy::items, &BuyItem::fromMap);
    return one.front();
}

// The limit and offset apply to the headers alone; lines are attached afterwards to the purchases
// that were selected, so a page of 20 means 20 purchases however many lines they have.
std::vector<Buy> PurchaseHelper::findPurchases(const Filter& filter, std::optional<int> limit,
                                               std::optional<int> offset, const std::optional<SqlText>& orderBy) const
{
    std::vector<Buy> out =
        toRecords<Buy>(selectRows(kPurchases, filter, Page{.limit = limit, .offset = offset, .orderBy = orderBy}));
    attachLines(out, kLines, QStringLiteral("invoiceId"), &Buy::items, &BuyItem::fromMap);
    return out;
}

long long PurchaseHelper::countPurchases(const Filter& filter) const { return countRows(kPurchases, filter); }

ListPage<Buy> PurchaseHelper::listPurchases(const ListRequest& request) const
{
    static const ListShape shape{.searched = {likeOn("invoiceNo"), likeOn("supplierName"), likeOn("userName")},
                                 .amountColumn = SqlText("total"),
                                 .dateColumn = SqlText("createdAt")};
    const Filter base = request.type ? Filter("type = ?", {jText(*request.type)}) : Filter{};
    const ListSql sql = listSql(shape, request.list, base);
    // The count uses the same filter without the page, so it gives the number of all matches, not
    // of those on this page.
    return {findPurchases(sql.filter, sql.page.limit, sql.page.offset, sql.page.orderBy), countPurchases(sql.filter)};
}

// Finds the rows that name the purchase in their invoiceId, which is where writeReturn puts its
// id; latest first.
std::vector<Buy> PurchaseHelper::getTransactionsByOriginalPurchase(const QString& purchaseId) const
{
    return findPurchases(Filter(SqlText("invoiceId = ?"), {jText(purchaseId)}), std::nullopt, std::nullopt,
                         SqlText("createdAt DESC"));
}

// Sums what earlier returns gave back. Their totals are stored negative, hence the fabs, while
// their quantities are stored positive. Returns of -30 and -20 with 2 and 1 of one unit give an
// amount of 50 and 3 for that unit.
PurchaseHelper::Returned PurchaseHelper::returnedSoFar(const QString& purchaseId) const
{
    Returned out;
    for (const Buy& r : getTransactionsByOriginalPurchase(purchaseId)) {
        if (documentTypeOf(r.type) != DocumentType::Return) continue;
        out.amount += std::fabs(r.total);
        for (const BuyItem& l : r.items) out.byUnit[l.unit] += l.qty;
    }
    return out;
}

namespace {

// The first line of the purchase selling the unit; its place, or none.
std::optional<std::size_t> purchaseLineOf(const Buy& purchase, const QString& unit)
{
    for (std::size_t i = 0; i < purchase.items.size(); ++i)
        if (purchase.items[i].unit == unit) return i;
    return std::nullopt;
}

// A movement the stock movements refused: the document it belongs to is refused whole.
class MovementRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace

// Takes only the unit and the quantity from the asked lines; price and all other values are copied
// from the purchase's own line, so a caller cannot choose the refund price. A unit bought on
// several lines takes the values of the first. Units the purchase does not have are skipped here;
// writeReturn reports them itself.
std::vector<BuyItem> PurchaseHelper::returnedLines(const Buy& purchase, const std::vector<BuyItem>& lines)
{
    std::vector<BuyItem> out;
    for (const BuyItem& l : lines) {
        const std::optional<std::size_t> at = purchaseLineOf(purchase, l.unit);
        if (!at) continue;
        BuyItem copy = purchase.items[*at];
        // The copy will be stored as a row of its own, so it must not keep the id of the
        // purchase's line.
        copy.id.reset();
        copy.qty = l.qty;
        out.push_back(copy);
    }
    return out;
}

PurchaseHelper::ReturnFigures PurchaseHelper::partialReturnFigures(const Buy& purchase, const std::vector<BuyItem>& lines)
{
    // The lines at what the purchase paid for them, each row in cents as the purchase's
    // rows are; the purchase's discount in the proportion of their subtotal to its own.
    const std::vector<BuyItem> returned = returnedLines(purchase, lines);
    const double subtotal = purchaseMoney(returned, 0).grossNet;
    // The total is subtotal plus tax minus discount, so this gets the subtotal before discount
    // back: a total of 207 with tax 27 and discount 20 gives 200.
    const double base = purchase.total - purchase.tax + purchase.discount;
    // Without a positive base there is no ratio to divide by; written as a negation, the test also
    // catches a base that is not a number. The lines then go back at their bare subtotal.
    if (!(base > 0)) return {subtotal, 0, 0, subtotal};
    const double ratio = subtotal / base;
    // Adding 0.0 turns a negative zero from the rounding into a plain zero; the same is done with
    // the other rounded figures.
    const double discount = purchase.discount != 0 ? roundMoney(purchase.discount * ratio) + 0.0 : 0.0;
    // A purchase stored as its rows come to (as the buy cart stores one) is given back
    // the same way, so that the return too is the sum of its rows: their tax after their
    // share of that discount. One stored under other rules gives back its own tax in
    // the same proportion.
    const LineMoney asStored = purchaseMoney(purchase.items, purchase.discount);
    // Half a cent is the tolerance, so both tax and total must agree to the cent. If either
    // differs, the proportional way below is used.
    if (std::abs(asStored.tax - purchase.tax) < 0.005 && std::abs(asStored.total() - purchase.total) < 0.005) {
        const LineMoney money = purchaseMoney(returned, discount);
        return {subtotal, money.tax, discount, money.total()};
    }
    // With the purchase of 207 above and returned lines of 50, the ratio is 0.25: discount 5, tax
    // 6.75, total 50 + 6.75 - 5 = 51.75.
    const double tax = roundMoney(purchase.tax * ratio) + 0.0;
    return {subtotal, tax, discount, roundMoney(subtotal + tax - discount) + 0.0};
}

// --- shared pieces ---------------------------------------------------------------------

std::vector<std::optional<double>> PurchaseHelper::stockOnHand(const std::vector<BuyItem>& lines) const
{
    // Gives the stock of each line's item counted in that line's unit: 24 primary units with a
    // factor of 12 are 2. An item that is not found or has no primary unit gives none. writeReturn
    // reads the result by line index, so there must be one entry per line in the same order.
    std::vector<std::pair<QString, QString>> itemUnits;
    for (const BuyItem& line : lines) itemUnits.emplace_back(line.item, line.unit);
    const std::vector<StockLedger::Holding> held = m_stock.holdings(itemUnits);
    std::vector<std::optional<double>> out;
    for (const StockLedger::Holding& h : held) {
        if (!h.itemFound || !h.primaryUnit) out.emplace_back();
        else out.emplace_back(StockLedger::stockOf(h) / h.factor);
    }
    return out;
}

// Gives, per line and in the same order, how many primary units one of the line's units holds.
// Callers pair the result with the lines by index.
std::vector<double> PurchaseHelper::lineFactors(const std::vector<BuyItem>& lines, WriteProblems& errors) const
{
    std::vector<double> factors;
    factors.reserve(lines.size());
    for (const BuyItem& line : lines) {
        try {
            factors.push_back(m_stock.unitFactor(line.item, line.unit));
        } catch (const StockLedger::Refused& e) {
            errors.add({RefusalCode::UnitFactorUnusable, {line.name, line.unitName}}, QString::fromUtf8(e.what()));
            // A placeholder that keeps the indexes in step. It never reaches the stock, since the
            // problem just added refuses the document before anything is written.
            factors.push_back(1);
        }
    }
    return factors;
}

// Moves stock in primary units: 3 boxes of 12 at 60 each change the stock by 36 and are recorded
// at 60 / 12 = 5 per primary unit. The quantity on the movement is the same for both directions;
// its type, IN or OUT, carries the sign. It must run inside the caller's transaction, because a
// refused movement throws after the stock has already been changed, and only the rollback takes
// that change back.
void PurchaseHelper::moveLineStock(const BuyItem& line, double factor, bool in, const QString& reference,
                                   const QString& notes, const QString& user, const DateTime& createdAt)
{
    const double quantity = line.qty * factor;
    const double change = in ? quantity : -quantity;
    // The movement's itemUnit below is given the item, not the unit of the line;
    // reverseLocalPosting relies on this when it hands itemUnit back to the stock ledger.
    const std::optional<Item> item = m_stock.changeStock(line.item, change);
    // A movement refused (an item no longer in the catalogue) refuses the document.
    const std::optional<StockMovement> moved = m_movements.createStockMovement(StockMovement{.itemUnit = line.item,
                                                  .type = in ? QStringLiteral("IN") : QStringLiteral("OUT"),
                                                  .quantity = quantity,
                                                  .priceAtTransaction = line.price / factor,
                                                  .reference = reference,
                                                  .notes = notes,
                                                  .user = user,
                                                  .createdAt = createdAt});
    if (!moved) throw MovementRefused("The stock movement of " + line.name.toStdString() + " was refused");
    // Comes last, so that a change whose movement was refused is not announced.
    if (item) m_stock.announceStockChange(*item, change);
}

void PurchaseHelper::writeVoucher(const Voucher& voucher, const QString& user, const QString& userName,
                                  const DateTime& createdAt)
{
    // Read now: the voucher before it in this transaction has advanced the counter.
    m_bonds.writeVoucher(Bond{.serialNo = m_counters.getCurrentBondNo(),
                                                   .fromAccount = voucher.fromAccount,
                                                   .fromName = voucher.fromName,
                                                   .toAccount = voucher.toAccount,
                                                   .toName = voucher.toName,
                                                   .user = user,
                                                   .userName = userName,
                                                   .type = voucher.type,
                                                   .note = voucher.note,
                                                   .price = voucher.price,
                                                   .createdAt = createdAt});
}

// --- purchases -------------------------------------------------------------------------

WriteProblems PurchaseHelper::validatePurchase(const Buy& buy) const
{
    // Gathers all problems instead of stopping at the first, so the user sees them together. A
    // total or a line price of zero passes; a quantity of zero does not.
    WriteProblems errors;
    if (buy.items.empty())
        errors.add({RefusalCode::PurchaseWithoutLines}, QStringLiteral("Purchase must have at least one item"));
    if (buy.total < 0)
        errors.add({RefusalCode::PurchaseTotalNegative}, QStringLiteral("Purchase total cannot be negative"));
    for (const BuyItem& line : buy.items) {
        if (line.qty <= 0)
            errors.add({RefusalCode::LineQuantityNotPositive, {line.name}},
                       QStringLiteral("Item quantity must be greater than zero"));
        if (line.price < 0)
            errors.add({RefusalCode::LinePriceNotPositive, {line.name}}, QStringLiteral("Item price cannot be negative"));
    }
    return errors;
}

// Plans the vouchers without writing them, so that a missing account refuses the purchase before
// its transaction opens. Money runs from the paying account to the purchases account. Each note
// holds only its ending here, as the purchase has no number yet; createPurchase puts the reference
// in front.
std::vector<PurchaseHelper::Voucher> PurchaseHelper::plannedPaymentVouchers(const Buy& buy, WriteProblems& errors) const
{
    std::vector<Voucher> out;
    const auto purchasesAccount = m_ledger.accountByNo(QString::fromLatin1(FixedAccountNo::purchases));
    if (!purchasesAccount) {
        addMissingAccount(errors, FixedAccountNo::purchases);
        return out;
    }
    // A voucher carries the names its accounts have in the chart.
    const auto from = [&](const char* accountNo, double price, const char* type, const QString& suffix) {
        const auto account = m_ledger.accountByNo(QString::fromLatin1(accountNo));
        if (!account) {
            addMissingAccount(errors, accountNo);
            return;
        }
        out.push_back(Voucher{.fromAccount = idText(account->id),
                              .fromName = account->name,
                              .price = price,
                              .type = QString::fromLatin1(type),
                              .note = suffix});
    };
    const std::optional<PaymentKind> kind = PaymentKind::fromStored(buy.type);
    if (kind == PaymentKind::Cash) {
        from(FixedAccountNo::cash, buy.total, "purchase_cash", QStringLiteral(" - ") + buy.type);
    } else if (kind == PaymentKind::EPayment) {
        from(FixedAccountNo::ePayment, buy.total, "purchase_epayment", QStringLiteral(" - ") + buy.type);
    } else if (kind == PaymentKind::Delayed) {
        // For a delayed purchase the supplier field is looked up as an account id, and the voucher
        // runs from that account. Its name is taken from the purchase, not from the chart.
        if (!m_ledger.accountById(buy.supplier)) {
            addMissingSupplier(errors, buy.supplierName);
        } else {
            out.push_back(Voucher{.fromAccount = buy.supplier,
                                  .fromName = buy.supplierName,
                                  .price = buy.total,
                                  .type = QStringLiteral("purchase_delayed"),
                                  .note = QStringLiteral(" - Delayed Payment")});
        }
    } else if (kind == PaymentKind::Dual) {
        // Only portions above zero get a voucher: cash 30 and e-payment 70 make two vouchers, cash
        // 0 and e-payment 100 make one.
        if (buy.cash > 0)
            from(FixedAccountNo::cash, buy.cash, "purchase_dual_cash", QStringLiteral(" - Cash Portion"));
        if (buy.ePayment > 0)
            from(FixedAccountNo::ePayment, buy.ePayment, "purchase_dual_epayment",
                 QStringLiteral(" - E-Payment Portion"));
    } else {
        // A stored type that matches none of the kinds above is posted against the cash account
        // for the whole total, under the plain type "purchase".
        from(FixedAccountNo::cash, buy.total, "purchase", QStringLiteral(" - ") + buy.type);
    }
    for (Voucher& v : out) {
        v.toAccount = idText(purchasesAccount->id);
        v.toName = purchasesAccount->name;
    }
    return out;
}

// Checks first and writes afterwards. Each stage of checks runs only when the one before found
// nothing, and all of them end before the transaction opens, so a refused purchase takes no number
// and leaves no row.
Outcome<Buy> PurchaseHelper::createPurchase(const User& actor, const Buy& given)
{
    if (auto refused = missingRole(actor, {QStringLiteral("buy")})) return *refused;
    Buy buy = inCents(given);
    // The purchase is recorded under the acting user, whatever user the caller filled in. The
    // movements and vouchers get the same user, and reverseLocalPosting later searches by it.
    buy.user = idText(actor.id);
    buy.userName = actor.name;
    if (auto refused = refusedFileGone()) return *refused;
    if (auto refused = refusedInClosedPeriod(buy.createdAt)) return *refused;
    WriteProblems errors = validatePurchase(buy);
    // This assignment replaces the list, so it may run only while the list is empty; otherwise the
    // problems found before would be lost.
    if (errors.empty()) errors = RecordValues::purchase(buy);
    std::vector<double> factors;
    std::vector<Voucher> vouchers;
    if (errors.empty()) factors = lineFactors(buy.items, errors);
    if (errors.empty()) vouchers = plannedPaymentVouchers(buy, errors);
    if (!errors.empty()) {
        reportValidationError(kPurchases, idText(buy.id), errors.logText());
        return errors.refusals();
    }
    // Only a refused movement becomes a refusal here; other exceptions pass on to the caller.
    // processReturn differs, as it turns every std::exception into a refusal.
    try {
        // Everything down to the commit stands or falls together. Leaving the block earlier, by
        // return or by exception, leaves the purchase unposted.
        SqliteDatabase::Transaction tx(database());
        Json row = buy.toMap();
        const QString purchaseId = rowId(row);
        const QString number = m_counters.take({DocumentCounters::Counter::Buy}).buy;
        // Replaces any number the caller gave; the one just taken from the counter is the
        // purchase's number.
        row["invoiceNo"] = ss(number);
        stampWrite(row);
        database().insert(kPurchases, row);

        // reverseLocalPosting builds this same text to find the movements and vouchers of the
        // purchase, so the two must change together.
        const QString reference = QStringLiteral("Purchase ") + number;
        const QString notes = QStringLiteral("Purchase from ") + buy.supplierName;
        for (std::size_t i = 0; i < buy.items.size(); ++i) {
            const BuyItem& line = buy.items[i];
            database().insert(kLines, line.toMap(purchaseId));
            // factors[i] belongs to buy.items[i]; neither list may be reordered or filtered
            // between the check and this loop.
            moveLineStock(line, factors[i], true, reference, notes, buy.user, buy.createdAt);
        }
        // Read back so that the caller gets the purchase as stored, with its number and lines.
        std::optional<Buy> stored = rereadPurchase(purchaseId);
        if (!stored) return Refusal{RefusalCode::RecordMissing};
        for (Voucher& v : vouchers) {
            // Joins the reference and the planned ending, for example "Purchase 17 - Cash
            // Portion". The " - " after the number is what reverseLocalPosting matches on.
            v.note = reference + v.note;
            writeVoucher(v, buy.user, buy.userName, buy.createdAt);
        }
        announce(kPurchases, idText(stored->id), RecordOp::Create);
        tx.commit();
        return *stored;
    } catch (const MovementRefused& e) {
        // Rolled back whole, as a sale is.
        reportValidationError(kPurchases, idText(buy.id), QString::fromUtf8(e.what()));
        return Refusal{RefusalCode::DocumentNotPosted, {QString::fromUtf8(e.what())}};
    }
}

// Rounds the document's own figures before they are checked and stored, so 99.996 becomes 100. The
// payments are settled with both the total as given and the rounded one, so they follow its
// rounding. Prices and quantities of the lines stay as given.
Buy PurchaseHelper::inCents(const Buy& buy)
{
    Buy out = buy;
    out.tax = roundMoney(buy.tax) + 0.0;
    out.discount = roundMoney(buy.discount) + 0.0;
    out.total = roundMoney(buy.total) + 0.0;
    const Payments paid = settledPayments(buy.cash, buy.ePayment, buy.total, out.total);
    out.cash = paid.cash;
    out.ePayment = paid.ePayment;
    return out;
}

// --- returns ---------------------------------------------------------------------------

Outcome<Buy> PurchaseHelper::processReturn(const User& actor, const QString& purchaseId,
                                           const std::vector<BuyItem>& lines, const QString& reason, ReturnKind kind)
{
    // Returns are made from the purchases list; its role is the one that sends goods back.
    if (auto refused = missingRole(actor, {QStringLiteral("purchases")})) return *refused;
    try {
        const std::optional<Buy> purchase = findPurchase(purchaseId);
        if (!purchase) {
            reportValidationError(kPurchases, QString(), QStringLiteral("Original purchase not found"));
            return Refusal{RefusalCode::RecordMissing};
        }
        // Only the purchase is read out here; the returns made before are read by writeReturn in
        // its own transaction.
        return writeReturn(actor, *purchase, lines, reason, kind);
    } catch (const std::exception& e) {
        // The return's transaction has rolled back: nothing of it stays.
        reportValidationError(kPurchases, QString(),
                              QStringLiteral("Failed to process return: ") + QString::fromUtf8(e.what()));
        return Refusal{RefusalCode::DocumentNotPosted, {QString::fromUtf8(e.what())}};
    }
}

// Gathers the problems of the return, then writes it in the same transaction. A missing file or a
// closed period refuses at once; the other checks add to the list, so one answer can name several.
// For a whole return the given lines are not used: every line of the purchase is copied.
Outcome<Buy> PurchaseHelper::writeReturn(const User& actor, const Buy& purchase, const std::vector<BuyItem>& lines,
                                         const QString& reason, ReturnKind kind)
{
    const bool full = kind == ReturnKind::WholeDocument;
    const QString userId = idText(actor.id);
    const QString& userName = actor.name;
    // Read in the transaction, so that the earlier returns counted are the stored ones.
    SqliteDatabase::Transaction tx(database());
    const Returned earlier = returnedSoFar(idText(purchase.id));

    WriteProblems errors;
    if (documentTypeOf(purchase.type) == DocumentType::Return)
        errors.add({RefusalCode::ReturnOfReturn}, QStringLiteral("Cannot return a return transaction"));
    const DateTime now = DateTime::now();
    if (auto refused = refusedFileGone()) return *refused;
    if (auto refused = refusedInClosedPeriod(now)) return *refused;
    // Integer division drops the part of a day, so 47 hours count as 1 day. Only more than
    // kReturnDays is refused, so the last allowed day counts to its end.
    const std::int64_t elapsedDays = (now.microsSinceEpoch() - purchase.createdAt.microsSinceEpoch()) /
                                     (std::int64_t(24) * 3600 * 1000 * 1000);
    if (elapsedDays > kReturnDays)
        errors.add({RefusalCode::ReturnPeriodExpired, {QString::number(kReturnDays)}},
                   QStringLiteral("Return period expired (%1 days limit)").arg(kReturnDays));

    const QHash<QString, double>& returnedByUnit = earlier.byUnit;
    const double returnedBefore = earlier.amount;

    std::vector<BuyItem> returned;
    if (full) {
        for (const BuyItem& l : purchase.items) {
            BuyItem copy = l;
            copy.id.reset();
            returned.push_back(copy);
        }
    } else {
        if (lines.empty())
            errors.add({RefusalCode::PurchaseReturnWithoutLines}, QStringLiteral("Return must have at least one item"));
        QHash<QString, double> askedByUnit;  // several lines of one unit count together
        for (const BuyItem& l : lines) {
            const auto match = std::find_if(purchase.items.begin(), purchase.items.end(),
                                            [&](const BuyItem& p) { return p.unit == l.unit; });
            if (match == purchase.items.end()) {
                errors.add({RefusalCode::LineNotInPurchase, {l.name}},
                           QStringLiteral("Return item ") + l.name + QStringLiteral(" not found in original purchase"));
                // A unit the purchase does not have is reported once and kept out of the quantity
                // check, where it would count as zero bought.
                continue;
            }
            askedByUnit[l.unit] += l.qty;
            // A unit bought on several lines may go back up to all of them together.
            double bought = 0;
            for (const BuyItem& p : purchase.items)
                if (p.unit == l.unit) bought += p.qty;
            // Compares the running sum of the asked lines with what is still out. With 5 and 3
            // bought and 2 returned before, 6 may go back: asking for 4 passes, and a second line
            // of 3 makes 7 and is refused. The 1e-9 lets sums of fractions through that differ
            // only in their last binary digits.
            if (askedByUnit[l.unit] > bought - returnedByUnit.value(l.unit) + 1e-9)
                errors.add({RefusalCode::ReturnQuantityAboveOriginal, {l.name}},
                           QStringLiteral("Return quantity for ") + l.name + QStringLiteral(" exceeds original quantity"));
            else if (l.qty <= 0)
                errors.add({RefusalCode::ReturnQuantityNotPositive, {l.name}},
                           QStringLiteral("Return quantity must be greater than zero"));
        }
        // Each unit given back at what the purchase paid for it.
        returned = returnedLines(purchase, lines);
    }

    // A whole return gives back the purchase's own figures.
    double discount = roundMoney(purchase.discount);
    double tax = roundMoney(purchase.tax);
    double total = roundMoney(purchase.total);
    // A partial return takes its figures from its own lines and its share of the purchase's
    // discount and tax.
    if (!full) {
        const ReturnFigures figures = partialReturnFigures(purchase, lines);
        discount = figures.discount;
        tax = figures.tax;
        total = figures.total;
    }
    // Both sides tax-inclusive; cents decide, beyond the cent each line given back in
    // parts may round up by.
    // A quantity that is no number has been refused by the line's own check.
    const double partsRounding = full ? 0.0 : 0.01 * static_cast<double>(returned.size());
    // This also stops a whole return after a partial one: with 30 of 100 given back before, 130 is
    // above 100. For a partial return of three lines the allowance is 0.03, so after 60 of 100 a
    // return of 40.03 passes and one of 40.04 is refused.
    if (std::isfinite(total) && roundMoney(returnedBefore + total) > roundMoney(purchase.total) + partsRounding + 1e-9)
        errors.add({RefusalCode::ReturnsAbovePurchaseTotal},
                   QStringLiteral("Total returns would exceed original purchase amount"));

    // Taken for the returned copies, not for the asked lines, so the index fits both the stock
    // check and the writing loop below.
    const std::vector<double> factors = lineFactors(returned, errors);
    // The refund voucher's accounts; a missing one refuses the return.
    std::optional<Voucher> voucher;
    const std::optional<PaymentKind> paid = PaymentKind::fromStored(purchase.type);
    const bool paidNow = paid && paid->paysNow();
    if (paid) {
        const auto returnsAccount = m_ledger.accountByNo(QString::fromLatin1(FixedAccountNo::purchaseReturns));
        if (!returnsAccount) addMissingAccount(errors, FixedAccountNo::purchaseReturns);
        std::optional<Account> to;
        QString toName;
        // A purchase paid at once is refunded to the cash account, which agrees with the record
        // below, where the whole refund stands as cash. Otherwise the refund goes to the
        // supplier's account, found by id as in plannedPaymentVouchers.
        if (paidNow) {
            to = m_ledger.accountByNo(QString::fromLatin1(FixedAccountNo::cash));
            if (to) toName = to->name;
            else addMissingAccount(errors, FixedAccountNo::cash);
        } else {
            to = m_ledger.accountById(purchase.supplier);
            toName = purchase.supplierName;
            if (!to) addMissingSupplier(errors, purchase.supplierName);
        }
        if (returnsAccount && to)
            voucher = Voucher{.fromAccount = idText(returnsAccount->id),
                              .fromName = returnsAccount->name,
                              .toAccount = idText(to->id),
                              .toName = toName,
                              .price = total,
                              .type = QStringLiteral("purchase_return")};
    }

    // Checks the asked lines, because they bring the quantities from the caller; a whole return
    // uses only stored lines. As in createPurchase, the list must be empty, since it is replaced.
    if (errors.empty() && !full) errors = RecordValues::purchaseLines(lines);
    // Goods that are no longer here cannot go back, as they could not be sold: only a
    // user who may sell into minus takes the stock below zero.
    if (errors.empty() && !actor.roles.contains(QStringLiteral("sellIntoMinus"))) {
        try {
            const std::vector<std::optional<double>> stocks = stockOnHand(returned);
            // Lines of one item in different units draw on the same stock, so they are added up in
            // primary units. With 30 on hand, 2 boxes of 12 and 8 single pieces need 32 and are
            // refused, though each line alone would pass.
            QHash<QString, double> need;  // primary units per item, several lines together
            std::vector<std::size_t> first;
            for (std::size_t i = 0; i < returned.size(); ++i) {
                // An item without a known stock figure has nothing to compare with and is left out
                // of the check.
                if (!stocks[i]) continue;
                // Remembers the first line of each item, so that an item short of stock is
                // reported once, in that line's unit.
                if (!need.contains(returned[i].item)) first.push_back(i);
                need[returned[i].item] += returned[i].qty * factors[i];
            }
            for (const std::size_t i : first) {
                const BuyItem& line = returned[i];
                // stockOnHand counts in the line's unit; multiplying by the factor brings it back
                // to primary units, as need is counted.
                const double onHand = *stocks[i] * factors[i];
                if (need[line.item] <= onHand + 1e-9) continue;
                // The figures go back to the line's unit for the message: 30 on hand and 32 needed
                // with a factor of 12 read as 2.50 and 2.67.
                errors.add({RefusalCode::InsufficientStock,
                            {line.name, fixedDecimals(onHand / factors[i], 2), fixedDecimals(need[line.item] / factors[i], 2),
                             line.unitName}},
                           QStringLiteral("Insufficient stock for ") + line.name);
            }
        } catch (const StockLedger::Refused& e) {
            // A refusal by the stock ledger joins the other problems here, so it is logged and
            // returned in the same way as they are.
            errors.add({RefusalCode::DocumentNotPosted, {QString::fromUtf8(e.what())}}, QString::fromUtf8(e.what()));
        }
    }

    if (!errors.empty()) {
        reportValidationError(kPurchases, QString(), errors.logText());
        return errors.refusals();
    }

    // Taken only after all checks have passed. Returns draw from the same counter as purchases, so
    // both share one series of numbers.
    const QString number = m_counters.take({DocumentCounters::Counter::Buy}).buy;
    // Money is stored negated: a refund of 51.75 with tax 6.75 and discount 5 is kept as -51.75,
    // -6.75 and -5. The invoiceId ties the return to its purchase; returnedSoFar finds it by that,
    // and without it the same goods could go back again.
    const Buy record{.invoiceId = purchase.id,
                     .supplier = purchase.supplier,
                     .supplierName = purchase.supplierName,
                     .supplierTaxNo = purchase.supplierTaxNo,
                     .user = userId,
                     .userName = userName,
                     .type = storedType(DocumentType::Return),
                     .invoiceNo = number,
                     .cash = -total,
                     .ePayment = 0,
                     .tax = -tax,
                     .discount = -discount,
                     .total = -total,
                     .createdAt = now};
    Json row = record.toMap();
    const QString returnId = rowId(row);
    stampWrite(row);
    database().insert(kPurchases, row);

    // As with a purchase, reverseLocalPosting rebuilds this text to find what the return posted.
    const QString reference = QStringLiteral("Purchase Return ") + number;
    for (std::size_t i = 0; i < returned.size(); ++i) {
        database().insert(kLines, returned[i].toMap(returnId));
        // The goods leave, so the movement is an OUT. The reason is kept as the movement's note;
        // the return record above does not hold it.
        moveLineStock(returned[i], factors[i], false, reference, reason, userId, now);
    }
    if (voucher) {
        // The note could not be set when the voucher was planned, since the number is taken only
        // after the checks.
        voucher->note = reference;
        writeVoucher(*voucher, userId, userName, now);
    }
    std::optional<Buy> stored = rereadPurchase(returnId);
    if (!stored) return Refusal{RefusalCode::RecordMissing};
    announce(kPurchases, idText(stored->id), RecordOp::Create);
    tx.commit();
    return *stored;
}

// --- cloud changes ---------------------------------------------------------------------

void PurchaseHelper::applyServerUpsert(const Json& document)
{
    // Stores a purchase or return that came from the cloud, header and lines only: no stock is
    // moved and no voucher written here. A document without an id is ignored, as there is nothing
    // to store it under.
    const Buy buy = Buy::fromServer(document);
    if (!buy.id || buy.id->isEmpty()) return;
    const QString purchaseId = *buy.id;
    database().writeFromCloud([&] {
        Json row = buy.toMap();
        // Set after toMap, on the header here and on each line below, so that all rows of the
        // document carry the same sync status.
        row["syncStatus"] = 1;
        SqliteDatabase::Transaction tx(database());
        const bool inserted =
            upsertServerRow(database(), kPurchases, row,
                            {"invoiceNo", "invoiceId", "supplier", "supplierName", "supplierTaxNo", "supplierInvoiceNo",
                             "user", "userName", "type", "cash", "ePayment", "tax", "discount", "total", "createdAt",
                             "lastModified"});
        // Lines go in only together with a new header. For a header already stored they stay as
        // they are, so a document that arrives twice does not double its lines.
        if (inserted) {
            for (const BuyItem& line : buy.items) {
                Json lineRow = line.toMap(purchaseId);
                lineRow["syncStatus"] = 1;
                database().insert(kLines, lineRow);
            }
        }
        tx.commit();
    });
}

// Takes back the stock changes and vouchers that this device posted for a purchase or a return. It
// only reads the row given; the caller deletes it afterwards.
void PurchaseHelper::reverseLocalPosting(const Json& purchaseRow)
{
    // What this device wrote for the purchase carries its number, its user and its time;
    // a purchase of another device with the same number has another time. The time is
    // compared to the millisecond: a copy that went through the cloud keeps no more.
    const Buy purchase = Buy::fromMap(purchaseRow);
    const bool isReturn = documentTypeOf(purchase.type) == DocumentType::Return;
    // The same texts as createPurchase and writeReturn write. The type decides between them, as
    // both kinds lie in one table.
    const QString reference =
        (isReturn ? QStringLiteral("Purchase Return ") : QStringLiteral("Purchase ")) + purchase.invoiceNo;
    const auto sameTime = [&purchase](const DateTime& t) {
        // Division drops the microseconds: 12:00:00.123456 and 12:00:00.123000 count as the same
        // time, 12:00:00.124000 does not.
        return t.microsSinceEpoch() / 1000 == purchase.createdAt.microsSinceEpoch() / 1000;
    };

    const auto movementRows =
        database().query(QStringLiteral("SELECT * FROM stock_movements WHERE reference = ? AND user = ? ORDER BY rowid"),
                         {jText(reference), jText(purchase.user)});
    for (const Json& movementRow : movementRows) {
        const StockMovement movement = StockMovement::fromMap(movementRow);
        if (!sameTime(movement.createdAt)) continue;
        // The opposite of what was posted: an IN of 36 is undone by -36, an OUT of 36 by +36. Both
        // quantities are already in primary units, so no factor is applied.
        const double change = movement.type == QLatin1String("IN") ? -movement.quantity : movement.quantity;
        m_stock.undoMovement(jText(movement.id), movement.itemUnit, change);
    }

    // A note is either the bare reference, as for a return, or the reference followed by " - " and
    // an ending, as for a purchase. Requiring the separator keeps "Purchase 1" from matching
    // "Purchase 12 - Cash Portion", and the escaping makes a % or _ in the number stand for
    // itself. The type pattern covers both purchase and purchase_return vouchers.
    const auto voucherRows = database().query(
        QStringLiteral("SELECT * FROM bonds WHERE (note = ? OR note LIKE ? ESCAPE '\\') AND user = ? "
                       "AND type LIKE 'purchase%' ORDER BY rowid"),
        {jText(reference), jText(likeEscaped(reference) + QStringLiteral(" - %")), jText(purchase.user)});
    for (const Json& voucherRow : voucherRows) {
        const Bond voucher = Bond::fromMap(voucherRow);
        // The user and the note can be the same on vouchers of another device's document, so the
        // time decides here too.
        if (sameTime(voucher.createdAt)) m_bonds.applyServerDelete(idText(voucher.id));
    }
}

void PurchaseHelper::applyServerDelete(const QString& id)
{
    database().writeFromCloud([&] {
        SqliteDatabase::Transaction tx(database());
        // Must come before the removals: the number, user and time that identify the postings are
        // read from this row. An id that is not stored skips the reversal. The reversal and both
        // removals share one transaction, so the stock is not corrected while the purchase stays.
        if (const auto row = selectById(kPurchases, id)) reverseLocalPosting(*row);
        database().remove(kLines, QStringLiteral("invoiceId = ?"), {jText(id)});
        database().remove(kPurchases, QStringLiteral("id = ?"), {jText(id)});
        tx.commit();
    });
}

}  // namespace korval

#pragma once
// Purchases and purchase returns (tables purchases and purchases_items). A purchase
// raises the stock of its lines, records an "IN" movement per line and pays through
// vouchers into the purchases account; a return lowers the stock and takes the refund
// out of the purchase-returns account. Each document commits whole or not at all.
#include "korval_pos/services/helpers/data_access_helper.h"
#include "korval_pos/services/helpers/return_kind.h"
#include "korval_pos/services/helpers/write_problems.h"
#include "korval_pos/services/outcome.h"
#include "korval_shared/models/buy.h"
#include "korval_shared/utils/list_query.h"

#include <QHash>
#include <QStringList>

#include <optional>
#include <vector>

namespace korval {

class BondHelper;
class DocumentCounters;
class Ledger;
class StockLedger;
class StockMovementHelper;
struct User;

class PurchaseHelper : public DataAccessHelper {
public:
    // Returns are accepted up to this many whole days after the purchase.
    static constexpr int kReturnDays = 90;

    PurchaseHelper(SqliteDatabase& database, DatabaseListener* listener, Ledger& ledger, DocumentCounters& counters,
                   StockLedger& stock, StockMovementHelper& movements, BondHelper& bonds);

    // Stores the purchase under the next purchase number (the caller's invoiceNo is
    // ignored), its lines, the stock increase of each line in primary units with its
    // "IN" movement, and its payment vouchers; announces it as created and
    // returns it as re-read; the purchase, its movements and vouchers are the acting
    // user's, whatever user the given one names. Refused (MissingRole "buy") unless the
    // acting user may buy. Other refusals (invalid purchase, a line unit whose factor is
    // not a positive number, a paying or purchases account missing from the accounts
    // cache) are also reported as validation errors of "purchases"; every one is given
    // back and nothing is written. A purchase dated in a closed financial period is
    // refused first (DateInClosedPeriod). Database errors throw and leave nothing.
    Outcome<Buy> createPurchase(const User& actor, const Buy& buy);
    // The purchase as stored: its tax, discount, total and payments in cents (the buy
    // cart figures them by purchaseMoney), a payment in full still coming to the total.
    static Buy inCents(const Buy& buy);
    std::optional<Buy> findPurchase(const QString& id) const;
    std::vector<Buy> findPurchases(const Filter& filter = {}, std::optional<int> limit = std::nullopt,
                                   std::optional<int> offset = std::nullopt,
                                   const std::optional<SqlText>& orderBy = std::nullopt) const;
    long long countPurchases(const Filter& filter = {}) const;

    // What the purchases list asks: the search (number, supplier or user name), the
    // days and the sort of the list, and one stored type or every type.
    struct ListRequest {
        ListQuery list;
        std::optional<QString> type;
    };
    // One page of purchases and returns with their lines (one read for all the page's
    // lines) and the number of all that match.
    ListPage<Buy> listPurchases(const ListRequest& request) const;

    // Sends goods of a stored purchase back: everything not yet returned (`full`), or
    // the given lines (quantities in each line's unit). Stores a "Return" row with the
    // amounts negated under the next purchase number, its lines, the stock decrease with
    // an "OUT" movement per line and one refund voucher; announces it and returns it as
    // re-read; the return's user is the acting one. Refused (MissingRole "purchases")
    // unless the acting user may correct purchases; InsufficientStock (one per item)
    // when the goods sent back are more than the stock on hand, unless the acting user
    // holds "sellIntoMinus"; DateInClosedPeriod while today lies in a closed financial
    // period. Other refusals (RecordMissing for an
    // unknown purchase, the checks' reasons, DocumentNotPosted for a failure) are also
    // reported as validation errors of "purchases"[new]; nothing is written then.
    Outcome<Buy> processReturn(const User& actor, const QString& purchaseId, const std::vector<BuyItem>& lines,
                               const QString& reason, ReturnKind kind);
    // Every purchase row pointing to the purchase, newest first, with lines.
    std::vector<Buy> getTransactionsByOriginalPurchase(const QString& purchaseId) const;
    // The stock on hand of each line's item in the line's unit, in line order; none for
    // an item whose stock is not counted. Throws for a factor or a stock that is not a
    // usable number.
    std::vector<std::optional<double>> stockOnHand(const std::vector<BuyItem>& lines) const;
    // What the returns of the purchase took back so far: quantities per unit id (each
    // in that unit) and the amount (positive). A further return is bounded by both.
    struct Returned {
        QHash<QString, double> byUnit;
        double amount = 0;
    };
    Returned returnedSoFar(const QString& purchaseId) const;
    // The amounts a line-by-line return stores, each line priced as the purchase line of
    // its unit (the first), in cents as a purchase's rows (purchaseLineMoney): the lines'
    // subtotal; the purchase's discount in the proportion of that subtotal to the
    // purchase's own; the tax of the lines after their share of it when the purchase's
    // figures are its rows' (purchaseMoney), else the purchase's tax in that proportion
    // (no tax nor discount when the purchase's subtotal is not above 0); total =
    // subtotal + tax − discount. A whole return takes the purchase's own amounts.
    struct ReturnFigures {
        double subtotal = 0;
        double tax = 0;
        double discount = 0;
        double total = 0;
    };
    static ReturnFigures partialReturnFigures(const Buy& purchase, const std::vector<BuyItem>& lines);
    // The given return lines as the purchase sold them: copies of the purchase line of
    // each unit (the first) with the quantity returned; a unit the purchase has not is
    // left out.
    static std::vector<BuyItem> returnedLines(const Buy& purchase, const std::vector<BuyItem>& lines);

    // Cloud changes, queued for nothing. A new purchase is stored with its lines as the
    // cloud states it: no stock, no movement, no voucher (those belong to the device
    // that made it). A stored one takes the cloud's header columns, keeps its lines and
    // "syncStatus". One transaction each.
    void applyServerUpsert(const Json& document);
    // Removes the purchase with its lines and undoes what this device posted for it, in
    // one transaction: the stock of its movements (which go with it) and its vouchers'
    // postings (the vouchers go too). A purchase that came from the cloud posted
    // nothing here, so its delete moves no stock and no balance.
    void applyServerDelete(const QString& id);

private:
    struct Voucher {
        QString fromAccount;
        QString fromName;
        QString toAccount;
        QString toName;
        double price = 0;
        QString type;
        QString note;
    };

    WriteProblems validatePurchase(const Buy& buy) const;
    // The vouchers that pay for the purchase (notes without the number yet); a missing
    // account adds its problem to `errors`.
    std::vector<Voucher> plannedPaymentVouchers(const Buy& buy, WriteProblems& errors) const;
    Outcome<Buy> writeReturn(const User& actor, const Buy& purchase, const std::vector<BuyItem>& lines,
                             const QString& reason, ReturnKind kind);
    // Each line's unit in primary units; a factor that cannot be used adds its problem.
    std::vector<double> lineFactors(const std::vector<BuyItem>& lines, WriteProblems& errors) const;
    // Stock change of one line in primary units, its movement and the announcement;
    // throws a refusal when the movement is refused, so that the document rolls back.
    void moveLineStock(const BuyItem& line, double factor, bool in, const QString& reference, const QString& notes,
                       const QString& user, const DateTime& createdAt);
    void writeVoucher(const Voucher& voucher, const QString& user, const QString& userName, const DateTime& createdAt);
    std::optional<Buy> rereadPurchase(const QString& id) const;
    // The stock movements and vouchers this device wrote for the stored purchase row.
    void reverseLocalPosting(const Json& purchaseRow);

    Ledger& m_ledger;
    DocumentCounters& m_counters;
    StockLedger& m_stock;
    StockMovementHelper& m_movements;
    BondHelper& m_bonds;
};

}  // namespace korval

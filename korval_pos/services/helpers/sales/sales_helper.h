#pragma once
// Sale documents (tables "sales", "sales_items", "sell_fees"): posting a sale, its
// returns and its credit and debit notes, and the open orders of restaurant tables.
//
// A document commits whole or not at all: its row, fees, lines, stock changes, stock
// movements, journal entry, balance postings, counter advances and upload-queue row run
// in one transaction. A journal entry the engine refuses rolls the document back.
#include "korval_pos/services/helpers/data_access_helper.h"
#include "korval_pos/services/helpers/page_keys.h"
#include "korval_pos/services/helpers/return_kind.h"
#include "korval_pos/services/helpers/write_problems.h"
#include "korval_pos/services/outcome.h"
#include "korval_shared/models/account.h"
#include "korval_shared/models/journal_entry.h"
#include "korval_shared/models/payment_kind.h"
#include "korval_shared/models/sell.h"
#include "korval_shared/utils/line_money.h"
#include "korval_shared/utils/list_query.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace korval {

class DocumentCounters;
class JournalEntryHelper;
class Ledger;
class StockLedger;
struct RestaurantTable;
struct User;

class SalesHelper : public DataAccessHelper {
public:
    SalesHelper(SqliteDatabase& database, DatabaseListener* listener, Ledger& ledger, DocumentCounters& counters,
                StockLedger& stock, JournalEntryHelper& journal);

    // --- sales ----------------------------------------------------------------------
    // Checks, numbers and posts the sale; the stored sale with its lines and fees, or why it was
    // refused. The sale, its stock movements and its entry are the acting user's, whatever
    // user the given sale names, and only the acting user's "sellIntoMinus" lets it sell
    // beyond the stock. Refused: MissingRole "sell" when the acting user may not sell, else every
    // validation problem, else DateInClosedPeriod for a sale dated in a closed financial
    // period, else every stock shortage, else the one reason
    // it could not be posted (a refused journal entry or movement, a missing account, a
    // unit factor or a stock that is not a usable number; those are also logged as
    // business-logic errors). Nothing is written unless everything is. Database errors
    // roll back and reach the caller. A sale made from a table's open order names it:
    // the order goes in the sale's transaction, so a stored sale never leaves it behind
    // and a refused one keeps it (an id that names no open order removes nothing).
    Outcome<Sell> createSale(const User& actor, const Sell& sale,
                             const std::optional<QString>& openOrderId = std::nullopt);

    // Every stored document comes with its lines and fees, each in row order.
    std::optional<Sell> findSale(const QString& id) const;
    std::vector<Sell> findSales(const Filter& filter, const Page& page = {}) const;
    long long countSales(const Filter& filter) const;

    // What the sales list asks: the search (number, customer or user name), the days
    // and the sort of the list, and one stored type or every type.
    struct ListRequest {
        ListQuery list;
        std::optional<QString> type;
    };
    // A search, a type or days counts up to kCountCap + 1: past that the page is
    // capped and the list says "more than 10,000".
    static constexpr long long kCountCap = 10000;
    struct ListedSales : ListPage<Sell> {
        bool capped = false;
    };
    // One page of saved sale documents with their lines (one read for all the page's
    // lines) and the number of all that match. Open table orders are not documents:
    // they are never listed or counted. A page next to one read before starts at that
    // page's keys (PageKeys). The whole list's number is the kept one.
    ListedSales listSales(const ListRequest& request) const;
    // The number of listed documents (all but open table orders), as the triggers keep it.
    long long listedSalesCount() const;
    // Documents holding a search text from which on the list tests every document
    // rather than reading the text's documents through the search index.
    static constexpr int kCommonSearch = 5000;

    // Whether the fees give a discount only a user holding "sellEdit" may give: a
    // discount fee chosen for the sale (one the shop applies to every invoice is not).
    bool choosesDiscountFee(const std::vector<SellFee>& fees) const;
    // Whether the fees give a discount only a holder of "sellEdit" may give: a discount
    // fee chosen (choosesDiscountFee), or a fee the shop charges on every invoice left
    // out (FeeDefinitionHelper::onEveryInvoice). The one decision of the checkout and the sale.
    bool feesNeedEditRight(const std::vector<SellFee>& fees) const;

    // Every problem of the sale in a fixed order; empty when it passes. Its discount
    // must be what its lines come to (within the cent it may have been rounded by).
    Refusals validateSale(const Sell& sale) const;
    // The sale as it is stored: its total (when given within half a cent of it), tax
    // (lines and fees) and discount as its lines and fees come to in cents; the payments
    // in cents, a payment in full still coming to the total.
    static Sell settledFigures(const Sell& sale);
    // Refused with the stock problems of the lines (InsufficientStock, one per item whose
    // lines together need more than the stock) unless the stock suffices or the acting
    // user may sell into minus; DocumentNotPosted for a unit factor or a stock that is
    // not a usable number.
    Outcome<Done> checkStockAvailability(const User& actor, const std::vector<SellItem>& lines) const;

    // The sale's entry under `serialNo`, lines in posting order; the journal engine
    // refuses it when fewer than two lines come out. Refused (AccountMissing) when "421"
    // is missing from the cache.
    Outcome<JournalEntry> buildSaleJournalEntry(const Sell& storedSale, const std::vector<SellFee>& fees,
                                                const QString& serialNo) const;

    std::optional<Account> accountById(const QString& id) const;
    std::optional<Account> accountByNo(const QString& accountNo) const;

    // --- returns, credit and debit notes ---------------------------------------------
    // The document, its stock movements and its entry carry the acting user. Refused
    // (MissingRole "sales") unless that user may correct sales. Other refusals are
    // reported as validation errors of "sales"[new] and given back (RecordMissing for an
    // unknown sale, each reason the checks found, AccountMissing or DocumentNotPosted);
    // nothing is written then. Each is dated now: refused (DateInClosedPeriod) while
    // today lies in a closed financial period. A note's line on goods that came back, or
    // above what is still held, is refused for that line (LineFullyReturned,
    // NoteQuantityAboveHeld), whatever else it would break.
    // A return takes the lines given, or the whole sale as far as it is not returned yet.
    Outcome<Sell> processReturn(const User& actor, const QString& saleId, const std::vector<SellItem>& lines,
                                const QString& reason, ReturnKind kind);
    Outcome<Sell> createCreditNote(const User& actor, const QString& saleId, const std::vector<SellItem>& lines,
                                   const QString& reason);
    // A debit note's raise is owed by the sale's customer; on a sale without one, by the
    // customer `owedBy` names (refused, DebitNoteOwedByNoCustomer, unless it is a customer's
    // own account), or, with none given, it is paid at once into the till. Nothing is
    // ever owed on a heading. A note prices only what the customer still holds of a line:
    // its quantity is taken down to that, and a line of which nothing is held is left
    // out (a note left without lines is refused as one given none).
    Outcome<Sell> createDebitNote(const User& actor, const QString& saleId, const std::vector<SellItem>& lines,
                                  const QString& reason, const std::optional<QString>& owedBy = std::nullopt);
    // Whether the account is one a customer's debts are posted on: it exists and is not
    // a heading (the customers' parent "125" or any other general account).
    bool namesCustomer(const std::optional<QString>& accountId) const;
    // The customers a debit note on a sale without one may name: the accounts under
    // "125" that are no heading, in the chart's order.
    std::vector<Account> noteCustomers() const;
    // What the customer still holds of each sale line (sold less returned), in line order.
    std::vector<double> heldQuantities(const Sell& source) const;
    // What the sale stands at after its notes and returns so far.
    double standingTotal(const Sell& source) const;
    // item + "_" + unit -> quantity already returned (positive).
    QHash<QString, double> getReturnedQuantitiesForSale(const QString& saleId) const;
    // What the returns and credit notes of the sale have given back so far (positive);
    // with a new credit note it may not pass the sale's total.
    double earlierCorrections(const QString& saleId) const;

    // What a sale's lines and fees were paid and what its returns gave back so far, read
    // once: a return gives back, per unit, what was paid for it after the credit and
    // debit notes on its line, and the lines' shares of the discount fees. Return lines
    // count against the sale line they name; those stored before lines were named count
    // against the lines of their item and unit in line order, each up to its quantity.
    struct ReturnBasis {
        struct Line {
            double returnedQty = 0;
            double paidNet = 0, paidTax = 0;          // sold, less credit notes, plus debit notes
            double returnedNet = 0, returnedTax = 0;  // given back by earlier returns
            double raisedOwed = 0;                    // debit notes' raise not yet paid, with tax
        };
        std::vector<Line> lines;                  // in the sale's line order
        std::vector<FeesMoney> feesBack;          // per sale fee: given back by earlier returns
        double earlier = 0;                       // returns and credit notes so far
        double debits = 0;                        // debit notes so far
        double raiseOwed = 0;                     // debit notes' raise still owed on account
        std::optional<QString> raiseOwedBy;       // the named customer who owes it
    };
    ReturnBasis returnBasis(const Sell& source) const;
    // What a return of `quantities` (per sale line, in line order) stores: copies of the
    // sale's lines at what is left to give back of them, in whole cents, the rest of a
    // line taking exactly what is left; the returned lines' shares of the discount fees;
    // and, when it brings the last goods back, what is left of the discount fees and of
    // the refundable fees. Figures are as sold (positive).
    struct ReturnQuote {
        std::vector<SellItem> lines;
        std::vector<SellFee> fees;
        SaleMoney money;
        bool completes = false;  // nothing is left to return after it
        // The discount with its tax given back: each returned line's share, by quantity,
        // of what the sale gave on it, so that a line's returns give back exactly that.
        double discount = 0;
        // Of a sale paid at once, the part of the refund that comes off what the customer
        // still owes for debit notes rather than out of the till, and who owes it.
        double offAccount = 0;
        std::optional<QString> offAccountOf;
    };
    static ReturnQuote quoteReturn(const Sell& source, const ReturnBasis& basis, const std::vector<double>& quantities);

    // Every problem in a fixed order; empty when the document may be written.
    WriteProblems validateReturn(const Sell& source, const std::vector<SellItem>& lines, bool fullReturn) const;
    WriteProblems validateCreditNote(const Sell& source, const std::vector<SellItem>& lines) const;
    WriteProblems validateDebitNote(const Sell& source, const std::vector<SellItem>& lines) const;

    // Sums over document lines, each line in cents as posted and printed (lineMoney):
    // price × quantity; the tax after the discounts; the discounts with their tax; and
    // what the lines come to (subtotal + tax − discount).
    static double calculateSubtotal(const std::vector<SellItem>& lines);
    static double calculateTotalTax(const std::vector<SellItem>& lines);
    static double calculateTotalDiscount(const std::vector<SellItem>& lines);
    static double calculateTotalWithTax(const std::vector<SellItem>& lines);

    // --- open table orders ------------------------------------------------------------
    // The order's row and lines as stored, kept by findOpenSaleForTable for saveOpenOrder.
    struct OpenOrderRead;
    // Saves the order (status "open", "syncStatus" -2, no number) with exactly the given
    // lines and fees, as the acting user's. Read back, open orders carry their fees.
    // Refused, nothing written: MissingRole "sell"; OpenOrderWithoutTable; NotAnOpenOrder
    // when the id names a sale that is not open; TableHasOpenOrder when the table already
    // has another open order; the value rules' reasons for its figures, as a sale's.
    // `asRead`, from findOpenSaleForTable in the same transaction, spares reading the
    // order's row and lines again to see what changed; for another order it is not used.
    Outcome<Sell> saveOpenOrder(const User& actor, const Sell& order, const OpenOrderRead* asRead = nullptr);
    // Removes the open order with its lines and fees; rows removed. Refused: MissingRole
    // "sell"; NotAnOpenOrder when the id names no open order (a sale is left alone).
    Outcome<int> deleteOpenOrder(const User& actor, const QString& id);
    // Moves the open order to the table; the order as moved. Refused, nothing written:
    // MissingRole "sell"; NotAnOpenOrder; RecordMissing for a table without an id;
    // TableHasOpenOrder when the table has another open order.
    Outcome<Sell> moveOpenOrder(const User& actor, const QString& id, const RestaurantTable& table);
    // `asRead`, when given, receives the row and lines as read (reset when there is no order).
    std::optional<Sell> findOpenSaleForTable(const QString& tableId,
                                             std::shared_ptr<const OpenOrderRead>* asRead = nullptr) const;
    std::vector<Sell> findOpenSales() const;
    // The order's fees as saveOpenOrder stored them, in the order given.
    std::vector<SellFee> findOpenSaleFees(const QString& id) const;
    // The number of the last sale made of a table's order (its order billed); none
    // while the table never had one.
    std::optional<QString> lastTableBillNo(const QString& tableId) const;

    // --- cloud changes -----------------------------------------------------------------
    // Never queued back. A new sale is stored with its lines and fees as the cloud sends
    // it; an existing one takes the cloud's header fields and keeps its lines. Neither
    // changes stock nor posts: the cloud sends the movements and entries of its own.
    void applyServerUpsert(const Json& document);
    // Takes back what the sale did on this device (its journal entries reversed and
    // removed, the stock of its movements restored and the movements removed), then
    // removes its fees, lines and row, all in one transaction. An unknown id changes
    // nothing.
    void applyServerDelete(const QString& id);

    static constexpr int kReturnWindowDays = 30;

private:
    // Inside a write: a document that cannot be stored whole (a fixed account missing, a stock movement
    // refused, a unit factor or a stock that is not a usable number); its transaction
    // rolls back. what() is the detail for the log.
    class Refused : public std::runtime_error {
    public:
        explicit Refused(const std::string& detail)
            : std::runtime_error(detail), refusal{RefusalCode::DocumentNotPosted, {QString::fromStdString(detail)}}
        {
        }
        static Refused missingAccount(const char* accountNo)
        {
            Refused e(std::string("Account ") + accountNo + " is missing from the chart of accounts");
            e.refusal = {RefusalCode::AccountMissing, {QString::fromLatin1(accountNo)}};
            return e;
        }
        Refusal refusal;
    };

    // buildSaleJournalEntry for a write that rolls back on Refused.
    JournalEntry saleEntry(const Sell& sale, const std::vector<SellFee>& fees, const QString& serialNo) const;
    void attachLinesAndFees(std::vector<Sell>& sales) const;
    // The list's pages read so far; reads change only this.
    mutable PageKeys m_listKeys;
    // The mark of the list's order (0 by id, 1 by amount) at or before the row that many
    // rows from the ascending start; none unless the marks add up to `listed`.
    std::optional<PageKeys::Landmark> listMark(int sort, long long rows, long long listed) const;
    // The search index's query for the documents that may hold the text (the text's
    // rarest one or two letter triples); none for a text of fewer than three characters.
    struct SearchCandidates {
        Json query;
        bool many = false;  // surely more than kCommonSearch documents
    };
    std::optional<SearchCandidates> searchCandidates(const QString& text) const;
    // The newest documents in which searchCandidates weighs each triple, and the most
    // triples of a long text it weighs.
    static constexpr int kSearchSample = 256;
    static constexpr int kSearchProbes = 16;
    // The rows of the documents the index query gives, as a JSON array, while fewer
    // than kCommonSearch do; none when more do.
    std::optional<QString> rareHolders(const Json& phrase) const;
    // The listed documents matching the search's LIKE conditions (`matching`) among the
    // rows the index query `candidates` gives, up to kCountCap + 1.
    long long searchedCount(const Filter& matching, const Json& candidates) const;
    // The open orders matching them.
    long long openMatching(const Filter& matching) const;

    // What a return would store: copies of the sale's lines it takes back (new ids,
    // linked to their sale lines, the sale's prices) and the problems found, in the
    // order validateReturn reports them.
    struct ReturnPlan {
        ReturnQuote quote;
        WriteProblems errors;
    };
    ReturnPlan planReturn(const Sell& source, const std::vector<SellItem>& lines, bool fullReturn) const;
    Outcome<Sell> postCorrection(const User& actor, DocumentType kind, const QString& saleId,
                                 const std::vector<SellItem>& lines, const QString& reason, ReturnKind returnKind,
                                 const std::optional<QString>& owedBy = std::nullopt);
    // Posts the document's figures: its lines, and the fees a return gives back.
    JournalEntry buildCorrectionEntry(DocumentType kind, const Sell& document, const Sell& source, const SaleMoney& money,
                                      const std::vector<SellFee>& fees, const QString& userId, const QString& userName,
                                      const QString& serialNo, const std::optional<QString>& offAccountOf) const;
    // The stock of the lines as the stock ledger reads it, in line order; throws Refused
    // for a factor or a stock that is not a usable number.
    std::vector<std::pair<const SellItem*, double>> stockedLines(const std::vector<SellItem>& lines,
                                                                 std::vector<double>* stocks = nullptr) const;
    static Refusals shortagesOf(const std::vector<std::pair<const SellItem*, double>>& stocked,
                                const std::vector<double>& stocks, bool mayGoNegative);
    // Each stocked line's stock change in primary units with its movement, in one go, on
    // the document's transaction (rolled back whole on failure, so no savepoint of its
    // own); throws Refused when a movement is refused.
    void moveLinesStock(const std::vector<std::pair<const SellItem*, double>>& lines, const QString& type,
                        const QString& reference, const std::function<QString(const SellItem&)>& notes,
                        const QString& user, const DateTime& createdAt, SqliteDatabase::Transaction& transaction);
    // Stores, posts and announces the entry on the document's transaction, as the stock
    // moves; the document has taken its number.
    void postEntry(JournalEntry entry, SqliteDatabase::Transaction& transaction);
    // Inserts the lines under the document; a line still carrying the id of a stored
    // line gets a new one. Returns the lines as written.
    std::vector<SellItem> insertLines(const QString& documentId, const std::vector<SellItem>& lines);

    Ledger& m_ledger;
    DocumentCounters& m_counters;
    StockLedger& m_stock;
    JournalEntryHelper& m_journal;

    Outcome<Sell> writeOpenOrder(const Sell& order, const OpenOrderRead* asRead = nullptr);
    // Rows removed; 0 when the id names no open order.
    int removeOpenOrder(const QString& id);
    Outcome<Sell> relocateOpenOrder(const QString& id, const QString& tableId, const QString& tableName);
};

}  // namespace korval

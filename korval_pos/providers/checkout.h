#pragma once
// Taking payment for one sell tab: from the cashier's request to the stored sale, its
// receipt and the emptied tab. The screen starts a checkout for a tab, asks the payment
// dialog (or takes fastSellResult()) and hands the answer to complete(); everything the
// checkout refuses comes back as a value, worded by the screen.
//
// One sale, once: the tab is captured by id at start; while the checkout runs a second
// start is refused, and the screen asks refusalWhileRunning() before switching or
// closing tabs, scanning or editing lines. The sale and the removal of the tab's open
// table order commit together. Printing runs after the commit on the shop's one print
// queue and never blocks the caller; its end is announced by printFinished, its failures
// by the print service. A failure after the commit is reported as that failure: the
// sale stays stored and the tab is cleared.
#include "korval_pos/services/outcome.h"
#include "korval_pos/services/printing/print_service.h"
#include "korval_pos/services/stores.h"
#include "korval_shared/models/payment_kind.h"
#include "korval_shared/models/sell.h"
#include "korval_shared/models/transaction_result.h"
#include "korval_shared/models/user.h"

#include <QObject>
#include <QString>

#include <map>
#include <optional>

namespace korval {

class AppProvider;
class SellTab;
class SellTabsProvider;

// The screen's request by its stored text; UnknownPaymentKind for any other text.
Outcome<PaymentKind> paymentKindNamed(const QString& name);

// What a document of this shop is printed with: the printers, the shop's record and
// logo, the bundled font and the receipt's currency sign. Throws when the font is
// missing.
PrintSetup shopPrintSetup(const AppProvider& app, const std::vector<PosPrinter>& printers);

// How the receipt of a checkout ended.
struct CheckoutPrint {
    QString tabId;
    std::optional<QString> saleId;  // none for a receipt printed without storing
    QString invoiceNo;
    bool saved = true;
    bool printed = false;  // the primary printer took the receipt
    std::optional<PrintFailure> failure;  // the receipt's, as the user was shown it; none when printed
    QString documentPath;  // the receipt or invoice written, if any
};

class Checkout : public QObject {
    Q_OBJECT
public:
    // The stores and the print service must outlive the checkout. Receipts still queued
    // when it goes print, unannounced; the order numbers they carry are kept as used.
    Checkout(AppProvider& app, SellTabsProvider& tabs, const Stores& stores, PrintService& printing,
             QObject* parent = nullptr);
    ~Checkout() override;

    // Starts taking payment for the tab. Refused, with nothing changed: MissingRole
    // "sell", CheckoutRunning, NoActiveTab (no such tab),
    // CartEmpty, CartTotalNotPositive, LineQuantityNotPositive and
    // LinePriceNotPositive per line, DelayedWithoutCustomer, MissingRole "sellEdit" for
    // a cart discount (checked again on completion); NotAnOpenOrder (with the number of
    // the sale that billed it, when known) for a tab emptied
    // because the table's order it held was billed elsewhere. Saves the pending open
    // orders first, so that a cancelled checkout loses nothing; then the order the tab
    // holds is read again: billed meanwhile, NotAnOpenOrder; grown by lines the tab did
    // not show, SaleTotalMismatch with the new total (the tab now shows them).
    Outcome<Done> start(const User& actor, const QString& tabId, PaymentKind kind);

    bool isRunning() const { return m_running.has_value(); }
    // CheckoutRunning while a checkout runs: what tab switching, scanning and line edits
    // answer then. None when idle.
    std::optional<Refusal> refusalWhileRunning() const;
    // The running checkout's tab and kind; empty / Cash when idle.
    QString tabId() const;
    PaymentKind kind() const;
    // What the running checkout's tab comes to (lines, cart discount and fees): the
    // total the payment dialog is given. 0 when idle or the tab is gone.
    double grandTotal() const;
    // With fast-sell on, "Cash", "E-Payment" and "Delayed" take no dialog: the answer
    // to use instead (the total, no cash amount, printed). None otherwise.
    std::optional<TransactionResult> fastSellResult() const;

    // The dialog was closed without an answer: the checkout ends, nothing changes.
    void cancel();
    // The payment dialog now shows this total (the bill changed while it was open).
    void totalShown(double total);
    // The total the payment dialog shows: the tab's at start, then as totalShown says.
    double shownTotal() const { return m_running ? m_running->shownTotal : 0; }
    // The dialog's answer; the checkout ends whatever the outcome.
    //  - save on: the sale is stored with the tab's open order removed in the same
    //    commit, then the tab is emptied and unbound; its receipt is queued when asked.
    //    Gives the stored sale.
    //  - save off ("Print Only"): nothing is stored, moved or posted; the receipt marked
    //    "Not saved" is queued; the tab keeps its lines. Gives the sale as printed,
    //    without id or number.
    // Refused, the tab as it was: CheckoutNotRunning, NoActiveTab (the tab is gone),
    // NotAnOpenOrder (the tab's table order became a sale elsewhere: the tab is
    // emptied), SaleTotalMismatch with the new total (the tab comes to another total
    // than the dialog was last shown, or its order holds lines it did not show: the tab
    // now shows them), CashBelowTotal (a "Cash" amount tendered below the total), the store's refusals
    // (validation, stock, credit limit, posting), CheckoutFailed (a database error,
    // logged).
    Outcome<Sell> complete(const TransactionResult& result);

    // Receipts queued and not yet printed (or failed).
    int pendingPrints() const { return static_cast<int>(m_queued.size()); }

    // The sale the tab makes when paid this way; `result` as the dialog answered.
    Sell buildSale(const SellTab& tab, PaymentKind kind, const TransactionResult& result, const User& actor) const;

signals:
    void runningChanged(bool running);
    // A queued receipt was printed or failed; on the thread the checkout lives in.
    void printFinished(const CheckoutPrint& print);

private:
    struct Running {
        User actor;
        QString tabId;
        PaymentKind kind;
        double shownTotal = 0;  // what the payment dialog shows the cashier
    };

    void finish();
    Refusal billChanged(const SellTab& tab) const;
    Refusal billedElsewhere(const SellTab& tab) const;
    // A typed cart discount or a chosen discount fee: "sellEdit" only.
    bool givesDiscount(const SellTab& tab) const;
    void queuePrint(const Sell& sale, bool saved, const QString& tabId);
    PrintSetup printSetup() const;
    InvoiceOptionsDetails optionsForNextReceipt();
    void jobEnded(const PrintJobResult& result);
    void printed(const CheckoutPrint& print, const std::optional<InvoiceOptionsDetails>& next);
    void keepOrderCounter(int next);

    AppProvider& m_app;
    SellTabsProvider& m_tabs;
    Stores m_stores;
    PrintService& m_printing;
    std::optional<Running> m_running;
    // This checkout's receipts on the print queue, by ticket.
    std::map<int, CheckoutPrint> m_queued;
    // The order number handed to the last queued receipt: a receipt queued before the
    // previous one has printed takes the next number, never the same.
    std::optional<int> m_lastOrderNo;
};

}  // namespace korval

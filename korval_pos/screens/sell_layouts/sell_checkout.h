#pragma once
// Taking payment on the sell screen: its checkout requests (F7–F10, the payment buttons)
// go to the Checkout with the active tab, the payment dialog is asked without waiting,
// and its answer completes the sale. While a checkout runs the screen is busy: payment,
// tab switching, scanning and line edits are refused. Refusals are shown as "Sales"
// cards; a stored sale as "Saved successfully".
#include "korval_pos/providers/checkout.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace korval {

class AppProvider;
class SellScreen;
class SellTabsProvider;
struct AppContext;

// The dialogs that take payment. Each opens without waiting and calls `answer` once,
// with none when the cashier closed it.
class PaymentDialogs {
public:
    using Answer = std::function<void(std::optional<TransactionResult>)>;
    virtual ~PaymentDialogs() = default;
    // "Cash" and "Dual": the cash and split dialog for the kind and the total.
    virtual void askCashOrSplit(SellScreen& screen, PaymentKind kind, double total, Answer answer) = 0;
    // "E-Payment" and "Delayed": save, print, or both.
    virtual void askSaveOrPrint(SellScreen& screen, PaymentKind kind, double total, Answer answer) = 0;
    // The bill changed while a dialog is open (a waiter's line or bill): the open dialog
    // now shows the total with the note. False when none is open to show it; the
    // checkout then refuses its answer.
    virtual bool followBill(double /*total*/, const QString& /*note*/) { return false; }
    // The bill went to a sale elsewhere while a dialog is open: it says so with the note
    // and offers only closing. False when none is open.
    virtual bool billGone(const QString& /*note*/) { return false; }
};

class SellCheckout : public QObject {
    Q_OBJECT
public:
    // Lives as long as the screen (its child).
    SellCheckout(SellScreen& screen, AppProvider& app, SellTabsProvider& tabs, const Stores& stores,
                 PrintService& printing, std::shared_ptr<PaymentDialogs> dialogs);

    // Stand-in dialogs for every new sell screen; when unset, the route opens the modal
    // payment dialogs over the window.
    static std::function<std::shared_ptr<PaymentDialogs>(AppContext&)>& dialogFactory();

    Checkout& checkout() { return m_checkout; }
    // A payment kind's request ("Cash", "E-Payment", "Dual", "Delayed").
    void request(const QString& kind);

private:
    void answered(const std::optional<TransactionResult>& result);
    // While the dialog is open, the tab's bill as it is now goes to the dialog.
    void followTab();
    // A tab's order billed elsewhere: its open dialog says so, else a card names the sale.
    void tellBilled(const QString& tabId);
    QString billedText(const QString& tabId, bool note) const;
    void showRefusals(const Refusals& refusals) const;

    SellScreen& m_screen;
    AppProvider& m_app;
    SellTabsProvider& m_tabs;
    std::shared_ptr<PaymentDialogs> m_dialogs;
    Checkout m_checkout;
};

}  // namespace korval

#pragma once
// Saving the buy screen's cart as a purchase: the cart checked, the purchase stored by
// the acting user in one write (lines, stock, vouchers, postings), then, with a primary
// printer, its document queued on the shop's one print queue. Printing never blocks the
// caller and never undoes the purchase: its end is announced by printFinished and its
// failures by the print service. The cart stays the caller's to clear.
#include "korval_pos/services/outcome.h"
#include "korval_pos/services/printing/print_service.h"
#include "korval_pos/services/stores.h"
#include "korval_shared/models/buy.h"
#include "korval_shared/models/buy_cart.h"
#include "korval_shared/models/payment_kind.h"
#include "korval_shared/models/user.h"

#include <QObject>

#include <set>

namespace korval {

class AppProvider;

class PurchaseCheckout : public QObject {
    Q_OBJECT
public:
    // The stores and the print service must outlive the checkout.
    PurchaseCheckout(AppProvider& app, const Stores& stores, PrintService& printing, QObject* parent = nullptr);

    // Why the cart cannot be saved yet, in the order found: CartEmpty, SupplierRequired,
    // DiscountAboveNet, CartTotalNotPositive, then for each line, numbered from 1 at the
    // top, CartLineQuantityNotPositive and LinePriceNegative. Empty when it can be.
    static Refusals refusalsOf(const BuyCart& cart);

    // Stores the cart as a purchase of this kind by the actor and queues its document.
    // Refused, nothing stored: the cart's reasons above, then the store's (MissingRole
    // "buy", validation, posting). Gives the stored purchase.
    Outcome<Buy> save(const User& actor, const BuyCart& cart, PaymentKind kind);

    // Purchase documents queued and not yet printed (or failed).
    int pendingPrints() const { return static_cast<int>(m_queued.size()); }

signals:
    // A queued purchase document was printed or failed.
    void printFinished(const PrintJobResult& result);

private:
    void queuePrint(const Buy& purchase);

    AppProvider& m_app;
    Stores m_stores;
    PrintService& m_printing;
    std::set<int> m_queued;  // tickets
};

}  // namespace korval

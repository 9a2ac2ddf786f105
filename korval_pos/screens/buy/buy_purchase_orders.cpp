/*
 * Moves purchase orders between the buy screen's cart and the store: a cart with lines is offered
 * for saving as an order, an empty one is filled from a stored order. Both paths open a dialog
 * that answers through a callback, then work on the cart and report its changes through the
 * callback given at construction. Failures caught on either path are logged, and shown while the
 * screen is visible.
 */
#include "korval_pos/screens/buy/buy_purchase_orders.h"

#include "korval_pos/l10n/buy_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/services/alert_stack.h"
#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/services/stores.h"
#include "korval_pos/widgets/buy/purchase_order_list_dialog.h"
#include "korval_pos/widgets/buy/purchase_order_save_dialog.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_shared/models/buy_cart.h"
#include "korval_shared/models/purchase_order.h"
#include "korval_shared/utils/log.h"

#include <QPointer>
#include <QWidget>

#include <exception>
#include <map>

namespace korval {

// The screen is the QObject parent and so deletes this object; the dialog callbacks below
// therefore hold a QPointer, which turns null if the screen goes first.
BuyPurchaseOrders::BuyPurchaseOrders(QWidget& screen, AppProvider& app, ModalHost& modals, const Stores& stores,
                                     PrintService& printing, BuyCart& cart, std::function<void()> changed)
    : QObject(&screen),
      m_screen(screen),
      m_app(app),
      m_modals(modals),
      m_stores(stores),
      m_printing(printing),
      m_cart(cart),
      m_changed(std::move(changed))
{
}

void BuyPurchaseOrders::run()
{
    if (m_cart.items.empty()) load();
    else save();
}

void BuyPurchaseOrders::save()
{
    const QPointer<BuyPurchaseOrders> self(this);
    PurchaseOrderSaveDialog::ask(m_modals, m_app, m_stores.purchaseOrders, m_stores.ledger, m_cart.items,
                                 m_cart.taxAmount(), m_cart.discountAmount(), m_cart.totalPrice(), m_cart.supplier,
                                 [self](std::optional<PurchaseOrder> stored) {
                                     if (self && stored) self->saved(*stored);
                                 });
}

void BuyPurchaseOrders::saved(const PurchaseOrder& order)
{
    // With the screen hidden the document is not shown, and as the cart is reset only from the
    // document's callback, its lines stay although the order is stored.
    if (!m_screen.isVisible()) return;
    const QPointer<BuyPurchaseOrders> self(this);
    try {
        PurchaseOrderListDialog::showDocument(m_modals, m_app, m_printing, order, [self] {
            if (!self) return;
            self->m_cart.reset();
            self->cartChanged();
        });
    } catch (const std::exception& e) {
        // The order stays stored; the cart keeps its lines.
        fail(BuyTexts::of().buyFailedSaveOrder(), QString::fromUtf8(e.what()));
    }
}

void BuyPurchaseOrders::load()
{
    const QPointer<BuyPurchaseOrders> self(this);
    PurchaseOrderListDialog::ask(m_modals, m_app, m_stores.purchaseOrders, m_printing,
                                 [self](std::optional<PurchaseOrder> picked) {
                                     if (self && picked) self->loadLines(*picked);
                                 });
}

void BuyPurchaseOrders::loadLines(const PurchaseOrder& order)
{
    const BuyTexts& s = BuyTexts::of();
    int leftOut = 0;
    try {
        // Read before the cart changes: a failure leaves it as it was.
        std::map<QString, Item> itemsById;
        for (const PurchaseOrderItem& line : order.items) {
            // An item already found is not read again for later lines; one not found gets no map
            // entry and is looked up again if it recurs.
            if (itemsById.contains(line.item)) continue;
            if (std::optional<Item> item = m_stores.items.findItemById(line.item))
                itemsById.emplace(line.item, std::move(*item));
        }
        std::optional<Account> supplier;
        // An order without a supplier matches no account, so the cart keeps the supplier it has.
        for (const Account& a : m_stores.ledger.accounts())
            if (order.supplier && a.id == order.supplier) supplier = a;
        leftOut = m_cart.addOrderLines(order, itemsById);
        // An account that is gone leaves the cart's supplier as it was.
        if (supplier) m_cart.supplier = std::move(supplier);
    } catch (const std::exception& e) {
        fail(s.buyFailedLoadOrder(), QString::fromUtf8(e.what()));
        return;
    }
    cartChanged();
    // The count is appended to the text, so 2 lines left out end the message with 2. This alert is
    // raised even when the screen is hidden, unlike the success message after it.
    if (leftOut > 0)
        AlertStack::instance().showAlert(MessageData{s.orderListTitle(), s.orderLinesLeftOut() + QString::number(leftOut)},
                                         false);
    if (m_screen.isVisible()) FloatingMessage::show(&m_screen, s.orderLoaded(), FloatingMessage::Kind::Success);
}

void BuyPurchaseOrders::cartChanged()
{
    // Calling an empty std::function would throw std::bad_function_call.
    if (m_changed) m_changed();
}

void BuyPurchaseOrders::fail(const QString& context, const QString& reason)
{
    // The reason goes to the log alone: the user sees just the context, and nothing while the
    // screen is hidden.
    logLine(QStringLiteral("[buy] %1: %2").arg(context, reason));
    if (m_screen.isVisible()) FloatingMessage::show(&m_screen, context, FloatingMessage::Kind::Error);
}

}  // namespace korval

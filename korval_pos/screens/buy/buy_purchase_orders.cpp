#include "korval_pos/screens/buy/buy_purchase_orders.h"

#include "korval_shared/models/buy_cart.h"
#include "korval_shared/models/purchase_order.h"

#include <QWidget>

namespace korval {

BuyPurchaseOrders::BuyPurchaseOrders(QWidget& screen, AppProvider& app, ModalHost& modals, PrinterProgram& program,
                                     BuyCart& cart, std::function<void()> changed)
    : QObject(&screen),
      m_screen(screen),
      m_app(app),
      m_modals(modals),
      m_program(program),
      m_cart(cart),
      m_changed(std::move(changed))
{
}

void BuyPurchaseOrders::run()
{
    if (m_cart.items.empty()) load();
    else save();
}

void BuyPurchaseOrders::save() {}
void BuyPurchaseOrders::load() {}
void BuyPurchaseOrders::saved(const PurchaseOrder&) {}
void BuyPurchaseOrders::loadLines(const PurchaseOrder&) {}

}  // namespace korval

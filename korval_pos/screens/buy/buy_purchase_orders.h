#pragma once
// "Purchase Order" on the buy screen. A cart with lines is stored as a purchase order
// (its lines, tax, discount and total as the cart works them out, and the supplier),
// its 80 mm document is shown with "Print", and once the view closes the cart is
// emptied. An empty cart is filled from a picked order: its lines with their catalogue
// items (lines whose item is gone are left out) and its supplier when the account
// still exists. The order stays stored either way.
#include <QObject>
#include <QString>

#include <functional>

class QWidget;

namespace korval {

class AppProvider;
class ModalHost;
class PrintService;
struct BuyCart;
struct PurchaseOrder;
struct Stores;

class BuyPurchaseOrders : public QObject {
    Q_OBJECT
public:
    // A child of `screen`; orders, items and suppliers come from `stores`; `changed`
    // runs after every change it makes to the cart (lines loaded, cart reset).
    BuyPurchaseOrders(QWidget& screen, AppProvider& app, ModalHost& modals, const Stores& stores, PrintService& printing,
                      BuyCart& cart, std::function<void()> changed);

    // A cart with lines: save + document + view, reset when the view closes; else list + load.
    void run();

private:
    void save();
    void load();
    void saved(const PurchaseOrder& order);
    void loadLines(const PurchaseOrder& order);
    void cartChanged();
    // Shows the failure's context; the reason goes to the log.
    void fail(const QString& context, const QString& reason);

    QWidget& m_screen;
    AppProvider& m_app;
    ModalHost& m_modals;
    const Stores& m_stores;
    PrintService& m_printing;
    BuyCart& m_cart;
    std::function<void()> m_changed;
};

}  // namespace korval

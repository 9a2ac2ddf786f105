#pragma once
// "/buy": the purchase cart. Title bar, then the product pane on the start side when the
// buy layout is categorized (the cart alone, with its search bar, otherwise), the cart
// table and summary, and the action bar. Items come from the scanner, the search
// dialog, the product pane and the cart search bar; lines are edited through dialogs;
// F7–F10 and the payment buttons save the cart as a purchase of that type.
//
// The purchase lives in one BuyCart, in memory only: leaving the screen discards it.
// Every total shown and stored is the cart's. The screen writes nothing itself: a save is
// one call of the data layer, whose refusals are shown with the cart left as it was.
#include "korval_pos/providers/purchase_checkout.h"
#include "korval_pos/widgets/shell/page.h"
#include "korval_shared/models/account.h"
#include "korval_shared/models/buy.h"
#include "korval_shared/models/buy_cart.h"
#include "korval_shared/models/category.h"

#include <QDate>

#include <functional>
#include <optional>
#include <vector>

namespace korval {

class BarcodeScannerListener;
class BuyActionBar;
class BuyCartPane;
class ProductPane;
class ScreenKeys;
class TitleBar;

class BuyScreen : public RoutePage {
    Q_OBJECT
public:
    // The stores and the print queue must outlive the screen.
    BuyScreen(AppContext& context, const Stores& stores, PrintService& printing, QWidget* parent = nullptr);
    ~BuyScreen() override;
    void retranslate() override;

    // The purchase orders of the cart ("Purchase Order"); unset, the link does nothing.
    std::function<void()> purchaseOrders;

    BuyCart& cart() { return m_cart; }
    const BuyCart& cart() const { return m_cart; }
    // Redraws after the cart was changed from outside (a purchase order loaded or saved).
    void cartChanged();

    const std::vector<Account>& suppliers() const { return m_suppliers; }
    const std::vector<Category>& categories() const { return m_categories; }
    const std::optional<Category>& selectedCategory() const { return m_selectedCategory; }
    bool isProcessing() const { return m_processing; }
    bool isCategorized() const;
    // Purchases queued for printing and not finished yet.
    int pendingPrints() const { return m_checkout.pendingPrints(); }

    void handleBarcode(const QString& code);
    // One unit of the item (the unit chosen when it has several).
    void addItem(const Item& item);
    // The item search dialog; a picked item goes to addItem.
    void searchAndAddItem();
    void changeQuantity(int index);
    // Needs "purchases", when the editor opens and again when it answers.
    void changePrice(int index);
    void changeExpiry(int index);
    // The date goes on the line unless the expiry warning is answered with Cancel.
    void setExpiry(int index, const QDate& day);
    void removeLine(int index);
    void setSupplier(const std::optional<Account>& supplier);
    void setDiscountText(const QString& text);
    // A new supplier under the suppliers' account; it becomes the purchase's supplier.
    void openAddSupplier();
    void processTransaction(PaymentKind kind);
    // Lines, supplier and discount cleared; the categories and the chosen one stay.
    void reset();
    // The Reset link: reset(), after a question when the cart has lines.
    void askReset();

    TitleBar* titleBar() const { return m_titleBar; }
    // Everything under the title bar; the keys answer while the focus is inside it.
    QWidget* mainContent() const { return m_main; }
    ProductPane* productPane() const { return m_productPane; }
    BuyCartPane* cartPane() const { return m_cartPane; }
    BuyActionBar* actionBar() const { return m_actions; }
    BarcodeScannerListener* scanner() const { return m_scanner; }

signals:
    // A purchase was stored (before it is printed).
    void purchaseSaved(const Buy& purchase);
    // A printed purchase's run ended, printed or not.
    void printFinished();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void installShortcuts();
    void initialize();
    void loadCategories();
    void loadSuppliers();
    void applyLayout();
    void refresh();
    void takeFocus();
    void addUnit(const Item& item, const ItemUnit& unit);
    // The line at index still being the one an editor opened for.
    bool sameLine(int index, const QString& key) const;
    void saved(const Buy& purchase);
    void showError(const QString& message);
    // "[buy] <context>: <failure>" to the log, the context to the user.
    void handleError(const QString& context, const QString& failure);
    bool mayEditPrices();
    // A discount still being typed counts as shown, before a save or an order; false
    // (and said) while the field refuses its text.
    bool takeTypedDiscount();

    Stores m_stores;
    PurchaseCheckout m_checkout;
    BuyCart m_cart;
    std::vector<Account> m_suppliers;
    std::vector<Category> m_categories;
    std::optional<Category> m_selectedCategory;
    bool m_loadingCategories = false;
    bool m_loadingSuppliers = false;
    bool m_processing = false;

    TitleBar* m_titleBar;
    QWidget* m_main;
    ProductPane* m_productPane;
    BuyCartPane* m_cartPane;
    BuyActionBar* m_actions;
    BarcodeScannerListener* m_scanner;
    ScreenKeys* m_keys = nullptr;
};

}  // namespace korval

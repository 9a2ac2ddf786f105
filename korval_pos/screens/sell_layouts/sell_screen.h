#pragma once
// "/sell": the selling screen. Title bar, the tab bar, then for the active tab: the
// restaurant bar, the product pane beside the cart when the layout is categorized (the
// cart alone, with its search bar, otherwise), the cart table and summary, and the
// action bar. Without a tab it shows its no-tab message; while its lists load, only a
// spinner. The cart lives in the app-wide tab list, not here.
//
// Views other pieces build stand in slots (empty placeholders made by slotWidget):
// product pane, product search bar, cart search bar, cart summary, restaurant bar; put
// the view into the slot's layout. What the screen would open but does not own yet
// goes through SellScreenHooks; checkout is only announced (checkoutRequested).
#include "korval_pos/screens/sell_layouts/sell_item_input.h"
#include "korval_pos/widgets/shell/page.h"
#include "korval_shared/models/category.h"
#include "korval_shared/models/item.h"

#include <functional>
#include <memory>
#include <vector>

class QStackedWidget;
class QVBoxLayout;

namespace korval {

class ActionButtonsBar;
class BarcodeScannerListener;
class CategoryHelper;
class ItemHelper;
class CartTable;
class SellLineEdits;
class SellScreen;
class SellTabBar;
class ScreenKeys;
class SellTabsProvider;
class TitleBar;

// Unset hooks do nothing; the route that builds the screen sets them.
struct SellScreenHooks {
    std::function<void(SellScreen&)> searchAndAddService;  // Shift+S, "Search Services"
    std::function<void(SellScreen&)> pricePreview;         // F6, "Price Preview"
};

class SellScreen : public RoutePage {
    Q_OBJECT
public:
    enum class Content { Loading, NoTab, Main };

    // What the screen reads from the catalogue: items (scans, add-ons, line units,
    // services) and the selling categories.
    struct Stores {
        ItemHelper& items;
        CategoryHelper& categories;
    };
    SellScreen(AppContext& context, Stores stores, SellTabsProvider& tabs, QWidget* parent = nullptr);
    ~SellScreen() override;
    void retranslate() override;

    SellScreenHooks hooks;

    // For the product views: one unit of the item into the active tab (the unit chosen
    // when it has several).
    void addItemToActiveTab(const Item& item);
    void handleBarcode(const QString& code);
    // Empties the active tab (Shift+R, Esc, "Reset"); a tab with lines asks first.
    void resetActiveTab();
    void showLegend();
    // While a checkout runs the payment buttons and the tab bar are off, and scans,
    // added items, removals and resets are ignored; line edits ask isBusy() first.
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

    SellTabsProvider& tabs() const { return m_tabs; }
    ItemHelper& items() const { return m_stores.items; }
    SellItemInput& itemInput() { return m_input; }
    // The cart table's line edits and the adding of services.
    SellLineEdits& lineEdits() const { return *m_lineEdits; }
    // Gives the cart's content the keyboard focus back (after a dialog), so the shortcuts
    // answer; never while a dialog is open.
    void takeFocus();
    // After a sale: the focus leaves whatever field it was in, so the next scan adds.
    void takeFocusForNextSale();
    const std::vector<Category>& categories() const { return m_categories; }
    const std::optional<Category>& selectedCategory() const { return m_selectedCategory; }
    void selectCategory(const Category& category);
    const std::vector<Item>& addOnItems() const { return m_addOns; }
    bool isCategorized() const;
    Content content() const;

    // The slots for the views built elsewhere.
    QWidget* restaurantBarSlot() const { return m_restaurantSlot; }
    QWidget* productPaneSlot() const { return m_productPaneSlot; }
    QWidget* productSearchBarSlot() const { return m_productSearchSlot; }
    QWidget* cartSearchBarSlot() const { return m_cartSearchSlot; }
    QWidget* cartSummarySlot() const { return m_cartSummarySlot; }
    // The column holding the product search bar and pane (shown when categorized).
    QWidget* productSide() const { return m_productSide; }

    SellTabBar* tabBar() const { return m_tabBar; }
    CartTable* cartTable() const { return m_cart; }
    ActionButtonsBar* actionBar() const { return m_actions; }
    BarcodeScannerListener* scanner() const { return m_scanner; }
    QWidget* mainContent() const { return m_main; }

signals:
    // A payment button or F7–F10: "Cash", "E-Payment", "Dual" or "Delayed".
    void checkoutRequested(const QString& kind);
    // The categories and the selected one were read (set-up).
    void categoriesLoaded();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // An empty placeholder for a view built elsewhere, with its size kept.
    static QWidget* slotWidget(const QString& name, int minWidth, int minHeight);
    QWidget* buildMain();
    void installShortcuts();
    void initialize();
    void loadCategories();
    void loadAddOns();
    void refresh();
    void applyLayout();
    void requestCheckout(const QString& kind);
    bool canCheckout() const;
    void removeLine(int index);
    void chooseUnit(const Item& item, std::function<void(const ItemUnit&)> chosen);
    void flushOpenOrders();

    Stores m_stores;
    SellTabsProvider& m_tabs;
    SellItemInput m_input;
    SellLineEdits* m_lineEdits;
    TitleBar* m_titleBar;
    SellTabBar* m_tabBar;
    QStackedWidget* m_stack;
    QWidget* m_spinner;
    QWidget* m_noTab;
    QWidget* m_main;
    QWidget* m_restaurantSlot;
    QWidget* m_productSide;
    QWidget* m_productSearchSlot;
    QWidget* m_productPaneSlot;
    QWidget* m_cartSearchSlot;
    CartTable* m_cart;
    QWidget* m_cartSummarySlot;
    ActionButtonsBar* m_actions;
    BarcodeScannerListener* m_scanner;
    ScreenKeys* m_keys = nullptr;
    std::vector<Category> m_categories;
    std::optional<Category> m_selectedCategory;
    std::vector<Item> m_addOns;
    bool m_loadingCategories = false;
    bool m_loadingAddOns = false;
    bool m_busy = false;
};

}  // namespace korval

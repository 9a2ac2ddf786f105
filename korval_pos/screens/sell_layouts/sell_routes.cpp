// Selling.
#include "korval_pos/screens/route_table.h"

#include "korval_pos/l10n/module_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/providers/sell_tabs_provider.h"
#include "korval_pos/providers/shell_services.h"
#include "korval_pos/screens/sell_layouts/sell_checkout.h"
#include "korval_pos/screens/sell_layouts/sell_line_edits.h"
#include "korval_pos/screens/sell_layouts/sell_price_preview.h"
#include "korval_pos/screens/sell_layouts/sell_screen.h"
#include "korval_pos/services/stores.h"
#include "korval_pos/widgets/catalogue/item_form.h"
#include "korval_pos/widgets/checkout/sell_action_dialog.h"
#include "korval_pos/widgets/checkout/sell_print_action_dialog.h"
#include "korval_pos/widgets/sell/cart_search_bar.h"
#include "korval_pos/widgets/sell/cart_summary.h"
#include "korval_pos/widgets/sell/item_lookup.h"
#include "korval_pos/widgets/sell/product_pane.h"
#include "korval_pos/widgets/sell/restaurant_bar.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_pos/widgets/tables/tables_grid_dialog.h"

#include <QLayout>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace korval {

namespace {

// Needs a slot that already has a layout, as SellScreen::slotWidget gives it. Adding the view also
// makes the slot its parent, which then deletes it.
void put(QWidget* slot, QWidget* view) { slot->layout()->addWidget(view); }

// The views around the cart; each hands what it picks to the screen's own item input.
void fillSlots(SellScreen& screen, AppContext& context, const Stores& stores, SellTabsProvider& tabs)
{
    const ItemLookup lookup = ItemLookup::of(stores.items);
    auto* pane = new ProductPane(context.app, lookup, true);
    auto* cartSearch = new CartSearchBar(lookup, true);
    put(screen.productPaneSlot(), pane);
    // The pane carries the product search bar and passes on what it picks.
    screen.productSearchBarSlot()->setFixedHeight(0);
    put(screen.cartSearchBarSlot(), cartSearch);
    put(screen.cartSummarySlot(),
        new CartSummary(context.app, {.ledger = stores.ledger, .accounts = stores.accounts, .fees = stores.feeDefinitions},
                        tabs, context.modals));
    RestaurantTableHelper& tables = stores.restaurantTables;
    SalesHelper& sales = stores.sales;
    // The lambda refers to the objects behind these references, not to the local names, so it
    // stays usable after fillSlots returns as long as those objects live. When the grid answers
    // without a pick, the bar is not called.
    auto* bar = new RestaurantBar(tables, tabs,
                                  [&context, &tables, &sales](RestaurantBar::Picked answer) {
                                      TablesGridDialog::ask(context.modals, tables, sales,
                                                        [answer](std::optional<TablePickResult> picked) {
                                                            if (picked) answer(picked->table, picked->openSale);
                                                        });
                                  });
    put(screen.restaurantBarSlot(), bar);
    // The tables are read once the screen has drawn its first frame.
    QTimer::singleShot(0, bar, &RestaurantBar::load);

    // The pane and the cart search bar share these three handlers, so a pick or scan is treated
    // alike from either; the screen drops items and codes while it is busy.
    const auto add = [&screen](const Item& item) { screen.addItemToActiveTab(item); };
    const auto label = [&screen](const QString& code) { screen.handleBarcode(code); };
    const auto legend = [&screen] { screen.showLegend(); };
    QObject::connect(pane, &ProductPane::itemChosen, &screen, add);
    QObject::connect(cartSearch, &CartSearchBar::itemChosen, &screen, add);
    QObject::connect(pane, &ProductPane::labelScanned, &screen, label);
    QObject::connect(cartSearch, &CartSearchBar::labelScanned, &screen, label);
    QObject::connect(pane, &ProductPane::showHotkeysRequested, &screen, legend);
    QObject::connect(cartSearch, &CartSearchBar::showHotkeysRequested, &screen, legend);
    QObject::connect(pane, &ProductPane::categorySelected, &screen, [&screen](const Category& c) { screen.selectCategory(c); });
    // Category data runs both ways: the pane reports a choice to the screen, and the screen hands
    // back list and selection after loading. SellScreen queues its loading with a zero timer, so
    // this connection is in place before the signal is emitted.
    QObject::connect(&screen, &SellScreen::categoriesLoaded, pane, [pane, &screen] {
        pane->setCategories(screen.categories());
        pane->setSelectedCategory(screen.selectedCategory());
    });
    QObject::connect(pane, &ProductPane::newProductRequested, pane, [pane, &context, forms = ItemFormStores::of(stores)] {
        context.modals.open(new ItemForm(context.app, forms, std::nullopt), [pane](const QVariant& saved) {
            // The pane reads its items again only when the form closes with a valid value.
            if (saved.isValid()) pane->reloadItems();
        });
    });
}

// The payment dialogs as the cashier sees them, over the window's modal host.
class ModalPaymentDialogs : public PaymentDialogs {
public:
    explicit ModalPaymentDialogs(AppContext& context) : m_context(context) {}
    void askCashOrSplit(SellScreen&, PaymentKind kind, double total, Answer answer) override
    {
        // Forgets the print dialog first, so that at most one of the two pointers is set and
        // followBill() and billGone() reach the dialog asked for last.
        m_confirm = nullptr;
        m_cash = SellActionDialog::ask(m_context.modals, m_context.app, kind, total, std::move(answer));
    }
    void askSaveOrPrint(SellScreen&, PaymentKind, double, Answer answer) override
    {
        m_cash = nullptr;
        m_confirm = SellPrintActionDialog::ask(m_context.modals, m_context.app, std::move(answer));
    }
    // Passes a changed bill to the open payment dialog and gives false when there is none, so the
    // caller knows that no dialog was told. One already closing counts as not open. Only the cash
    // dialog is given the total; the print dialog gets just the note.
    bool followBill(double total, const QString& note) override
    {
        if (m_cash && !m_cash->isClosing()) {
            m_cash->followBill(total, note);
            return true;
        }
        if (m_confirm && !m_confirm->isClosing()) {
            m_confirm->followBill(note);
            return true;
        }
        return false;
    }
    // Picks its dialog as followBill() does; false again means neither was open.
    bool billGone(const QString& note) override
    {
        if (m_cash && !m_cash->isClosing()) {
            m_cash->billGone(note);
            return true;
        }
        if (m_confirm && !m_confirm->isClosing()) {
            m_confirm->billGone(note);
            return true;
        }
        return false;
    }

private:
    AppContext& m_context;
    // These pointers do not own the dialogs: a QPointer turns null when its dialog is deleted,
    // which the checks above rely on.
    QPointer<SellActionDialog> m_cash;
    QPointer<SellPrintActionDialog> m_confirm;
};

// Builds the screen and ties its helpers to it. The views go into slots the constructor has
// already made, while the hooks are filled only afterwards. The screen's own loading starts later,
// from the event loop.
RoutePage* sellPage(AppContext& context, const ShellServices& services, const QString&, const QVariant&)
{
    SellTabsProvider& tabs = context.app.sellTabs();
    auto* screen = new SellScreen(context, {.items = services.stores.items, .categories = services.stores.categories}, tabs);
    fillSlots(*screen, context, services.stores, tabs);
    screen->hooks.searchAndAddService = [](SellScreen& s) { s.lineEdits().searchAndAddService(); };
    // A factory set on SellCheckout replaces the cashier's dialogs; without one, the modal ones
    // are used.
    const auto& dialogs = SellCheckout::dialogFactory();
    new SellCheckout(*screen, context.app, tabs, services.stores, services.printing,
                     dialogs ? dialogs(context) : std::make_shared<ModalPaymentDialogs>(context));
    // Needs no variable: the constructor makes the object a child of the screen and sets the
    // pricePreview hook.
    new SellPricePreview(*screen, context.app, tabs, context.modals, services.stores, services.printing);
    return screen;
}

}  // namespace

// The title is a function, so its text is looked up when it is called and not fixed at
// registration. The route names the "sell" role, which SellScreen checks again before a checkout.
void addSellRoutes(RouteTable& table)
{
    using Gate = RouteEntry::Gate;
    table.add({QStringLiteral("/sell"), Gate::Roles, {QStringLiteral("sell")}, [] { return ModuleTexts::of().sellTitle(); }, sellPage});
}

}  // namespace korval

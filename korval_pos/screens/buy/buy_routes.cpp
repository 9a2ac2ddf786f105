// Purchasing.
#include "korval_pos/screens/route_table.h"

#include "korval_pos/l10n/module_texts.h"
#include "korval_pos/providers/shell_services.h"
#include "korval_pos/screens/buy/buy_purchase_orders.h"
#include "korval_pos/screens/buy/buy_screen.h"
#include "korval_pos/screens/buy/purchases_screen.h"

namespace korval {

namespace {

// The page and its order handler call each other: the screen starts the handler through
// purchaseOrders, and the handler works on the screen's own cart and reports back through
// cartChanged. The raw pointers in both lambdas hold because the handler is a child of the screen
// and goes with it.
RoutePage* buyPage(AppContext& context, const ShellServices& services, const QString&, const QVariant&)
{
    auto* screen = new BuyScreen(context, services.stores, services.printing);
    auto* orders = new BuyPurchaseOrders(*screen, context.app, context.modals, services.stores, services.printing,
                                         screen->cart(), [screen] { screen->cartChanged(); });
    screen->purchaseOrders = [orders] { orders->run(); };
    return screen;
}

}  // namespace

void addBuyRoutes(RouteTable& table)
{
    using Gate = RouteEntry::Gate;
    // The title is a function rather than a string, so it is looked up when asked for. Price
    // editing inside the page needs "purchases" as well, which BuyScreen checks itself.
    table.add({QStringLiteral("/buy"), Gate::Roles, {QStringLiteral("buy")}, [] { return ModuleTexts::of().buyTitle(); }, buyPage});
    table.add({QStringLiteral("/purchases"), Gate::Roles, {QStringLiteral("purchases")}, [] { return ModuleTexts::of().modulePurchases(); },
               [](AppContext& context, const ShellServices& services, const QString&, const QVariant&) -> RoutePage* {
                   return new PurchasesScreen(context, services.stores.purchases, services.printing);
               }});
}

}  // namespace korval

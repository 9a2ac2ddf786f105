// Selling.
#include "korval_pos/screens/route_table.h"

#include "korval_pos/providers/app_provider.h"
#include "korval_pos/providers/sell_tabs_provider.h"
#include "korval_pos/screens/sell_layouts/sell_screen.h"

namespace korval {

namespace {

RoutePage* sellPage(AppContext& context, const QString&, const QVariant&)
{
    SellTabsProvider* tabs = context.app.sellTabs();
    if (!tabs) {
        // Start-up makes the list; a window opened without it keeps one for the app's life.
        tabs = new SellTabsProvider(&context.app);
        context.app.setSellTabs(tabs);
    }
    return new SellScreen(context, *tabs);
}

}  // namespace

void addSellRoutes(RouteTable& table)
{
    using Gate = RouteEntry::Gate;
    table.add({QStringLiteral("/sell"), Gate::Roles, {QStringLiteral("sell")}, &S::sellTitle, sellPage});
}

}  // namespace korval

// The signed-in user's hub, also opened by every unknown name.
#include "korval_pos/screens/route_table.h"

#include "korval_pos/l10n/shell_texts.h"
#include "korval_pos/providers/shell_services.h"
#include "korval_pos/screens/home/home_screen.h"

namespace korval {

void addHomeRoutes(RouteTable& table)
{
    using Gate = RouteEntry::Gate;
    // The title is a function, so its words are looked up when it is called, not when the route is
    // added.
    table.add({QStringLiteral("/home"), Gate::SignedIn, {}, [] { return ShellTexts::of().home(); },
               [](AppContext& context, const ShellServices& services, const QString&, const QVariant&) -> RoutePage* {
                   // The route name and argument go unused, so each call builds the same hub.
                   return new HomeScreen(context, services.stores.sessions, services.stores.database, services.printing);
               }});
}

}  // namespace korval

// Restaurant tables.
#include "korval_pos/screens/route_table.h"

#include "korval_pos/l10n/module_texts.h"
#include "korval_pos/providers/shell_services.h"
#include "korval_pos/screens/tables/tables_screen.h"
#include "korval_pos/services/stores.h"

namespace korval {

// Expects the services behind the table to outlive every screen it builds.
void addTablesRoutes(RouteTable& table)
{
    using Gate = RouteEntry::Gate;
    // The title is a function, so its text is looked up when asked for, not fixed at registration.
    table.add({QStringLiteral("/tables"), Gate::Roles, {QStringLiteral("sales")}, [] { return ModuleTexts::of().moduleTables(); },
               [](AppContext& context, const ShellServices& services, const QString&, const QVariant&) -> RoutePage* {
                   // The screen works on the shared store itself.
                   return new TablesScreen(context, services.stores.restaurantTables);
               }});
}

}  // namespace korval

// Users and their roles.
#include "korval_pos/screens/route_table.h"

#include "korval_pos/l10n/users_texts.h"
#include "korval_pos/providers/shell_services.h"
#include "korval_pos/screens/users/users_screen.h"
#include "korval_pos/services/stores.h"

namespace korval {

// Registers "/users" behind the "userManage" role. The title is a function, so it is looked up in
// the current texts at each call.
void addUsersRoutes(RouteTable& table)
{
    using Gate = RouteEntry::Gate;
    table.add({QStringLiteral("/users"), Gate::Roles, {QStringLiteral("userManage")}, [] { return UsersTexts::of().usersTitle(); },
               [](AppContext& context, const ShellServices& services, const QString&, const QVariant&) -> RoutePage* {
                   // The page gets no parent here; this route uses neither the string nor the
                   // variant argument.
                   return new UsersScreen(context, services.stores.users);
               }});
}

}  // namespace korval

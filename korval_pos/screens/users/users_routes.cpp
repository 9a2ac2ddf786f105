// Users and their roles.
#include "korval_pos/screens/route_table.h"

#include "korval_pos/screens/users/users_screen.h"

namespace korval {

void addUsersRoutes(RouteTable& table)
{
    using Gate = RouteEntry::Gate;
    table.add({QStringLiteral("/users"), Gate::Roles, {QStringLiteral("userManage")}, &S::usersTitle, screenPage<UsersScreen>});
}

}  // namespace korval

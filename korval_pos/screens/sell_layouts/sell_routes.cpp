// Selling.
#include "korval_pos/screens/route_table.h"

#include "korval_pos/screens/placeholder/placeholder_screen.h"

namespace korval {

void addSellRoutes(RouteTable& table)
{
    using Gate = RouteEntry::Gate;
    table.add({QStringLiteral("/sell"), Gate::Roles, {QStringLiteral("sell")}, &S::sellTitle, placeholderPage});
}

}  // namespace korval

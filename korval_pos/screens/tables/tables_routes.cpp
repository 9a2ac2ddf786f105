// Restaurant tables.
#include "korval_pos/screens/route_table.h"

#include "korval_pos/screens/placeholder/placeholder_screen.h"

namespace korval {

void addTablesRoutes(RouteTable& table)
{
    using Gate = RouteEntry::Gate;
    table.add({QStringLiteral("/tables"), Gate::Roles, {QStringLiteral("sales")}, &S::moduleTables, placeholderPage});
}

}  // namespace korval

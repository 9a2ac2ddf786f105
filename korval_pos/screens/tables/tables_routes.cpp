// Restaurant tables.
#include "korval_pos/screens/route_table.h"

#include "korval_pos/screens/tables/tables_screen.h"

namespace korval {

void addTablesRoutes(RouteTable& table)
{
    using Gate = RouteEntry::Gate;
    table.add({QStringLiteral("/tables"), Gate::Roles, {QStringLiteral("sales")}, &S::moduleTables, screenPage<TablesScreen>});
}

}  // namespace korval

// The sale documents and the reports.
#include "korval_pos/screens/route_table.h"

#include "korval_pos/screens/sales/sales_list_screen.h"
#include "korval_pos/screens/sales/shifts_screen.h"

namespace korval {

void addReportsRoutes(RouteTable& table)
{
    using Gate = RouteEntry::Gate;
    table.add({QStringLiteral("/sales"), Gate::Roles, {QStringLiteral("sales")}, &S::sales, screenPage<SalesListScreen>});
    // The shifts are the reports' first tab; until the others exist they are the screen.
    table.add({QStringLiteral("/reports"), Gate::Roles, {QStringLiteral("reports")}, &S::reports, screenPage<ShiftsScreen>});
}

}  // namespace korval

// The sale documents and the reports.
#include "korval_pos/screens/route_table.h"

#include "korval_pos/screens/placeholder/placeholder_screen.h"

namespace korval {

void addReportsRoutes(RouteTable& table)
{
    using Gate = RouteEntry::Gate;
    table.add({QStringLiteral("/sales"), Gate::Roles, {QStringLiteral("sales")}, &S::sales, placeholderPage});
    table.add({QStringLiteral("/reports"), Gate::Roles, {QStringLiteral("reports")}, &S::reports, placeholderPage});
}

}  // namespace korval

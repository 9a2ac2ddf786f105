// Purchasing.
#include "korval_pos/screens/route_table.h"

#include "korval_pos/screens/buy/purchases_screen.h"
#include "korval_pos/screens/placeholder/placeholder_screen.h"

namespace korval {

void addBuyRoutes(RouteTable& table)
{
    using Gate = RouteEntry::Gate;
    table.add({QStringLiteral("/buy"), Gate::Roles, {QStringLiteral("buy")}, &S::buyTitle, placeholderPage});
    table.add({QStringLiteral("/purchases"), Gate::Roles, {QStringLiteral("purchases")}, &S::modulePurchases, screenPage<PurchasesScreen>});
}

}  // namespace korval

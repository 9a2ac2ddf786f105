// The settings frame and the settings pages with routes of their own. The frame opens
// for anyone signed in (device information); its other pages need "settingsManage".
#include "korval_pos/screens/route_table.h"

#include "korval_pos/screens/settings/global_discount_settings.h"
#include "korval_pos/screens/settings/points_of_sales_screen.h"
#include "korval_pos/screens/settings/settings_screen.h"
#include "korval_pos/screens/settings/sync_settings.h"

namespace korval {

void addSettingsRoutes(RouteTable& table)
{
    using Gate = RouteEntry::Gate;
    table.add({QStringLiteral("/settings"), Gate::SignedIn, {QStringLiteral("settingsManage")}, &S::settingsTitle, screenPage<SettingsScreen>});
    table.add({QStringLiteral("/settings/sync"), Gate::Roles, {QStringLiteral("settingsManage")}, &S::syncStatus, screenPage<SyncSettingsRoutePage>});
    table.add({QStringLiteral("/settings/global-discount"), Gate::Roles, {QStringLiteral("settingsManage")}, &S::globalDiscount, screenPage<GlobalDiscountRoutePage>});
    table.add({QStringLiteral("/pointsOfSales"), Gate::Roles, {QStringLiteral("posManage")}, &S::pointsOfSales, screenPage<PointsOfSalesScreen>});
}

}  // namespace korval

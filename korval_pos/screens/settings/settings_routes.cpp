// The settings frame and the settings pages with routes of their own. The frame opens
// for anyone signed in (device information); its other pages need "settingsManage".
#include "korval_pos/screens/route_table.h"

#include "korval_pos/l10n/settings_texts.h"
#include "korval_pos/providers/shell_services.h"
#include "korval_pos/screens/settings/global_discount_settings.h"
#include "korval_pos/screens/settings/points_of_sales_screen.h"
#include "korval_pos/screens/settings/settings_screen.h"
#include "korval_pos/screens/settings/settings_services.h"
#include "korval_pos/screens/settings/sync_settings.h"
#include "korval_pos/services/stores.h"

namespace korval {

namespace {

// Regroups what the shell offers into the set of references the settings pages take. The struct
// owns nothing, so it can be a temporary, but the stores and services behind it must outlive the
// page that receives them.
SettingsServices settingsServices(const ShellServices& services)
{
    const Stores& stores = services.stores;
    // The names must follow the declaration order in SettingsServices. Its members are references,
    // so a member added there has to be bound here as well.
    return {.fees = stores.feeDefinitions,
            .ledger = stores.ledger,
            .devices = stores.devices,
            .categories = stores.categories,
            .sync = services.sync,
            .printers = stores.posPrinters,
            .printing = services.printing,
            .stores = stores,
            .manufacturing = stores.manufacturing};
}

}  // namespace

void addSettingsRoutes(RouteTable& table)
{
    using Gate = RouteEntry::Gate;
    // The gate lets any signed-in user in; SettingsScreen::mayOpen then checks the role page by
    // page. The title is a function, so its text is looked up when asked for and not when the
    // table is filled.
    table.add({QStringLiteral("/settings"), Gate::SignedIn, {QStringLiteral("settingsManage")}, [] { return SettingsTexts::of().settingsTitle(); },
               [](AppContext& context, const ShellServices& services, const QString&, const QVariant&) -> RoutePage* {
                   return new SettingsScreen(context, settingsServices(services));
               }});
    // Opens the same sync widget the settings frame holds, but without passing through mayOpen, so
    // the role has to be demanded by the gate itself.
    table.add({QStringLiteral("/settings/sync"), Gate::Roles, {QStringLiteral("settingsManage")}, [] { return SettingsTexts::of().syncStatus(); },
               [](AppContext& context, const ShellServices& services, const QString&, const QVariant&) -> RoutePage* {
                   return new SyncSettingsRoutePage(context, services.sync);
               }});
    table.add({QStringLiteral("/settings/global-discount"), Gate::Roles, {QStringLiteral("settingsManage")}, [] { return SettingsTexts::of().globalDiscount(); },
               [](AppContext& context, const ShellServices& services, const QString&, const QVariant&) -> RoutePage* {
                   return new GlobalDiscountRoutePage(context, services.stores.devices, services.stores.categories);
               }});
    // This route names posManage, a different role from the settings pages above.
    table.add({QStringLiteral("/pointsOfSales"), Gate::Roles, {QStringLiteral("posManage")}, [] { return SettingsTexts::of().pointsOfSales(); }, screenPage<PointsOfSalesScreen>});
}

}  // namespace korval

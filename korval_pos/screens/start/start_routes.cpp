// The first run and sign-in, open to nobody signed in, and a terminal's own pages.
#include "korval_pos/screens/route_table.h"

#include "korval_pos/l10n/module_texts.h"
#include "korval_pos/l10n/start_texts.h"
#include "korval_pos/providers/shell_services.h"
#include "korval_pos/screens/start/device_mode_selector_screen.h"
#include "korval_pos/screens/start/device_reconnect_screen.h"
#include "korval_pos/screens/start/device_recovery_screen.h"
#include "korval_pos/screens/start/login_screen.h"
#include "korval_pos/screens/start/pos_discovery_screen.h"
#include "korval_pos/screens/start/pos_link_confirm_screen.h"
#include "korval_pos/screens/start/pos_terminal_shell.h"
#include "korval_pos/screens/start/splash_screen.h"
#include "korval_pos/services/lan/pos_terminal_api_client.h"
#include "korval_pos/services/stores.h"

namespace korval {

namespace {
// The primary's name when the argument is a text.
RoutePage* linkConfirmPage(AppContext& context, const ShellServices&, const QString&, const QVariant& arguments)
{
    // The type is tested first because toString() would also turn a number into text. The splash
    // screen passes a QString here; an opening with no argument shows the dash in its place.
    const bool isText = arguments.typeId() == QMetaType::QString;
    return new PosLinkConfirmScreen(context, PosTerminalApiClient::instance(), isText ? arguments.toString() : QStringLiteral("—"));
}
}  // namespace

// An entry's title is given as a function, so the text is looked up in the language in force when
// it is called, or as nullptr where the route supplies none. The last element builds the page,
// from the services where it needs them.
void addStartRoutes(RouteTable& table)
{
    using Gate = RouteEntry::Gate;
    // This is also where a terminal returns after unlinking: the splash screen runs again and
    // decides the next route from the link as it then stands.
    table.add({QStringLiteral("/"), Gate::Open, {}, nullptr, screenPage<SplashScreen>});
    // The login against this installation's own users. The "/login" that PosTerminalShell::open()
    // accepts is a page name inside that shell and does not pass through this table.
    table.add({QStringLiteral("/login"), Gate::Open, {}, nullptr,
               [](AppContext& context, const ShellServices& services, const QString&, const QVariant&) -> RoutePage* {
                   return new LoginScreen(context, services.stores.users);
               }});
    table.add({QStringLiteral("/recovery"), Gate::Open, {}, nullptr,
               [](AppContext& context, const ShellServices& services, const QString&, const QVariant&) -> RoutePage* {
                   return new DeviceRecoveryScreen(context, services.sync);
               }});
    table.add({QStringLiteral("/reconnect"), Gate::Open, {}, nullptr,
               [](AppContext& context, const ShellServices& services, const QString&, const QVariant&) -> RoutePage* {
                   return new DeviceReconnectScreen(context, services.sync);
               }});
    table.add({QStringLiteral("/device-mode"), Gate::Open, {}, nullptr, screenPage<DeviceModeSelectorScreen>});
    table.add({QStringLiteral("/pos-discovery"), Gate::Open, {}, [] { return ModuleTexts::of().posDiscoveryTitle(); },
               [](AppContext& context, const ShellServices&, const QString&, const QVariant&) -> RoutePage* {
                   // Discovery, link confirmation and the terminal shell share the one client
                   // instance, which the splash screen's link reader uses too.
                   return new PosDiscoveryScreen(context, PosTerminalApiClient::instance());
               }});
    table.add({QStringLiteral("/pos-link-confirm"), Gate::Open, {}, [] { return ModuleTexts::of().posLinkConfirmTitle(); }, linkConfirmPage});
    table.add({QStringLiteral("/pos-terminal"), Gate::Open, {}, [] { return StartTexts::of().posTerminal(); },
               [](AppContext& context, const ShellServices&, const QString&, const QVariant&) -> RoutePage* {
                   return new PosTerminalShell(context, PosTerminalApiClient::instance());
               }});
}

}  // namespace korval

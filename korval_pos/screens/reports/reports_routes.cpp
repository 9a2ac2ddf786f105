// The sale documents and the reports.
#include "korval_pos/screens/route_table.h"

#include "korval_pos/l10n/common_texts.h"
#include "korval_pos/providers/shell_services.h"
#include "korval_pos/screens/sales/sales_screen.h"
#include "korval_pos/screens/sales/sessions_screen.h"
#include "korval_pos/services/stores.h"
#include "korval_pos/widgets/sales/return_option_chooser.h"

#include <QPointer>

namespace korval {

namespace {

// A row's "Invoice Options" opens the return and note choices; a stored correction
// reloads the page so its figures show.
RoutePage* salesListPage(AppContext& context, const ShellServices& services, const QString&, const QVariant&)
{
    SalesHelper& sales = services.stores.sales;
    auto* screen = new SalesScreen(context, sales, services.printing);
    QPointer<SalesScreen> shown(screen);
    screen->onInvoiceOptions = [&context, &sales, shown](const Sell& sale) {
        ReturnOptionChooser::ask(context.modals, context.app, sales, sale, [shown](bool changed) {
            if (changed && shown) shown->reload();
        });
    };
    return screen;
}

}  // namespace

void addReportsRoutes(RouteTable& table)
{
    using Gate = RouteEntry::Gate;
    table.add({QStringLiteral("/sales"), Gate::Roles, {QStringLiteral("sales")}, [] { return CommonTexts::of().sales(); }, salesListPage});
    // The shifts are the reports' first tab; until the others exist they are the screen.
    table.add({QStringLiteral("/reports"), Gate::Roles, {QStringLiteral("reports")}, [] { return CommonTexts::of().reports(); },
               [](AppContext& context, const ShellServices& services, const QString&, const QVariant&) -> RoutePage* {
                   return new SessionsScreen(context, services.stores.sessions, services.printing);
               }});
}

}  // namespace korval

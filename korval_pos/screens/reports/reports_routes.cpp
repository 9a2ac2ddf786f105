// The sale documents and the reports.
#include "korval_pos/screens/route_table.h"

#include "korval_pos/l10n/common_texts.h"
#include "korval_pos/providers/shell_services.h"
#include "korval_pos/screens/reports/account_statement_report_screen.h"
#include "korval_pos/screens/reports/inventory_report_screen.h"
#include "korval_pos/screens/reports/reports_screen.h"
#include "korval_pos/screens/reports/trade_report_screen.h"
#include "korval_pos/screens/sales/sales_screen.h"
#include "korval_pos/services/helpers/reports/account_statement_reader.h"
#include "korval_pos/services/helpers/reports/trade_report_reader.h"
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
    // A reference taken out of the services, because the callback below outlives this call and
    // must not hold on to its parameters' locals; the sales helper itself has to outlive the page.
    SalesHelper& sales = services.stores.sales;
    auto* screen = new SalesScreen(context, sales, services.printing);
    // The chooser answers through a callback, by which time the page may have been closed. The
    // guarded pointer turns null when the page is deleted, so a late answer skips the reload.
    QPointer<SalesScreen> shown(screen);
    screen->onInvoiceOptions = [&context, &sales, shown](const Sell& sale) {
        ReturnOptionChooser::ask(context.modals, context.app, sales, sale, [shown](bool changed) {
            if (changed && shown) shown->reload();
        });
    };
    return screen;
}

ReportTabs::Make inventoryReportTab(AppContext& context, const ShellServices& services)
{
    // The maker keeps its own copy of the stores and a reference to the print service, so it does
    // not depend on the services parameter when it is called later.
    return [&context, stores = services.stores, &printing = services.printing] {
        return new InventoryReportScreen(context, stores, printing);
    };
}

// The reports' reads over the open database, kept as long as the centre.
class ReportReaders : public QObject {
public:
    explicit ReportReaders(const Stores& stores) : trade(stores.database), statements(stores.database, stores.ledgerReader) {}
    TradeReportReader trade;
    AccountStatementReader statements;
};

// The makers run inside the ReportsScreen constructor, so the readers have to exist before it. The
// sales and purchases tabs share one trade reader.
RoutePage* reportsCentrePage(AppContext& context, const ShellServices& services, const QString&, const QVariant&)
{
    auto* readers = new ReportReaders(services.stores);
    PrintService& printing = services.printing;
    SessionHelper& sessions = services.stores.sessions;
    // Designated initialisers must follow the order in which ReportTabs declares its members; a
    // new tab goes in at the same place in both.
    ReportTabs tabs{
        .shifts = [&context, &sessions, &printing] { return new SessionsScreen(context, sessions, printing); },
        .sales = [&context, readers, &printing] { return new SalesReportScreen(context, readers->trade, printing); },
        .purchases = [&context, readers, &printing] { return new PurchasesReportScreen(context, readers->trade, printing); },
        .inventory = inventoryReportTab(context, services),
        .statement = [&context, readers, &printing] {
            return new AccountStatementReportScreen(context, readers->statements, printing);
        },
    };
    auto* centre = new ReportsScreen(context, std::move(tabs));
    // Until this line nothing owns the readers. The trade tabs hold plain references into them, so
    // they must last as long as the centre's tabs do.
    readers->setParent(centre);
    return centre;
}

}  // namespace

void addReportsRoutes(RouteTable& table)
{
    using Gate = RouteEntry::Gate;
    // The title is a function, not a string, so its text is looked up in the current language when
    // it is asked for.
    table.add({QStringLiteral("/sales"), Gate::Roles, {QStringLiteral("sales")}, [] { return CommonTexts::of().sales(); }, salesListPage});
    table.add({QStringLiteral("/reports"), Gate::Roles, {QStringLiteral("reports")}, [] { return CommonTexts::of().reports(); },
               reportsCentrePage});
}

}  // namespace korval

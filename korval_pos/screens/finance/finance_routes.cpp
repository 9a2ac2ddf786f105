// Accounts, vouchers, journal entries and the financial statements. Finance and fixed
// assets go with "suppliers", not with a finance role of their own; those who keep the
// journal ("bonds") open them too, though the home tiles follow "suppliers".
#include "korval_pos/screens/route_table.h"

#include "korval_pos/l10n/module_texts.h"
#include "korval_pos/providers/shell_services.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/screens/finance/chart_tree_page.h"
#include "korval_pos/screens/finance/customers_screen.h"
#include "korval_pos/screens/finance/employees_page.h"
#include "korval_pos/screens/finance/finance_centre_screen.h"
#include "korval_pos/screens/finance/fixed_assets_screen.h"
#include "korval_pos/screens/finance/journal_entries_screen.h"
#include "korval_pos/screens/finance/production_lines_screen.h"
#include "korval_pos/screens/finance/production_screen.h"
#include "korval_pos/screens/finance/quick_voucher_screen.h"
#include "korval_pos/screens/finance/suppliers_screen.h"
#include "korval_pos/screens/placeholder/placeholder_screen.h"
#include "korval_pos/screens/statements/accounts_balances_page.h"
#include "korval_pos/screens/statements/cash_flow_statement_page.h"
#include "korval_pos/screens/statements/close_financial_period_page.h"
#include "korval_pos/screens/statements/cost_center_balances_page.h"
#include "korval_pos/screens/statements/finance_reports_screen.h"
#include "korval_pos/screens/statements/general_ledger_page.h"
#include "korval_pos/screens/statements/income_statement_page.h"
#include "korval_pos/screens/statements/previous_financial_periods_page.h"
#include "korval_pos/services/helpers/access/user_helper.h"
#include "korval_pos/services/helpers/accounting/financial_period_helper.h"
#include "korval_pos/services/helpers/production/work_order_helper.h"
#include "korval_pos/services/stores.h"

#include <memory>

namespace korval {

// Titles are passed as functions, not strings, so each is read in the language in force when it is
// asked for. The factories likewise build a screen only when called, with the context and services
// handed to them then.
void addFinanceRoutes(RouteTable& table)
{
    using Gate = RouteEntry::Gate;
    // One factory serves both "/bonds" and "/journal-entries", so the two paths open the same kind
    // of screen. Each call makes a fresh list helper over the database and hands its ownership to
    // the new screen.
    const RouteEntry::Factory journal = [](AppContext& c, const ShellServices& services, const QString&,
                                           const QVariant&) -> RoutePage* {
        return new JournalEntriesScreen(c, std::make_unique<JournalListHelper>(services.stores.database));
    };
    // Any voucher role opens the screen; each kind is then enabled for its own roles. The
    // tile stays with the receipt roles.
    table.add({QStringLiteral("/bond"), Gate::Roles, {QStringLiteral("catch_receipt"), QStringLiteral("receipt")},
               [] { return ModuleTexts::of().bondTitle(); },
               [](AppContext& context, const ShellServices& services, const QString&, const QVariant&) -> RoutePage* {
                   // A plain reference is enough here, as it is used only while the factory runs;
                   // the finance centre below needs a copy.
                   const Stores& st = services.stores;
                   return new BondScreen(context, {st.ledger, st.journalEntries, st.counters, services.printing, st.printers});
               },
               {QStringLiteral("bonds")}});
    table.add({QStringLiteral("/bonds"), Gate::Roles, {QStringLiteral("bonds")}, [] { return ModuleTexts::of().moduleJournalEntries(); }, journal});
    table.add({QStringLiteral("/journal-entries"), Gate::Roles, {QStringLiteral("bonds")}, [] { return ModuleTexts::of().moduleJournalEntries(); }, journal});
    // Customers and suppliers work through the same accounts helper. The screen class chosen by
    // the route, not an argument, settles which accounts are listed.
    table.add({QStringLiteral("/customers"), Gate::Roles, {QStringLiteral("customers")}, [] { return ModuleTexts::of().moduleCustomers(); },
               [](AppContext& context, const ShellServices& services, const QString&, const QVariant&) -> RoutePage* {
                   return new CustomersScreen(context, services.stores.accounts);
               }});
    table.add({QStringLiteral("/suppliers"), Gate::Roles, {QStringLiteral("suppliers")}, [] { return ModuleTexts::of().moduleSuppliers(); },
               [](AppContext& context, const ShellServices& services, const QString&, const QVariant&) -> RoutePage* {
                   return new SuppliersScreen(context, services.stores.accounts);
               }});
    table.add({QStringLiteral("/finance"), Gate::Roles, {QStringLiteral("suppliers")}, [] { return ModuleTexts::of().moduleFinance(); },
               [](AppContext& c, const ShellServices& services, const QString&, const QVariant&) -> RoutePage* {
                   // The makers below run after this factory may have returned, so each captures
                   // its own copy of the stores instead of leaning on the services argument. The
                   // context is captured by reference and has to outlive the screen.
                   const Stores stores = services.stores;
                   FinancePages pages;
                   // The centre's pages follow the language as its own texts do.
                   pages.accountsTree = [&c, stores] {
                       auto* page = new AccountsTreePage(c, stores);
                       // Naming the page as the receiver ends the connection when the page is
                       // destroyed, so a later language change cannot reach a dead page. The other
                       // makers of the centre rely on the same rule.
                       QObject::connect(&c.app, &AppProvider::localeChanged, page, &AccountsTreePage::retranslate);
                       return page;
                   };
                   // The employees page is a plain widget without a route of its own, so nothing
                   // but this connection renews its texts when the language changes.
                   pages.employees = [&c, stores] {
                       auto* page = new EmployeesPage(c, stores.accounts, stores.ledger);
                       QObject::connect(&c.app, &AppProvider::localeChanged, page, &EmployeesPage::retranslate);
                       return page;
                   };
                   // The closePeriod argument is supplied by FinanceScreen and leads to its method
                   // of the same name. A choice made on this page therefore travels back to the
                   // centre, which then calls the closing page's maker with that period.
                   pages.previousPeriods = [&c, stores](std::function<void(const FinancialPeriod&)> closePeriod) {
                       // The members bound here are themselves references, so periods and users
                       // name the helpers and not parts of the captured copy. The callbacks given
                       // to the page stay valid after this maker is gone, as long as the helpers
                       // live.
                       FinancialPeriodHelper& periods = stores.financialPeriods;
                       UserHelper& users = stores.users;
                       auto* page = new PreviousFinancialPeriodsPage(
                           c.modals, [&periods] { return periods.periodsWithFigures(); },
                           [&users](const QString& id) {
                               const auto user = users.findUser(id);
                               // A user who can no longer be found gives an empty name, so the
                               // period can still be listed.
                               return user ? user->name : QString();
                           },
                           std::move(closePeriod));
                       QObject::connect(&c.app, &AppProvider::localeChanged, page, &PreviousFinancialPeriodsPage::retranslate);
                       return page;
                   };
                   // Unlike its neighbours, this maker can run repeatedly: first with no period if
                   // none was chosen, then again for each different period picked. It must
                   // therefore build a complete new page every time and keep nothing between
                   // calls.
                   pages.closePeriod = [&c, stores](const std::optional<FinancialPeriod>& period) {
                       auto* page = new CloseFinancialPeriodPage(c, stores.financialPeriods, stores.ledger, period);
                       QObject::connect(&c.app, &AppProvider::localeChanged, page, &CloseFinancialPeriodPage::retranslate);
                       return page;
                   };
                   pages.production = [&c, stores] {
                       // The page gets a query function instead of the helper, so reading work
                       // orders is all it can do through it. The optional status is handed on
                       // unchanged. As with the periods, the captured reference names the helper
                       // itself.
                       WorkOrderHelper& orders = stores.workOrders;
                       auto* page = new ProductionScreen(
                           [&orders](const std::optional<QString>& status) { return orders.findWorkOrders(status); });
                       QObject::connect(&c.app, &AppProvider::localeChanged, page, &ProductionScreen::retranslate);
                       return page;
                   };
                   // This page works on items, bills and production together, so it receives three
                   // helpers where the production page gets a single query.
                   pages.productionLines = [&c, stores] {
                       auto* page = new ProductionLinesScreen(c, stores.items, stores.boms, stores.production);
                       QObject::connect(&c.app, &AppProvider::localeChanged, page, &ProductionLinesScreen::retranslate);
                       return page;
                   };
                   // The makers move into the screen, which keeps them for its whole life because
                   // the closing page may be needed again.
                   return new FinanceScreen(c, std::move(pages));
               },
               {QStringLiteral("bonds")}});
    // The screen's constructor takes nothing beyond the context and a parent, so the general
    // screenPage factory does and no services have to be passed on.
    table.add({QStringLiteral("/fixed-assets"), Gate::Roles, {QStringLiteral("suppliers")}, [] { return ModuleTexts::of().moduleFixedAssets(); },
               screenPage<FixedAssetsScreen>, {QStringLiteral("bonds")}});
    table.add({QStringLiteral("/finance-reports"), Gate::Roles, {QStringLiteral("reports")}, [] { return ModuleTexts::of().moduleFinanceReports(); },
               [](AppContext& c, const ShellServices& services, const QString&, const QVariant&) -> RoutePage* {
                   // Copied for the same reason as in the finance centre: the report makers hold
                   // the stores themselves and do not depend on the services argument once this
                   // factory has returned.
                   const Stores st = services.stores;
                   FinanceReportPages pages;
                   pages.incomeStatement = [&c, st] { return new IncomeStatementPage(c, st); };
                   pages.accountsBalances = [&c, st] { return new AccountsBalancesPage(c, st); };
                   pages.cashFlow = [&c, st] { return new CashFlowStatementPage(c, st); };
                   pages.costCenters = [&c, st] { return new CostCenterBalancesPage(c, st); };
                   // This page is given only the ledger and no context, so it has no way to reach
                   // the application's language signal from its arguments. The maker makes the
                   // connection for it.
                   pages.generalLedger = [&c, st] {
                       auto* page = new GeneralLedgerPage(st.ledger);
                       QObject::connect(&c.app, &AppProvider::localeChanged, page, &GeneralLedgerPage::retranslate);
                       return page;
                   };
                   return new FinanceReportsScreen(c, std::move(pages));
               }});
}

}  // namespace korval

// Accounts, vouchers, journal entries and the financial statements. Finance and fixed
// assets go with "suppliers", not with a finance role of their own.
#include "korval_pos/screens/route_table.h"

#include "korval_pos/l10n/module_texts.h"
#include "korval_pos/providers/shell_services.h"
#include "korval_pos/screens/finance/customers_screen.h"
#include "korval_pos/screens/finance/suppliers_screen.h"
#include "korval_pos/screens/placeholder/placeholder_screen.h"

namespace korval {

void addFinanceRoutes(RouteTable& table)
{
    using Gate = RouteEntry::Gate;
    table.add({QStringLiteral("/bond"), Gate::Roles, {QStringLiteral("catch_receipt"), QStringLiteral("receipt")}, [] { return ModuleTexts::of().bondTitle(); }, placeholderPage});
    table.add({QStringLiteral("/bonds"), Gate::Roles, {QStringLiteral("bonds")}, [] { return ModuleTexts::of().moduleJournalEntries(); }, placeholderPage});
    table.add({QStringLiteral("/journal-entries"), Gate::Roles, {QStringLiteral("bonds")}, [] { return ModuleTexts::of().moduleJournalEntries(); }, placeholderPage});
    table.add({QStringLiteral("/customers"), Gate::Roles, {QStringLiteral("customers")}, [] { return ModuleTexts::of().moduleCustomers(); },
               [](AppContext& context, const ShellServices& services, const QString&, const QVariant&) -> RoutePage* {
                   return new CustomersScreen(context, services.stores.accounts);
               }});
    table.add({QStringLiteral("/suppliers"), Gate::Roles, {QStringLiteral("suppliers")}, [] { return ModuleTexts::of().moduleSuppliers(); },
               [](AppContext& context, const ShellServices& services, const QString&, const QVariant&) -> RoutePage* {
                   return new SuppliersScreen(context, services.stores.accounts);
               }});
    table.add({QStringLiteral("/finance"), Gate::Roles, {QStringLiteral("suppliers")}, [] { return ModuleTexts::of().moduleFinance(); }, placeholderPage});
    table.add({QStringLiteral("/fixed-assets"), Gate::Roles, {QStringLiteral("suppliers")}, [] { return ModuleTexts::of().moduleFixedAssets(); }, placeholderPage});
    table.add({QStringLiteral("/finance-reports"), Gate::Roles, {QStringLiteral("reports")}, [] { return ModuleTexts::of().moduleFinanceReports(); }, placeholderPage});
}

}  // namespace korval

// Accounts, vouchers, journal entries and the financial statements. Finance and fixed
// assets go with "suppliers", not with a finance role of their own.
#include "korval_pos/screens/route_table.h"

#include "korval_pos/l10n/module_texts.h"
#include "korval_pos/providers/shell_services.h"
#include "korval_pos/screens/finance/quick_voucher_screen.h"
#include "korval_pos/screens/placeholder/placeholder_screen.h"
#include "korval_pos/services/stores.h"

namespace korval {

void addFinanceRoutes(RouteTable& table)
{
    using Gate = RouteEntry::Gate;
    // Any voucher role opens the screen; each kind is then enabled for its own roles.
    table.add({QStringLiteral("/bond"), Gate::Roles,
               {QStringLiteral("catch_receipt"), QStringLiteral("receipt"), QStringLiteral("bonds")},
               [] { return ModuleTexts::of().bondTitle(); },
               [](AppContext& context, const ShellServices& services, const QString&, const QVariant&) -> RoutePage* {
                   const Stores& st = services.stores;
                   return new BondScreen(context, {st.ledger, st.journalEntries, st.counters, services.printing, st.printers});
               }});
    table.add({QStringLiteral("/bonds"), Gate::Roles, {QStringLiteral("bonds")}, [] { return ModuleTexts::of().moduleJournalEntries(); }, placeholderPage});
    table.add({QStringLiteral("/journal-entries"), Gate::Roles, {QStringLiteral("bonds")}, [] { return ModuleTexts::of().moduleJournalEntries(); }, placeholderPage});
    table.add({QStringLiteral("/customers"), Gate::Roles, {QStringLiteral("customers")}, [] { return ModuleTexts::of().moduleCustomers(); }, placeholderPage});
    table.add({QStringLiteral("/suppliers"), Gate::Roles, {QStringLiteral("suppliers")}, [] { return ModuleTexts::of().moduleSuppliers(); }, placeholderPage});
    table.add({QStringLiteral("/finance"), Gate::Roles, {QStringLiteral("suppliers")}, [] { return ModuleTexts::of().moduleFinance(); }, placeholderPage});
    table.add({QStringLiteral("/fixed-assets"), Gate::Roles, {QStringLiteral("suppliers")}, [] { return ModuleTexts::of().moduleFixedAssets(); }, placeholderPage});
    table.add({QStringLiteral("/finance-reports"), Gate::Roles, {QStringLiteral("reports")}, [] { return ModuleTexts::of().moduleFinanceReports(); }, placeholderPage});
}

}  // namespace korval

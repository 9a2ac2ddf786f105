// Items, their units and stock, scale products, and the catalogue file's import (which
// a start with a catalogue file opens before anyone signs in).
#include "korval_pos/screens/route_table.h"

#include "korval_pos/l10n/module_texts.h"
#include "korval_pos/l10n/scale_texts.h"
#include "korval_pos/providers/shell_services.h"
#include "korval_pos/screens/catalogue/categories_screen.h"
#include "korval_pos/screens/catalogue/import_preview_screen.h"
#include "korval_pos/screens/catalogue/import_auth_screen.h"
#include "korval_pos/screens/catalogue/inventory_audit_screen.h"
#include "korval_pos/screens/catalogue/products_scale_screen.h"
#include "korval_pos/screens/catalogue/products_screen.h"
#include "korval_pos/screens/catalogue/services_screen.h"
#include "korval_pos/screens/catalogue/stock_movements_screen.h"
#include "korval_pos/screens/catalogue/units_screen.h"
#include "korval_pos/screens/placeholder/placeholder_screen.h"
#include "korval_pos/services/stores.h"
#include "korval_pos/widgets/scales/scale_devices_dialog.h"
#include "korval_shared/documents/pdf_kit/pdf_kit.h"

#include <QFileDialog>

namespace korval {

namespace {

// Gathers what the scale products page needs from outside itself: a folder chooser, a way to open
// the scale devices dialog, and a font. The page gets them as values, so another caller could hand
// it different ones.
ProductsScaleScreen::Tools productsScaleTools()
{
    // A cancelled folder dialog gives back an empty string, so the page has to take an empty path
    // as "no folder chosen".
    return {.chooseFolder = [](QWidget* over) {
                return QFileDialog::getExistingDirectory(over, ScaleTexts::of().chooseExportFolder());
            },
            .openScaleDevices = [](RoutePage& screen) {
                // The dialog is opened in the modal host of the page that asks, and gets that same
                // host for itself.
                screen.context().modals.open(new ScaleDevicesDialog(screen.app(), screen.context().modals));
            },
            .font = pdf::bundledFont(pdf::BundledFont::Regular)};
}

}  // namespace

// Each entry holds a path, its gate, the roles for that gate, a title and a factory. The title is
// a function, so it is worded when it is asked for and not when the table is filled. The factory
// makes a new page on each call, from the context and the stores; none of the factories here uses
// its last two arguments, the string and the variant.
void addCatalogueRoutes(RouteTable& table)
{
    using Gate = RouteEntry::Gate;
    // The gate is open because this page does the signing in itself; any stricter gate would ask
    // for a user who cannot exist yet.
    table.add({QStringLiteral("/import"), Gate::Open, {}, [] { return ModuleTexts::of().importTitle(); },
               [](AppContext& c, const ShellServices& services, const QString&, const QVariant&) -> RoutePage* {
                   // The header reader works over the same stores as the rest of the program and
                   // is handed in ready made, so the page knows nothing of the import service.
                   return new ImportAuthScreen(c, services.stores.users, ImportAuthScreen::headerReaderOver(services.stores));
               }});
    // ImportAuthScreen goes to this exact path once it has set the user, which is what the
    // SignedIn gate asks for. Renaming the path here means renaming it there too.
    table.add({QStringLiteral("/import-preview"), Gate::SignedIn, {}, [] { return ModuleTexts::of().importPreviewTitle(); },
               [](AppContext& c, const ShellServices& services, const QString&, const QVariant&) -> RoutePage* {
                   return new ImportPreviewScreen(c, services.stores);
               }});
    // From here to the end the routes share one role, "inventoryManage". The item form's stores
    // are picked out of the full set before they are passed on.
    table.add({QStringLiteral("/products"), Gate::Roles, {QStringLiteral("inventoryManage")}, [] { return ModuleTexts::of().moduleProducts(); },
               [](AppContext& c, const ShellServices& services, const QString&, const QVariant&) -> RoutePage* {
                   return new ProductsScreen(c, services.stores.items, ItemFormStores::of(services.stores), services.printing);
               }});
    // CategoriesScreen tests the same role again for its delete button, so a change of role here
    // has to be made there as well.
    table.add({QStringLiteral("/categories"), Gate::Roles, {QStringLiteral("inventoryManage")}, [] { return ModuleTexts::of().moduleCategories(); },
               [](AppContext& c, const ShellServices& services, const QString&, const QVariant&) -> RoutePage* {
                   return new CategoriesScreen(c, services.stores.categories);
               }});
    table.add({QStringLiteral("/units"), Gate::Roles, {QStringLiteral("inventoryManage")}, [] { return ModuleTexts::of().moduleUnits(); },
               [](AppContext& c, const ShellServices& services, const QString&, const QVariant&) -> RoutePage* {
                   return new UnitsScreen(c, services.stores.units);
               }});
    // This route and "/adds" open the same class over the same two stores; only the Kind passed in
    // tells them apart, so a change to that screen reaches both pages.
    table.add({QStringLiteral("/services"), Gate::Roles, {QStringLiteral("inventoryManage")}, [] { return ModuleTexts::of().moduleServices(); },
               [](AppContext& c, const ShellServices& services, const QString&, const QVariant&) -> RoutePage* {
                   return new ServicesScreen(c, ServicesScreen::Kind::Services, services.stores.items,
                                             services.stores.categories);
               }});
    table.add({QStringLiteral("/adds"), Gate::Roles, {QStringLiteral("inventoryManage")}, [] { return ModuleTexts::of().moduleAdds(); },
               [](AppContext& c, const ShellServices& services, const QString&, const QVariant&) -> RoutePage* {
                   return new ServicesScreen(c, ServicesScreen::Kind::AddOns, services.stores.items,
                                             services.stores.categories);
               }});
    // Besides the movements themselves, this page takes the user and unit stores.
    table.add({QStringLiteral("/stock-movements"), Gate::Roles, {QStringLiteral("inventoryManage")}, [] { return ModuleTexts::of().moduleStockMovements(); },
               [](AppContext& c, const ShellServices& services, const QString&, const QVariant&) -> RoutePage* {
                   return new StockMovementsScreen(c, services.stores.stockMovements, services.stores.users,
                                                   services.stores.units);
               }});
    table.add({QStringLiteral("/inventory-audit"), Gate::Roles, {QStringLiteral("inventoryManage")}, [] { return ModuleTexts::of().moduleInventoryAudit(); },
               [](AppContext& c, const ShellServices& services, const QString&, const QVariant&) -> RoutePage* {
                   return new InventoryAuditScreen(c, services.stores.stockMovements);
               }});
    // The tools are built inside the factory, so the font is fetched when the page is opened and
    // not while the routes are being registered.
    table.add({QStringLiteral("/products-scale"), Gate::Roles, {QStringLiteral("inventoryManage")}, [] { return ModuleTexts::of().productsScaleTitle(); },
               [](AppContext& c, const ShellServices& services, const QString&, const QVariant&) -> RoutePage* {
                   return new ProductsScaleScreen(c, services.stores.itemWriter, services.stores.items, productsScaleTools());
               }});
}

}  // namespace korval

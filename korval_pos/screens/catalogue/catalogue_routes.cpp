// Items, their units and stock, scale products, and the catalogue file's import (which
// a start with a catalogue file opens before anyone signs in).
#include "korval_pos/screens/route_table.h"

#include "korval_pos/screens/catalogue/inventory_audit_screen.h"
#include "korval_pos/screens/catalogue/stock_movements_screen.h"
#include "korval_pos/screens/catalogue/products_screen.h"
#include "korval_pos/screens/catalogue/categories_screen.h"
#include "korval_pos/screens/catalogue/services_screen.h"
#include "korval_pos/screens/catalogue/units_screen.h"
#include "korval_pos/screens/placeholder/placeholder_screen.h"

namespace korval {

void addCatalogueRoutes(RouteTable& table)
{
    using Gate = RouteEntry::Gate;
    table.add({QStringLiteral("/import"), Gate::Open, {}, &S::importTitle, placeholderPage});
    table.add({QStringLiteral("/import-preview"), Gate::SignedIn, {}, &S::importPreviewTitle, placeholderPage});
    table.add({QStringLiteral("/products"), Gate::Roles, {QStringLiteral("inventoryManage")}, &S::moduleProducts, screenPage<ProductsScreen>});
    table.add({QStringLiteral("/categories"), Gate::Roles, {QStringLiteral("inventoryManage")}, &S::moduleCategories, screenPage<CategoriesScreen>});
    table.add({QStringLiteral("/units"), Gate::Roles, {QStringLiteral("inventoryManage")}, &S::moduleUnits, screenPage<UnitsScreen>});
    table.add({QStringLiteral("/services"), Gate::Roles, {QStringLiteral("inventoryManage")}, &S::moduleServices,
               [](AppContext& c, const ShellServices&, const QString&, const QVariant&) -> RoutePage* {
                   return new ServicesScreen(c, ServicesScreen::Kind::Services);
               }});
    table.add({QStringLiteral("/adds"), Gate::Roles, {QStringLiteral("inventoryManage")}, &S::moduleAdds,
               [](AppContext& c, const ShellServices&, const QString&, const QVariant&) -> RoutePage* {
                   return new ServicesScreen(c, ServicesScreen::Kind::AddOns);
               }});
    table.add({QStringLiteral("/stock-movements"), Gate::Roles, {QStringLiteral("inventoryManage")}, &S::moduleStockMovements, screenPage<StockMovementsScreen>});
    table.add({QStringLiteral("/inventory-audit"), Gate::Roles, {QStringLiteral("inventoryManage")}, &S::moduleInventoryAudit, screenPage<InventoryAuditScreen>});
    table.add({QStringLiteral("/products-scale"), Gate::Roles, {QStringLiteral("inventoryManage")}, &S::productsScaleTitle, placeholderPage});
}

}  // namespace korval

#include "korval_pos/screens/route_table.h"

#include "korval_pos/l10n/strings.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/screens/start/device_mode_selector_screen.h"
#include "korval_pos/screens/start/device_reconnect_screen.h"
#include "korval_pos/screens/start/device_recovery_screen.h"
#include "korval_pos/screens/home/home_screen.h"
#include "korval_pos/screens/start/login_screen.h"
#include "korval_pos/screens/placeholder/placeholder_screen.h"
#include "korval_pos/screens/settings/points_of_sales_screen.h"
#include "korval_pos/screens/settings/settings_screen.h"
#include "korval_pos/screens/settings/sync_settings.h"
#include "korval_pos/screens/users/users_screen.h"
#include "korval_pos/screens/start/splash_screen.h"

#include <QHash>

namespace korval {

namespace {

const QStringList kFirstRun = {
    QStringLiteral("/"),           QStringLiteral("/login"),         QStringLiteral("/import"),
    QStringLiteral("/recovery"),   QStringLiteral("/reconnect"),     QStringLiteral("/device-mode"),
    QStringLiteral("/pos-discovery"), QStringLiteral("/pos-link-confirm"), QStringLiteral("/pos-terminal"),
};

const QHash<QString, QStringList>& moduleRoles()
{
    static const QHash<QString, QStringList> roles = [] {
        QHash<QString, QStringList> r;
        const auto one = [](const char* key) { return QStringList{QString::fromLatin1(key)}; };
        r[QStringLiteral("/sell")] = one("sell");
        r[QStringLiteral("/buy")] = one("buy");
        r[QStringLiteral("/bond")] = QStringList{QStringLiteral("catch_receipt"), QStringLiteral("receipt")};
        r[QStringLiteral("/sales")] = one("sales");
        r[QStringLiteral("/tables")] = one("sales");
        r[QStringLiteral("/purchases")] = one("purchases");
        r[QStringLiteral("/journal-entries")] = one("bonds");
        r[QStringLiteral("/bonds")] = one("bonds");
        for (const char* route : {"/products", "/categories", "/units", "/services", "/adds", "/stock-movements",
                                  "/inventory-audit", "/products-scale"})
            r[QString::fromLatin1(route)] = one("inventoryManage");
        r[QStringLiteral("/customers")] = one("customers");
        r[QStringLiteral("/suppliers")] = one("suppliers");
        r[QStringLiteral("/users")] = one("userManage");
        r[QStringLiteral("/finance")] = one("suppliers");
        r[QStringLiteral("/fixed-assets")] = one("suppliers");
        r[QStringLiteral("/finance-reports")] = one("reports");
        r[QStringLiteral("/reports")] = one("reports");
        // "/settings" itself is open to anyone signed in (device information); its other
        // pages check "settingsManage" when they are entered.
        r[QStringLiteral("/settings/global-discount")] = one("settingsManage");
        r[QStringLiteral("/settings/sync")] = one("settingsManage");
        r[QStringLiteral("/pointsOfSales")] = one("posManage");
        return r;
    }();
    return roles;
}

}  // namespace

const QStringList& routeTableNames()
{
    static const QStringList names = {
        QStringLiteral("/"),
        QStringLiteral("/login"),
        QStringLiteral("/import"),
        QStringLiteral("/import-preview"),
        QStringLiteral("/recovery"),
        QStringLiteral("/reconnect"),
        QStringLiteral("/device-mode"),
        QStringLiteral("/pos-discovery"),
        QStringLiteral("/pos-link-confirm"),
        QStringLiteral("/pos-terminal"),
        QStringLiteral("/home"),
        QStringLiteral("/sell"),
        QStringLiteral("/bonds"),
        QStringLiteral("/journal-entries"),
        QStringLiteral("/inventory-audit"),
        QStringLiteral("/stock-movements"),
        QStringLiteral("/settings/global-discount"),
        QStringLiteral("/settings/sync"),
        QStringLiteral("/services"),
        QStringLiteral("/adds"),
        QStringLiteral("/sales"),
        QStringLiteral("/units"),
        QStringLiteral("/finance"),
        QStringLiteral("/finance-reports"),
        QStringLiteral("/fixed-assets"),
        QStringLiteral("/products-scale"),
        QStringLiteral("/purchases"),
        QStringLiteral("/users"),
        QStringLiteral("/customers"),
        QStringLiteral("/suppliers"),
        QStringLiteral("/reports"),
        QStringLiteral("/products"),
        QStringLiteral("/categories"),
        QStringLiteral("/tables"),
        QStringLiteral("/pointsOfSales"),
        QStringLiteral("/settings"),
        QStringLiteral("/buy"),
        QStringLiteral("/bond"),
    };
    return names;
}

RouteAccess routeAccess(const QString& name)
{
    if (kFirstRun.contains(name)) return RouteAccess{.needsSignIn = false};
    const auto it = moduleRoles().constFind(name);
    return RouteAccess{.needsSignIn = true, .anyRole = it == moduleRoles().constEnd() ? QStringList() : *it};
}

std::optional<Navigator::Refusal> checkRouteAccess(const AppProvider& app, const QString& name)
{
    const RouteAccess access = routeAccess(name);
    if (!access.needsSignIn) return std::nullopt;
    const S& s = S::of();
    if (!app.user()) return Navigator::Refusal{s.accessDenied(), s.signInFirst()};
    if (!access.anyRole.isEmpty() && !app.hasAnyRole(access.anyRole))
        return Navigator::Refusal{s.accessDenied(), s.noPermission()};
    return std::nullopt;
}

QString routeTitle(const QString& name)
{
    const S& s = S::of();
    const QHash<QString, QString> titles = {
        {QStringLiteral("/import"), s.importTitle()},
        {QStringLiteral("/import-preview"), s.importPreviewTitle()},
        {QStringLiteral("/pos-discovery"), s.posDiscoveryTitle()},
        {QStringLiteral("/pos-link-confirm"), s.posLinkConfirmTitle()},
        {QStringLiteral("/pos-terminal"), s.posTerminal()},
        {QStringLiteral("/home"), s.home()},
        {QStringLiteral("/sell"), s.sellTitle()},
        {QStringLiteral("/bonds"), s.moduleJournalEntries()},
        {QStringLiteral("/journal-entries"), s.moduleJournalEntries()},
        {QStringLiteral("/inventory-audit"), s.moduleInventoryAudit()},
        {QStringLiteral("/stock-movements"), s.moduleStockMovements()},
        {QStringLiteral("/settings/global-discount"), s.globalDiscount()},
        {QStringLiteral("/settings/sync"), s.syncStatus()},
        {QStringLiteral("/services"), s.moduleServices()},
        {QStringLiteral("/adds"), s.moduleAdds()},
        {QStringLiteral("/sales"), s.sales()},
        {QStringLiteral("/units"), s.moduleUnits()},
        {QStringLiteral("/finance"), s.moduleFinance()},
        {QStringLiteral("/finance-reports"), s.moduleFinanceReports()},
        {QStringLiteral("/fixed-assets"), s.moduleFixedAssets()},
        {QStringLiteral("/products-scale"), s.productsScaleTitle()},
        {QStringLiteral("/purchases"), s.modulePurchases()},
        {QStringLiteral("/users"), s.usersTitle()},
        {QStringLiteral("/customers"), s.moduleCustomers()},
        {QStringLiteral("/suppliers"), s.moduleSuppliers()},
        {QStringLiteral("/reports"), s.reports()},
        {QStringLiteral("/products"), s.moduleProducts()},
        {QStringLiteral("/categories"), s.moduleCategories()},
        {QStringLiteral("/tables"), s.moduleTables()},
        {QStringLiteral("/pointsOfSales"), s.pointsOfSales()},
        {QStringLiteral("/settings"), s.settingsTitle()},
        {QStringLiteral("/buy"), s.buyTitle()},
        {QStringLiteral("/bond"), s.bondTitle()},
    };
    return titles.value(name);
}

RoutePage* buildRoutePage(AppContext& context, const QString& name, const QVariant& arguments)
{
    if (name == QLatin1String("/")) return new SplashScreen(context);
    if (name == QLatin1String("/login")) return new LoginScreen(context);
    if (name == QLatin1String("/device-mode")) return new DeviceModeSelectorScreen(context);
    if (name == QLatin1String("/reconnect")) return new DeviceReconnectScreen(context);
    if (name == QLatin1String("/recovery")) return new DeviceRecoveryScreen(context);
    if (name == QLatin1String("/users")) return new UsersScreen(context);
    if (name == QLatin1String("/home") || !routeTableNames().contains(name)) return new HomeScreen(context);
    if (name == QLatin1String("/pos-link-confirm")) {
        // The primary's name when the argument is a text.
        const bool isText = arguments.typeId() == QMetaType::QString;
        return new PlaceholderScreen(context, name, isText ? arguments.toString() : QStringLiteral("—"));
    }
    if (name == QLatin1String("/settings")) return new SettingsScreen(context);
    if (name == QLatin1String("/settings/sync")) return new SyncSettingsRoutePage(context);
    if (name == QLatin1String("/pointsOfSales")) return new PointsOfSalesScreen(context);
    // The screens that later parts of the system bring.
    return new PlaceholderScreen(context, name);
}

}  // namespace korval

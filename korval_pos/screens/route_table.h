#pragma once
// Every route of the application: its name, who may open it, its title and the page it
// builds. Each area adds its own routes from screens/<area>/<area>_routes.cpp; the route
// guard, the titles, the pages and the home tiles all read these entries.
#include "korval_pos/widgets/shell/navigator.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace korval {

class AppProvider;
struct ShellServices;

struct RouteEntry {
    enum class Gate {
        Open,      // the first run and sign-in: nobody needs to be signed in
        SignedIn,  // anyone signed in; the screen checks `roles` on its own pages
        Roles,     // signed in and holding one of `roles`
    };
    // The title in the active language; a plain function, so the table names no texts class.
    using Title = QString (*)();
    // The page of the route, built over the services the shell hands it.
    using Factory = std::function<RoutePage*(AppContext& context, const ShellServices& services, const QString& name,
                                             const QVariant& arguments)>;

    QString name;
    Gate gate = Gate::Roles;
    // The module's role keys, any of which enables its home tile.
    QStringList roles;
    // None for the routes of the first run and sign-in, which carry no title.
    Title title = nullptr;
    Factory build;
    // Roles that open the route too without enabling its home tile.
    QStringList alsoOpenWith;
};

// The page of a screen that takes nothing but the context.
template <class Screen>
RoutePage* screenPage(AppContext& context, const ShellServices&, const QString&, const QVariant&)
{
    return new Screen(context);
}

class RouteTable {
public:
    // A name given twice is a programming error.
    void add(RouteEntry entry);
    const RouteEntry* find(const QString& name) const;
    const std::vector<RouteEntry>& entries() const { return m_entries; }

    // The application's routes; "/home" also stands for every unknown name.
    static const RouteTable& instance();

private:
    std::vector<RouteEntry> m_entries;
};

// Each area's routes, in screens/<area>/<area>_routes.cpp.
void addStartRoutes(RouteTable& table);
void addHomeRoutes(RouteTable& table);
void addSellRoutes(RouteTable& table);
void addReportsRoutes(RouteTable& table);
void addTablesRoutes(RouteTable& table);
void addBuyRoutes(RouteTable& table);
void addFinanceRoutes(RouteTable& table);
void addCatalogueRoutes(RouteTable& table);
void addUsersRoutes(RouteTable& table);
void addSettingsRoutes(RouteTable& table);

// The 38 names of the route table.
QStringList routeTableNames();

// The role keys of a route's module (what its home tile needs); none for a name that is
// not a route.
QStringList routeRoles(const QString& name);

// Who may open a route: the first-run and login routes need nobody signed in; the
// module routes need one of their role keys; every other route (home and unknown names,
// which open home) a signed-in user.
struct RouteAccess {
    bool needsSignIn = true;
    QStringList anyRole;  // empty: any signed-in user
};
RouteAccess routeAccess(const QString& name);

// The route guard of the navigator.
std::optional<Navigator::Refusal> checkRouteAccess(const AppProvider& app, const QString& name);

// The title a route's screen carries, in the active language; empty for the routes of
// the first run and sign-in, which carry none.
QString routeTitle(const QString& name);

// The page of a route; an unknown name (compared exactly) opens the home screen.
RoutePage* buildRoutePage(AppContext& context, const ShellServices& services, const QString& name,
                          const QVariant& arguments);

}  // namespace korval

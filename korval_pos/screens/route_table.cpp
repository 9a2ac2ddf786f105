/*
 * Builds one shared table of routes on first use and answers from it who may open a route, what
 * its title is and which page it builds. Access and page building go through entryOrHome, so an
 * unknown name gets home's rules and home's page together. Titles and module roles look the name
 * up directly and come back empty when it is not a route.
 */
#include "korval_pos/screens/route_table.h"

#include "korval_pos/providers/app_provider.h"
#include "korval_pos/l10n/shell_texts.h"

#include <stdexcept>

namespace korval {

void RouteTable::add(RouteEntry entry)
{
    // The check runs before the append, so a refused entry leaves the table as it was and a name
    // has at most one match.
    if (find(entry.name)) throw std::logic_error("route added twice: " + entry.name.toStdString());
    m_entries.push_back(std::move(entry));
}

const RouteEntry* RouteTable::find(const QString& name) const
{
    for (const RouteEntry& entry : m_entries)
        if (entry.name == name) return &entry;
    return nullptr;
}

const RouteTable& RouteTable::instance()
{
    // Built once, by the first caller. The order of these calls is the order of entries() and
    // routeTableNames(). The table is const from then on, so pointers returned by find stay valid.
    static const RouteTable table = [] {
        RouteTable t;
        addStartRoutes(t);
        addHomeRoutes(t);
        addSellRoutes(t);
        addReportsRoutes(t);
        addTablesRoutes(t);
        addBuyRoutes(t);
        addFinanceRoutes(t);
        addCatalogueRoutes(t);
        addUsersRoutes(t);
        addSettingsRoutes(t);
        return t;
    }();
    return table;
}

namespace {

// A name that is no route opens home, under home's rules.
const RouteEntry& entryOrHome(const QString& name)
{
    const RouteTable& table = RouteTable::instance();
    if (const RouteEntry* entry = table.find(name)) return *entry;
    // One of the areas must register "/home", because this result is dereferenced without a check.
    return *table.find(QStringLiteral("/home"));
}

}  // namespace

QStringList routeTableNames()
{
    QStringList names;
    for (const RouteEntry& entry : RouteTable::instance().entries()) names.append(entry.name);
    return names;
}

QStringList routeRoles(const QString& name)
{
    const RouteEntry* entry = RouteTable::instance().find(name);
    return entry ? entry->roles : QStringList();
}

RouteAccess routeAccess(const QString& name)
{
    const RouteEntry& entry = entryOrHome(name);
    switch (entry.gate) {
    case RouteEntry::Gate::Open: return RouteAccess{.needsSignIn = false};
    case RouteEntry::Gate::SignedIn: return RouteAccess{.needsSignIn = true};
    case RouteEntry::Gate::Roles: break;
    }
    // Either list opens the route: roles {a} with alsoOpenWith {b} gives {a, b}.
    return RouteAccess{.needsSignIn = true, .anyRole = entry.roles + entry.alsoOpenWith};
}

std::optional<Navigator::Refusal> checkRouteAccess(const AppProvider& app, const QString& name)
{
    const RouteAccess access = routeAccess(name);
    if (!access.needsSignIn) return std::nullopt;
    const ShellTexts& s = ShellTexts::of();
    // Asked before the roles, so a signed-out person is told to sign in rather than that a
    // permission is lacking.
    if (!app.user()) return Navigator::Refusal{s.accessDenied(), s.signInFirst()};
    if (!access.anyRole.isEmpty() && !app.hasAnyRole(access.anyRole))
        return Navigator::Refusal{s.accessDenied(), s.noPermission()};
    return std::nullopt;
}

QString routeTitle(const QString& name)
{
    const RouteEntry* entry = RouteTable::instance().find(name);
    if (!entry || !entry->title) return {};
    return entry->title();
}

RoutePage* buildRoutePage(AppContext& context, const ShellServices& services, const QString& name,
                          const QVariant& arguments)
{
    // The page receives the name that was asked for, even when home's factory builds it.
    return entryOrHome(name).build(context, services, name, arguments);
}

}  // namespace korval

#pragma once
// Every route name of the application, the page each opens and who may open it.
#include "korval_pos/widgets/shell/navigator.h"

#include <QStringList>

#include <optional>

namespace korval {

class AppProvider;

// The 38 names of the route table, in its order.
const QStringList& routeTableNames();

// Who may open a route: the first-run and login routes need nobody signed in; the
// module routes need one of the role keys that the home screen gates them with; every
// other route (home and unknown names, which open home) a signed-in user.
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
RoutePage* buildRoutePage(AppContext& context, const QString& name, const QVariant& arguments);

}  // namespace korval

#pragma once
// The vocabulary of user roles: the 17 role keys, the six categories the user form
// shows them in, their names in the active language, and who may grant what.
#include "korval_pos/l10n/role_names.h"
#include "korval_pos/l10n/strings.h"
#include "korval_shared/models/user.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace korval::roles {

// The full list in the order "Select All" gives.
const QStringList& allRoles();
// Category key and its role keys, in the form's order.
const std::vector<std::pair<QString, QStringList>>& roleCategories();
// Display names in the active language; an unknown key shows as itself.
QString translate(const QString& roleKey);
QString getCategoryName(const QString& categoryKey);

// A user holding all 17 keys (or more) is the administrator.
bool isAdministrator(const User& user);
// Only an administrator grants any role; any other user manager grants only roles it
// holds itself.
bool canGrant(const User& manager, const QString& roleKey);
// A user manager who is not an administrator manages only users who are not
// administrators.
bool canManage(const User& manager, const User& target);
// Nobody deletes their own account, nor an account they may not manage.
bool canDelete(const User& manager, const User& target);

}  // namespace korval::roles

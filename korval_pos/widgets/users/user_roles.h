#pragma once
// The vocabulary of user roles: the 17 role keys, the six categories the user form
// shows them in, their names in the active language, and who may grant what (the
// rules the user store applies).
#include "korval_pos/l10n/role_names.h"
#include "korval_pos/services/helpers/access/role_rules.h"
#include "korval_shared/models/user.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace korval::roles {

// Category key and its role keys, in the form's order.
const std::vector<std::pair<QString, QStringList>>& roleCategories();
// Display names in the active language; an unknown key shows as itself.
QString translate(const QString& roleKey);
QString getCategoryName(const QString& categoryKey);

}  // namespace korval::roles

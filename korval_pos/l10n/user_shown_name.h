#pragma once
// The name a signed-in user goes by on screen.
#include "korval_shared/models/user.h"

#include <QString>

namespace korval {

// A new shop's administrator comes named "مدير النظام" (or its English form), a name of
// the system's rather than of a person: it is shown in the interface's language. Every
// other name is shown as it was typed.
QString shownUserName(const User& user);
// The same for a name a record keeps (a sale's or a shift's user).
QString shownUserName(const QString& name);

}  // namespace korval

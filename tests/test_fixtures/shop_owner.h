#pragma once
// The acting user of a fixture's own set-up writes: every role, so that what a test
// checks is its own write, not the set-up's right.
#include "korval_pos/services/helpers/access/role_rules.h"
#include "korval_shared/models/user.h"

namespace korval::test {

inline User shopOwner()
{
    return User{.id = QStringLiteral("u-owner"), .name = QStringLiteral("Owner"), .roles = roles::allRoles()};
}

}  // namespace korval::test

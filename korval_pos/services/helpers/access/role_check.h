#pragma once
// Rights are checked by the store itself, so that every caller (the screens, the LAN
// server's terminals) meets the same rule.
#include "korval_pos/services/outcome.h"
#include "korval_shared/models/user.h"

#include <optional>

namespace korval {

// None when the acting user holds one of the keys; otherwise the refusal naming the
// first of them.
inline std::optional<Refusal> missingRole(const User& actor, const QStringList& anyOf)
{
    for (const QString& key : anyOf)
        if (actor.roles.contains(key)) return std::nullopt;
    return Refusal{RefusalCode::MissingRole, {anyOf.value(0)}};
}

}  // namespace korval

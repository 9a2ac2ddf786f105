#pragma once
// The shown name of a role key, in the language of the given texts.
#include <QString>

namespace korval {
class UsersTexts;
namespace roles {

// An unknown key is shown as it is.
QString translate(const QString& roleKey, const UsersTexts& texts);

}  // namespace roles
}  // namespace korval

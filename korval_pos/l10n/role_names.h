#pragma once
// The shown name of a role key, in the language of the given texts.
#include <QString>

namespace korval {
class S;
namespace roles {

// An unknown key is shown as it is.
QString translate(const QString& roleKey, const S& texts);

}  // namespace roles
}  // namespace korval

#pragma once
// Files a record names inside one of the application's folders. A record keeps a bare
// file name; anything else ("..", a separator, a link leading out of the folder) never
// reaches a file, so that a record from the cloud or an old installation cannot make the
// application open or delete a file elsewhere.
#include <QString>

namespace korval {

// The real path of the regular file `name` directly in `folder`; empty when `name` is
// not a bare file name, or names no such file there.
QString fileDirectlyIn(const QString& folder, const QString& name);

}  // namespace korval

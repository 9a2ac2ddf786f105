#include "korval_shared/utils/app_paths.h"

#include <QDir>
#include <QStandardPaths>

#include <stdexcept>

namespace korval {

QString appSupportDir()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (dir.isEmpty() || !QDir().mkpath(dir))
        throw std::runtime_error("cannot create the application-support folder: " + dir.toStdString());
    return dir;
}

QString appSupportPath(const QString& fileName) { return QDir(appSupportDir()).filePath(fileName); }

}  // namespace korval

#include "korval_shared/utils/app_paths.h"

#include "korval_shared/utils/log.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSet>
#include <QStandardPaths>

#include <mutex>
#include <stdexcept>

namespace korval {

namespace {

// Files written before these rules (or by a looser umask) lose their group and world bits.
void restrictContents(const QString& dir)
{
    QDirIterator it(dir, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink()) continue;  // the target is not ours to change
        QFile::setPermissions(path, info.isDir() ? kOwnerOnlyFolder : kOwnerOnlyFile);
    }
}

}  // namespace

QString appSupportDir()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (dir.isEmpty() || !QDir().mkpath(dir))
        throw std::runtime_error("cannot create the application-support folder: " + dir.toStdString());

    static std::mutex mutex;
    static QSet<QString> restricted;
    std::lock_guard lock(mutex);
    if (!restricted.contains(dir)) {
        // A file system without owner rights (FAT) cannot refuse others anything: the
        // application runs there all the same.
        if (!QFile::setPermissions(dir, kOwnerOnlyFolder))
            logLine(QStringLiteral("[paths] cannot restrict the application-support folder ") + dir);
        restrictContents(dir);
        restricted.insert(dir);
    }
    return dir;
}

QString appSupportPath(const QString& fileName) { return QDir(appSupportDir()).filePath(fileName); }

bool makeOwnerOnlyFile(const QString& path)
{
    QFile file(path);
    if (file.exists()) return file.setPermissions(kOwnerOnlyFile);
    // Created with these rights, never readable by others even for a moment.
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnlyFile)) return true;
    // Made by someone else meanwhile.
    return file.exists() && QFile::setPermissions(path, kOwnerOnlyFile);
}

}  // namespace korval

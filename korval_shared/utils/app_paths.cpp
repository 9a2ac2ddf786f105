#include "korval_shared/utils/app_paths.h"

#include "korval_shared/utils/log.h"

#include <QCoreApplication>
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
        if (it.fileInfo().isSymLink()) continue;  // the target is not ours to change
        restrictToOwner(path);
    }
}

}  // namespace

QString appSupportDir()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (dir.isEmpty() || !makeOwnerOnlyFolder(dir))
        throw std::runtime_error("cannot create the application-support folder: " + dir.toStdString());

    static std::mutex mutex;
    static QSet<QString> restricted;
    std::lock_guard lock(mutex);
    if (!restricted.contains(dir)) {
        // A file system without owner rights (FAT) cannot refuse others anything: the
        // application runs there all the same.
        if (!restrictToOwner(dir))
            logLine(QStringLiteral("[paths] cannot restrict the application-support folder ") + dir);
        restrictContents(dir);
        restricted.insert(dir);
    }
    return dir;
}

void applyAppSupportNames()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Korval"));
    QCoreApplication::setApplicationName(QStringLiteral("KorvalVendra"));
}

QString appSupportPath(const QString& fileName) { return QDir(appSupportDir()).filePath(fileName); }

QFileDevice::Permissions ownerRightsOnly(QFileDevice::Permissions permissions)
{
    return permissions & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

bool restrictToOwner(const QString& path)
{
    constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                 QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                 QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions now = QFile::permissions(path);
    return !(now & kOthers) || QFile::setPermissions(path, ownerRightsOnly(now));
}

bool makeOwnerOnlyFile(const QString& path)
{
    QFile file(path);
    if (file.exists()) return restrictToOwner(path);
    // Created with these rights, never readable by others even for a moment.
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnlyFile)) return true;
    // Made by someone else meanwhile.
    return file.exists() && restrictToOwner(path);
}

bool makeOwnerOnlyFolder(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir()) return true;
    const QString absolute = QDir::cleanPath(info.absoluteFilePath());
    const QString parent = QFileInfo(absolute).path();
    if (parent != absolute && !makeOwnerOnlyFolder(parent)) return false;
    // Made by someone else meanwhile counts as made.
    return QDir().mkdir(absolute, kOwnerOnlyFolder) || QFileInfo(absolute).isDir();
}

}  // namespace korval

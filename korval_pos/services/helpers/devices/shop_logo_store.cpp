/*
 * Turns the logo name held in a record into a path inside one folder, and replaces the logo file
 * in two steps. stage writes the decoded picture to a temporary file that does not remove itself,
 * so its path must then go to install or discard. Both reading and the removal of the previous
 * logo go through fileOf, where an empty path means there is nothing to open or delete.
 */
#include "korval_pos/services/helpers/devices/shop_logo_store.h"

#include "korval_shared/utils/app_paths.h"
#include "korval_shared/utils/folder_file.h"
#include "korval_shared/utils/log.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

namespace korval {

const QString ShopLogoStore::kFileName = QStringLiteral("logo.png");

ShopLogoStore::ShopLogoStore(QString folder) : m_folder(std::move(folder)) {}

QString ShopLogoStore::fileOf(const std::optional<QString>& stored) const
{
    if (!stored || stored->trimmed().isEmpty()) return {};
    QString name = stored->trimmed();
    const QFileInfo given(name);
    if (given.isAbsolute()) {
        // Earlier records hold the full path; only one straight into the folder counts.
        if (name.contains(QLatin1String(".."))) return {};
        // Canonical paths match even when one of them runs through a symbolic link. They are empty
        // for a folder that does not exist, so without the check on root two missing folders would
        // count as the same. With the folder /data/shop, "/data/shop/logo.png" becomes "logo.png"
        // and "/data/shop/old/logo.png" gives nothing.
        const QString root = QFileInfo(m_folder).canonicalFilePath();
        if (root.isEmpty() || QFileInfo(given.absolutePath()).canonicalFilePath() != root) return {};
        name = given.fileName();
    }
    return fileDirectlyIn(m_folder, name);
}

std::optional<QByteArray> ShopLogoStore::read(const std::optional<QString>& stored) const
{
    const QString path = fileOf(stored);
    if (path.isEmpty()) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        logLine(QStringLiteral("Error loading logo: ") + file.errorString());
        return std::nullopt;
    }
    return file.readAll();
}

Outcome<QString> ShopLogoStore::stage(const QByteArray& picture) const
{
    QBuffer source;
    source.setData(picture);
    source.open(QIODevice::ReadOnly);
    QImageReader reader(&source);
    // Applies the orientation stored in the picture, so that a photo taken sideways is written
    // upright.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) return Refusal{RefusalCode::PictureUnreadable};

    if (!makeOwnerOnlyFolder(m_folder)) return Refusal{RefusalCode::SaveFailed, {QStringLiteral("no folder ") + m_folder}};
    // Made in the logo's own folder, so that the later rename stays on one file system.
    QTemporaryFile file(QDir(m_folder).filePath(kFileName + QStringLiteral(".XXXXXX")));
    // The file has to outlast this object, since install moves it later; the failure path below
    // therefore removes it by hand.
    file.setAutoRemove(false);
    if (!file.open()) return Refusal{RefusalCode::SaveFailed, {file.errorString()}};
    const QString path = file.fileName();
    const bool written = image.save(&file, "PNG") && file.flush();
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
        const QString why = file.errorString();
        QFile::remove(path);
        return Refusal{RefusalCode::SaveFailed, {QStringLiteral("logo not written: ") + why}};
    }
    return path;
}

bool ShopLogoStore::install(const QString& staged, const std::optional<QString>& previous) const
{
    const QString old = fileOf(previous);
    const QString target = QDir(m_folder).filePath(kFileName);
    std::error_code error;
    // Replaces the old file in one step: a reader sees the old logo or the new one.
    std::filesystem::rename(staged.toStdString(), target.toStdString(), error);
    if (error) {
        logLine(QStringLiteral("[shop logo] Could not put the new logo in place: ") + QString::fromStdString(error.message()));
        discard(staged);
        return false;
    }
    // When the previous record already named logo.png, its path is now the new logo and must not
    // be deleted.
    if (!old.isEmpty() && old != fileOf(kFileName)) QFile::remove(old);
    return true;
}

void ShopLogoStore::discard(const QString& staged) const
{
    // An empty path means that no picture was staged.
    if (!staged.isEmpty()) QFile::remove(staged);
}

}  // namespace korval

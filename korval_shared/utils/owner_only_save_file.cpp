#include "korval_shared/utils/owner_only_save_file.h"

#include "korval_shared/utils/app_paths.h"

#include <QFile>
#include <QFileInfo>

namespace korval {

OwnerOnlySaveFile::OwnerOnlySaveFile(const QString& name) : QSaveFile(name) {}

OwnerOnlySaveFile::~OwnerOnlySaveFile()
{
    if (!m_committed) removePlaceholder();
}

bool OwnerOnlySaveFile::open(OpenMode mode)
{
    // QSaveFile makes the file it writes with the target's rights, or with the umask's
    // when there is no target yet: an empty owner-only target comes first.
    QFileDevice::Permissions rights = kOwnerOnlyFile;
    if (QFileInfo::exists(fileName())) {
        rights = ownerRightsOnly(QFile::permissions(fileName()));
    } else {
        QFile placeholder(fileName());
        m_placeholder = placeholder.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnlyFile);
    }
    if (!QSaveFile::open(mode)) {
        removePlaceholder();
        return false;
    }
    // Before the first byte. Set from the target's own bits: what QSaveFile copies also
    // holds the rights of the one running (root may write anything), not only the owner's.
    setPermissions(rights);
    return true;
}

bool OwnerOnlySaveFile::commit()
{
    // QSaveFile commits even when its buffered bytes failed to reach the disk, so a full
    // disk would put a cut-short file in place of a whole one.
    if (!flush()) cancelWriting();
    m_committed = QSaveFile::commit();
    if (!m_committed) removePlaceholder();
    return m_committed;
}

void OwnerOnlySaveFile::removePlaceholder()
{
    if (!m_placeholder) return;
    m_placeholder = false;
    // Only while it is still the empty file made here.
    if (QFileInfo(fileName()).size() == 0) QFile::remove(fileName());
}

}  // namespace korval

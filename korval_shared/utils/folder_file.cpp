/*
 * Resolves a stored name to a file in two stages: its text is screened first, then the resolved
 * path is compared with the folder.
 */
#include "korval_shared/utils/folder_file.h"

#include <QFileInfo>

namespace korval {

QString fileDirectlyIn(const QString& folder, const QString& name)
{
    const QString bare = name.trimmed();
    if (bare.isEmpty() || bare == QLatin1String(".") || bare.contains(QLatin1String("..")) ||
        bare.contains(QLatin1Char('/')) || bare.contains(QLatin1Char('\\')) || bare.contains(QLatin1Char(':')) ||
        bare.contains(QChar(0)))
        return {};
    // The folder is resolved too, since comparing with an unresolved root would refuse every file
    // in a folder reached through a link.
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty()) return {};
    // A link inside the folder may still point out of it.
    const QString real = QFileInfo(root + QLatin1Char('/') + bare).canonicalFilePath();
    if (real.isEmpty() || !QFileInfo(real).isFile() || QFileInfo(real).absolutePath() != root) return {};
    return real;
}

}  // namespace korval

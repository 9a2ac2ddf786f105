#include "test_support.h"

#include "korval_shared/utils/app_paths.h"

#include <QDir>
#include <QFile>

namespace korval::test {

ScopedAppSupportDir::ScopedAppSupportDir()
{
    m_hadPrevious = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    m_previous = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", m_dir.path().toUtf8());
}

ScopedAppSupportDir::~ScopedAppSupportDir()
{
    if (m_hadPrevious) qputenv("XDG_DATA_HOME", m_previous);
    else qunsetenv("XDG_DATA_HOME");
}

QString ScopedAppSupportDir::supportDir() const { return appSupportDir(); }

QString ScopedAppSupportDir::filePath(const QString& name) const { return QDir(supportDir()).filePath(name); }

QString readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(content);
}

}  // namespace korval::test

/*
 * Sets up the test process and offers guards and small file helpers. Each guard saves a setting
 * that belongs to the whole process, changes it, and puts it back when destroyed, so nested guards
 * of one kind must end in reverse order.
 */
#include "test_support.h"

#include "korval_shared/utils/app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace korval::test {

void prepareTestProgram(int& argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("KORVAL_CLOUD_URL")) qputenv("KORVAL_CLOUD_URL", "off");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
}

ScopedAppSupportDir::ScopedAppSupportDir()
{
    // qgetenv gives an empty array for both an unset and an empty variable; this flag lets the
    // destructor tell them apart.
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

FileSizeLimit::FileSizeLimit(unsigned long long bytes)
{
    // Ignored before the limit drops, because by default this signal ends the process.
    m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    m_previous = limit.rlim_cur;
    // Only the soft limit changes; lowering the hard one could keep an unprivileged process from
    // restoring it.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = m_previous;
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, m_previousHandler);
}

int fileMode(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return -1;
    // Drops the file type bits: 0100600 becomes 0600.
    return static_cast<int>(info.st_mode & 0777);
}

QString screenshotDir()
{
    const QString chosen = qEnvironmentVariable("KORVAL_SCREENSHOT_DIR");
    const QString dir = chosen.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots") : chosen;
    QDir().mkpath(dir);
    return dir;
}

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

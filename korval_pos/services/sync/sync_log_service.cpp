/*
 * Appends sync messages as text entries to one log file and sets that file aside once it has grown
 * too large. Every logging helper ends in log(), which opens the file, writes one entry and closes
 * it again, so no handle is held between calls. The path in m_logFile is the shared state: log()
 * runs initialize() while it is unset. Size is checked in initialize() alone, so a long run can
 * pass the limit without rotating.
 */
#include "korval_pos/services/sync/sync_log_service.h"

#include "korval_shared/utils/app_paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace korval {

namespace {

const QString kFileName = QStringLiteral("sync_errors.log");
const QString kRotatedPrefix = QStringLiteral("sync_errors_");

QString levelName(SyncLogLevel level)
{
    switch (level) {
    case SyncLogLevel::info: return QStringLiteral("info");
    case SyncLogLevel::warning: return QStringLiteral("warning");
    case SyncLogLevel::error: return QStringLiteral("error");
    }
    // Reached just for a value outside the enumerators, which then logs as an error.
    return QStringLiteral("error");
}

}  // namespace

QString syncLogLevelText(SyncLogLevel level) { return QStringLiteral("SyncLogLevel.") + levelName(level); }

SyncLogService& SyncLogService::instance()
{
    static SyncLogService service;
    return service;
}

void SyncLogService::initialize()
{
    try {
        const QString folder = appSupportDir() + QStringLiteral("/logs");
        // On a first call this leaves m_logFile unset, so the next log() tries the folder again.
        if (!makeOwnerOnlyFolder(folder)) return;
        m_logFile = folder + u'/' + kFileName;
        const QFileInfo info(*m_logFile);
        if (info.exists() && info.size() > kRotateAboveBytes) rotateLog();
    } catch (...) {
        // logging never interrupts the caller
    }
}

void SyncLogService::rotateLog()
{
    if (!m_logFile) return;
    const QFileInfo current(*m_logFile);
    const QDir folder = current.absoluteDir();
    const QString rotated = folder.filePath(kRotatedPrefix +
                                            QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")) +
                                            QStringLiteral(".log"));
    // QFile::rename never overwrites, so a second rotation within the same second fails here and
    // entries go on into the current file.
    if (!QFile::rename(current.absoluteFilePath(), rotated)) return;
    m_logFile = folder.filePath(kFileName);

    QStringList old;
    for (const QFileInfo& f : folder.entryInfoList(QDir::Files)) {
        const QString path = f.absoluteFilePath();
        // The live file's name has a dot where the prefix has an underscore, so it doesn't match
        // by name.
        if (path.contains(kRotatedPrefix) && path.endsWith(QStringLiteral(".log"))) old << path;
    }
    // The time stamps in the names sort newest first.
    std::sort(old.begin(), old.end(), std::greater<>());
    // With five rotated files, indexes 3 and 4, the two oldest, are removed.
    for (qsizetype i = kRotatedFilesKept; i < old.size(); ++i) QFile::remove(old[i]);
}

void SyncLogService::log(SyncLogLevel level, const QString& message, const std::optional<QString>& error,
                         const std::optional<QString>& stackTrace)
{
    try {
        if (!m_logFile) initialize();
        // initialize() swallows its failures, so the path has to be tested again; without one the
        // entry is dropped.
        if (!m_logFile) return;
        // Padding to five gives "[INFO ]" and "[ERROR]"; "WARNING" is longer and stays whole, as
        // leftJustified doesn't cut by default.
        QString entry = u'[' + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) +
                        QStringLiteral("] [") + levelName(level).toUpper().leftJustified(5, u' ') +
                        QStringLiteral("] ") + message + u'\n';
        if (error) entry += QStringLiteral("  Error: ") + *error + u'\n';
        if (stackTrace) entry += QStringLiteral("  StackTrace: ") + *stackTrace + u'\n';
        entry += QStringLiteral("---\n");
        QFile file(*m_logFile);
        // Append creates a missing file, as after a rotation; the permissions apply only at that
        // creation.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append, kOwnerOnlyFile)) return;
        // One write per entry, so entries never mix line by line.
        file.write(entry.toUtf8());
        file.flush();
    } catch (...) {
    }
}

void SyncLogService::logNetworkError(const QString& operation, const QString& error, const QString& context)
{
    log(SyncLogLevel::error, QStringLiteral("Network error during ") + operation + QStringLiteral(" (") + context + u')',
        error);
}

void SyncLogService::logSocketConnect(const QString& name)
{
    log(SyncLogLevel::info, name + QStringLiteral(" socket connected successfully"));
}

void SyncLogService::logSocketDisconnect(const QString& name)
{
    log(SyncLogLevel::warning, name + QStringLiteral(" socket disconnected"));
}

void SyncLogService::logSocketConnectError(const QString& name, const QString& error)
{
    log(SyncLogLevel::error, name + QStringLiteral(" socket connection error"), error);
}

void SyncLogService::logSocketError(const QString& name, const QString& error)
{
    log(SyncLogLevel::error, name + QStringLiteral(" socket error"), error);
}

void SyncLogService::logSocketReconnectError(const QString& name, const QString& error)
{
    log(SyncLogLevel::error, name + QStringLiteral(" socket reconnection error"), error);
}

void SyncLogService::logSocketInitError(const QString& name, const QString& error, const QString& stackTrace)
{
    // Passes both optional parts, so the entry gets an "Error" and a "StackTrace" line.
    log(SyncLogLevel::error, name + QStringLiteral(" socket initialization failed"), error, stackTrace);
}

}  // namespace korval

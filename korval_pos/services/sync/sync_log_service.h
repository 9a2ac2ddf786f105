#pragma once
// The lasting record of cloud-sync failures and socket events: "logs/sync_errors.log" in
// the application-support folder, appended to entry by entry. A file past 5 MiB is
// moved aside when the log is initialised; the three newest of those are kept.
// Nothing here ever reports a failure: logging must not interrupt the sync.
#include <QString>

#include <optional>

namespace korval {

enum class SyncLogLevel { info, warning, error };

// "SyncLogLevel.info" and so on.
QString syncLogLevelText(SyncLogLevel level);

class SyncLogService {
public:
    static constexpr qint64 kRotateAboveBytes = 5 * 1024 * 1024;
    static constexpr int kRotatedFilesKept = 3;

    static SyncLogService& instance();

    // Points the log at "<application support>/logs/sync_errors.log" (creating the
    // folder) and moves a file grown past 5 MiB aside. Safe to call again; the folder is
    // looked up each time.
    void initialize();

    void log(SyncLogLevel level, const QString& message, const std::optional<QString>& error = std::nullopt,
             const std::optional<QString>& stackTrace = std::nullopt);
    void info(const QString& message) { log(SyncLogLevel::info, message); }
    void warning(const QString& message) { log(SyncLogLevel::warning, message); }
    void error(const QString& message, const QString& error, const std::optional<QString>& stackTrace = std::nullopt)
    {
        log(SyncLogLevel::error, message, error, stackTrace);
    }

    void logNetworkError(const QString& operation, const QString& error, const QString& context);
    void logSocketConnect(const QString& name);
    void logSocketDisconnect(const QString& name);
    void logSocketConnectError(const QString& name, const QString& error);
    void logSocketError(const QString& name, const QString& error);
    void logSocketReconnectError(const QString& name, const QString& error);
    void logSocketInitError(const QString& name, const QString& error, const QString& stackTrace);

    // The current file, or none before a successful initialize.
    std::optional<QString> logFile() const { return m_logFile; }

private:
    SyncLogService() = default;
    void rotateLog();

    std::optional<QString> m_logFile;
};

}  // namespace korval

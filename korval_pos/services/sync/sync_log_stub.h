#pragma once
// The sync error log's entry point for the sockets and pulls. It writes a diagnostic
// line until the log file service is wired in here.
#include "korval_shared/utils/log.h"

#include <QString>

namespace korval {

enum class SyncLogLevel { info, warning, error };

inline void syncLog(SyncLogLevel level, const QString& text)
{
    static const char* const names[] = {"INFO", "WARN", "ERROR"};
    logLine(QStringLiteral("[sync-log] [") + QLatin1String(names[static_cast<int>(level)]) + QStringLiteral("] ") + text);
}

}  // namespace korval

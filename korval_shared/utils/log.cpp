/*
 * Sends each line to Qt's debug output and, while at least one LogCapture exists, appends it to a
 * list that all captures share under one mutex.
 */
#include "korval_shared/utils/log.h"

#include <QDebug>

#include <mutex>

namespace korval {

namespace {
std::mutex g_mutex;
int g_captures = 0;
QStringList g_lines;
}  // namespace

void logLine(const QString& line)
{
    qDebug().noquote() << line;
    std::lock_guard lock(g_mutex);
    if (g_captures > 0) g_lines.append(line);
}

LogCapture::LogCapture()
{
    std::lock_guard lock(g_mutex);
    // Only the first of overlapping captures empties the list; a nested one still sees the earlier
    // lines.
    if (g_captures++ == 0) g_lines.clear();
}

LogCapture::~LogCapture()
{
    std::lock_guard lock(g_mutex);
    --g_captures;
}

QStringList LogCapture::lines() const
{
    std::lock_guard lock(g_mutex);
    return g_lines;
}

bool LogCapture::contains(const QString& exactLine) const { return lines().contains(exactLine); }

bool LogCapture::containsPrefix(const QString& prefix) const
{
    // lines() takes the lock itself and returns a copy.
    const QStringList all = lines();
    return std::any_of(all.begin(), all.end(), [&](const QString& l) { return l.startsWith(prefix); });
}

void LogCapture::clear()
{
    std::lock_guard lock(g_mutex);
    g_lines.clear();
}

}  // namespace korval

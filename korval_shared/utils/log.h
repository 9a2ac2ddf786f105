#pragma once
// Diagnostic lines. They go to the debug console; tests capture them to check the
// exact texts.
#include <QString>
#include <QStringList>

namespace korval {

void logLine(const QString& line);

// While one exists, every logged line is also kept for reading back.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const;
    bool contains(const QString& exactLine) const;
    bool containsPrefix(const QString& prefix) const;
    void clear();
};

}  // namespace korval

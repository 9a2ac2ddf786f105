#pragma once
// Stands in for the printing program of the list dialogs; called from the print job's thread.
#include "korval_pos/services/printing/printer_program.h"

#include <QMutex>
#include <QString>

#include <utility>
#include <vector>

namespace korval::test {

class RecordingProgram final : public PrinterProgram {
public:
    PrintRun print(const QString& path, const QString& address) override
    {
        QMutexLocker lock(&m_mutex);
        m_calls.emplace_back(path, address);
        return PrintRun{};
    }
    std::vector<std::pair<QString, QString>> calls()
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }

private:
    QMutex m_mutex;
    std::vector<std::pair<QString, QString>> m_calls;
};

}  // namespace korval::test

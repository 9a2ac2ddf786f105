#include "korval_pos/widgets/settings/system_print_queues.h"

#include <QMutex>
#include <QPrinterInfo>

namespace korval {

std::vector<SystemPrinter> readSystemPrintQueues()
{
    // Qt makes its print-support plugin on first use, unguarded: one read at a time.
    static QMutex reading;
    QMutexLocker lock(&reading);
    std::vector<SystemPrinter> printers;
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) {
        if (info.isNull() || info.printerName().isEmpty()) continue;
        const QString description = info.description().trimmed();
        printers.push_back({.name = description.isEmpty() ? info.printerName() : description, .address = info.printerName()});
    }
    return printers;
}

}  // namespace korval

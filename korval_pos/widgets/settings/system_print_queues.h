#pragma once
// The system's print queues as Qt's print support sees them (CUPS here): the queue's
// description to show, its name as the address. Qt's print support belongs to the view
// modules, hence here and not beside the list it fills.
#include "korval_pos/services/printing/system_printers.h"

#include <vector>

namespace korval {

// Blocks while the spooler answers; SystemPrinters runs it off the UI thread.
std::vector<SystemPrinter> readSystemPrintQueues();

}  // namespace korval

#pragma once
// The small page that shows a printer works: its name and address, the time, a rule, in
// the printer's paper size.
#include "korval_shared/models/pos_printer.h"

#include <QByteArray>
#include <QString>

namespace korval {

// Writes the page to `path`; throws when it cannot be written.
void writePrinterTestPage(const PosPrinter& printer, const QByteArray& font, const QString& path);

}  // namespace korval

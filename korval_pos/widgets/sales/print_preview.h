#pragma once
// The preview of a written document whose action prints it on the primary printer.
// The print runs beside the window; a missing primary printer or a failed run is shown
// as an error card, never as a success.
#include <QString>

namespace korval {

struct AppContext;
class PrinterProgram;

void openPrintPreview(AppContext& context, PrinterProgram& program, const QString& file);

}  // namespace korval

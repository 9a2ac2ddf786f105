#include "korval_pos/widgets/sales/print_preview.h"

#include "korval_pos/providers/app_provider.h"
#include "korval_pos/services/database_service.h"
#include "korval_pos/services/printing/document_printer.h"
#include "korval_pos/widgets/dialogs/view_invoice.h"
#include "korval_pos/widgets/shell/page.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_pos/widgets/shell/print_failure_alert.h"

namespace korval {

void openPrintPreview(AppContext& context, PrinterProgram& program, const QString& file)
{
    AppProvider& app = context.app;
    context.modals.open(new ViewInvoice(file, [&app, &program, file] {
        DocumentPrinter::printFileAside(program, app.database().printersCache, file, showPrintFailure);
    }));
}

}  // namespace korval

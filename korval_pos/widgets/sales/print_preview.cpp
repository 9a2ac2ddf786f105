/*
 * Shows a document and, on its action, queues that same file for whichever printer is primary at
 * the click, not when the view opened.
 */
#include "korval_pos/widgets/sales/print_preview.h"

#include "korval_pos/providers/app_provider.h"
#include "korval_pos/services/printing/print_service.h"
#include "korval_pos/widgets/dialogs/view_invoice.h"
#include "korval_pos/widgets/shell/modal_host.h"

namespace korval {

int printOnPrimary(PrintService& printing, const AppProvider& app, const QString& file)
{
    const std::optional<PosPrinter> primary = app.primaryPrinter();
    return printing.printFile(file, primary ? std::vector<PosPrinter>{*primary} : std::vector<PosPrinter>{});
}

ViewInvoice* openPrintPreview(ModalHost& modals, const AppProvider& app, PrintService& printing, const QString& file,
                              std::function<void()> closed)
{
    // The action keeps references to app and printing, so both must outlive the view; the file
    // name is copied.
    auto* view = new ViewInvoice(file, [&app, &printing, file] { printOnPrimary(printing, app, file); });
    modals.open(view, [closed = std::move(closed)](const QVariant&) {
        if (closed) closed();
    });
    return view;
}

}  // namespace korval

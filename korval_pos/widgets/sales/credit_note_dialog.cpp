/*
 * Opens the shared price note dialog over a saved sale in its credit form, where only lowered unit
 * prices count.
 */
#include "korval_pos/widgets/sales/credit_note_dialog.h"

namespace korval {

CreditNoteDialog* CreditNoteDialog::ask(ModalHost& modals, AppProvider& app, SalesHelper& sales, const Sell& sale,
                                        std::function<void(bool changed)> done)
{
    auto* dialog = new CreditNoteDialog(app, sales, sale);
    openOn(modals, dialog, std::move(done));
    return dialog;
}

}  // namespace korval

/*
 * Opens the shared price note dialog over a saved sale in its debit form, where only raised unit
 * prices count.
 */
#include "korval_pos/widgets/sales/debit_note_dialog.h"

namespace korval {

DebitNoteDialog* DebitNoteDialog::ask(ModalHost& modals, AppProvider& app, SalesHelper& sales, const Sell& sale,
                                      std::function<void(bool changed)> done)
{
    auto* dialog = new DebitNoteDialog(app, sales, sale);
    openOn(modals, dialog, std::move(done));
    return dialog;
}

}  // namespace korval

#include "korval_pos/widgets/sales/debit_note_dialog.h"

namespace korval {

DebitNoteDialog* DebitNoteDialog::ask(ModalHost& modals, AppProvider& app, const Sell& sale,
                                      std::function<void(bool changed)> done)
{
    auto* dialog = new DebitNoteDialog(app, sale);
    openOn(modals, dialog, std::move(done));
    return dialog;
}

}  // namespace korval

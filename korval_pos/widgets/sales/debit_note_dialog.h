#pragma once
// Raising the unit prices of a saved sale's lines after the fact: a debit note.
#include "korval_pos/widgets/sales/price_note_dialog.h"

namespace korval {

class DebitNoteDialog : public PriceNoteDialog {
    Q_OBJECT
public:
    DebitNoteDialog(AppProvider& app, SalesHelper& sales, const Sell& sale, QWidget* parent = nullptr)
        : PriceNoteDialog(Kind::Debit, app, sales, sale, parent)
    {
    }
    static DebitNoteDialog* ask(ModalHost& modals, AppProvider& app, SalesHelper& sales, const Sell& sale,
                                std::function<void(bool changed)> done);
};

}  // namespace korval

#pragma once
// Lowering the unit prices of a saved sale's lines after the fact: a credit note.
#include "korval_pos/widgets/sales/price_note_dialog.h"

namespace korval {

class CreditNoteDialog : public PriceNoteDialog {
    Q_OBJECT
public:
    CreditNoteDialog(AppProvider& app, SalesHelper& sales, const Sell& sale, QWidget* parent = nullptr)
        : PriceNoteDialog(Kind::Credit, app, sales, sale, parent)
    {
    }
    static CreditNoteDialog* ask(ModalHost& modals, AppProvider& app, SalesHelper& sales, const Sell& sale,
                                 std::function<void(bool changed)> done);
};

}  // namespace korval

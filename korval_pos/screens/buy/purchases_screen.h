#pragma once
// "/purchases": the saved purchases and purchase returns, 12 a page, newest first, with
// a literal search over the number, the supplier and the user, a type, a range of whole
// days and four sorts. A row opens its document in the preview with Print; "Return"
// (needs "purchases"; not on returns) opens the return dialog, after whose stored
// return the page reloads. The screen itself writes nothing.
#include "korval_pos/widgets/sales/document_list.h"
#include "korval_pos/widgets/shell/page.h"
#include "korval_shared/models/buy.h"

#include <vector>

namespace korval {

class PrintService;
class PurchaseHelper;

class PurchasesScreen : public RoutePage, public DocumentListAccess<Buy> {
    Q_OBJECT
public:
    enum Column { NumberColumn, SupplierColumn, PaymentColumn, FinancialColumn, ActionsColumn };

    // Documents viewed are printed through `printing`.
    PurchasesScreen(AppContext& context, PurchaseHelper& purchases, PrintService& printing, QWidget* parent = nullptr);
    void retranslate() override;

    // Writes the purchase's document for the primary printer's paper (A4, else the
    // roll) and shows it with Print; a failure says "Error generating".
    void viewInvoice(const Buy& purchase);
    // Opens the return dialog; without "purchases", or on a return, says why instead.
    void openReturn(const Buy& purchase);

private:
    PurchaseHelper& m_purchases;
    PrintService& m_printing;
    ListTableRow buildRow(const Buy& purchase);
    bool mayReturn() const;
};

}  // namespace korval

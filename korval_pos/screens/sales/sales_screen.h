#pragma once
// "/sales": the saved sale documents (sales, returns, credit and debit notes; never open
// table orders), 12 a page, newest first, with a literal search over the number, the
// customer and the user, a type, a range of whole days and four sorts. A row opens its
// document in the preview with Print; "Invoice Options" (ordinary sales only, needs
// "sellEdit") hands the sale to whoever the route names. It writes nothing.
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/widgets/sales/document_list.h"
#include "korval_pos/widgets/shell/page.h"
#include "korval_shared/models/sell.h"

#include <functional>
#include <optional>
#include <vector>

namespace korval {

class PrintService;

class SalesScreen : public RoutePage, public DocumentListAccess<Sell> {
    Q_OBJECT
public:
    static constexpr int kPageSize = ListQuery::kPageSize;
    enum Column { NumberColumn, CustomerColumn, PaymentColumn, FinancialColumn, ActionsColumn };

    // Documents viewed are printed through `printing`.
    SalesScreen(AppContext& context, SalesHelper& sales, PrintService& printing, QWidget* parent = nullptr);
    void retranslate() override;

    // Run by "Invoice Options" with the row's sale; the route sets it.
    std::function<void(const Sell&)> onInvoiceOptions;

    // Writes the sale's document for the primary printer's paper (A4, else the roll)
    // and shows it with Print; a failure says "Error generating".
    void viewInvoice(const Sell& sale);
    void openInvoiceOptions(const Sell& sale);

private:
    ListTableRow buildRow(const Sell& sale);
    bool mayEdit() const;

    SalesHelper& m_sales;
    PrintService& m_printing;
};

}  // namespace korval

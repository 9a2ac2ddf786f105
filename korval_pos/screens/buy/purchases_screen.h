#pragma once
// "/purchases": the saved purchases and purchase returns, 12 a page, newest first, with
// a literal search over the number, the supplier and the user, a type, a range of whole
// days and four sorts. A row opens its document in the preview with Print; "Return"
// (needs "purchases"; not on returns) opens the return dialog, after whose stored
// return the page reloads. The screen itself writes nothing.
#include "korval_pos/widgets/list/record_table_model.h"
#include "korval_pos/widgets/sales/document_list.h"
#include "korval_pos/widgets/shell/page.h"
#include "korval_shared/models/buy.h"

#include <vector>

namespace korval {

class PurchasesScreen : public RoutePage {
    Q_OBJECT
public:
    enum Column { NumberColumn, SupplierColumn, PaymentColumn, FinancialColumn, ActionsColumn };

    explicit PurchasesScreen(AppContext& context, QWidget* parent = nullptr);
    void retranslate() override;

    // Each goes back to page 1 and loads; reload keeps the page.
    void setTypeKey(const QString& key) { m_list->setTypeKey(key); }
    void setDays(const DateRange& days) { m_list->setDays(days); }
    void setPage(int page) { m_list->state()->setPage(page); }
    void reload() { m_list->state()->load(); }

    // Writes the purchase's document for the primary printer's paper (A4, else the
    // roll) and shows it with Print; a failure says "Error generating".
    void viewInvoice(const Buy& purchase);
    // Opens the return dialog; without "purchases", or on a return, says why instead.
    void openReturn(const Buy& purchase);

    ListPageShell* shell() const { return m_list->shell(); }
    ListTable* table() const { return m_list->table(); }
    AppSearchField* search() const { return m_list->search(); }
    MenuChip* typeChip() const { return m_list->typeChip(); }
    ListFilterChip* dateChip() const { return m_list->dateChip(); }
    MenuChip* sortChip() const { return m_list->state()->sortChip(); }
    const std::vector<Buy>& rows() const { return m_model->records(); }
    int currentPage() const { return m_list->state()->page(); }
    long long total() const { return m_list->state()->total(); }
    bool isLoading() const { return m_list->state()->isLoading(); }
    quint64 loadsStarted() const { return m_list->state()->generation(); }
    // The last document written for the preview.
    const QString& lastDocument() const { return m_lastDocument; }

private:
    ListTableRow buildRow(const Buy& purchase);
    bool mayReturn() const;

    RecordTableModel<Buy>* m_model;
    DocumentList* m_list;
    QString m_lastDocument;
};

}  // namespace korval

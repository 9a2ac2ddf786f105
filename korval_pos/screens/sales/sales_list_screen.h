#pragma once
// "/sales": the saved sale documents (sales, returns, credit and debit notes; never open
// table orders), 12 a page, newest first, with a literal search over the number, the
// customer and the user, a type, a range of whole days and four sorts. A row opens its
// document in the preview with Print; "Invoice Options" (ordinary sales only, needs
// "sellEdit") hands the sale to whoever the route names. It writes nothing.
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/widgets/list/record_table_model.h"
#include "korval_pos/widgets/sales/document_list.h"
#include "korval_pos/widgets/shell/page.h"
#include "korval_shared/models/sell.h"

#include <functional>
#include <optional>
#include <vector>

namespace korval {


class SalesListScreen : public RoutePage {
    Q_OBJECT
public:
    static constexpr int kPageSize = ListQuery::kPageSize;
    enum Column { NumberColumn, CustomerColumn, PaymentColumn, FinancialColumn, ActionsColumn };

    explicit SalesListScreen(AppContext& context, QWidget* parent = nullptr);
    void retranslate() override;

    // Run by "Invoice Options" with the row's sale; the route sets it.
    std::function<void(const Sell&)> onInvoiceOptions;

    // Each goes back to page 1 and loads; reload keeps the page.
    void setTypeKey(const QString& key) { m_list->setTypeKey(key); }
    void setDays(const DateRange& days) { m_list->setDays(days); }
    void setSort(SortChoice sort) { m_list->state()->setSort(sort); }
    void setPage(int page) { m_list->state()->setPage(page); }
    void reload() { m_list->state()->load(); }

    // Writes the sale's document for the primary printer's paper (A4, else the roll)
    // and shows it with Print; a failure says "Error generating".
    void viewInvoice(const Sell& sale);
    void openInvoiceOptions(const Sell& sale);

    ListPageShell* shell() const { return m_list->shell(); }
    ListTable* table() const { return m_list->table(); }
    AppSearchField* search() const { return m_list->search(); }
    MenuChip* typeChip() const { return m_list->typeChip(); }
    ListFilterChip* dateChip() const { return m_list->dateChip(); }
    MenuChip* sortChip() const { return m_list->state()->sortChip(); }
    const std::vector<Sell>& rows() const { return m_model->records(); }
    int currentPage() const { return m_list->state()->page(); }
    long long total() const { return m_list->state()->total(); }
    bool isLoading() const { return m_list->state()->isLoading(); }
    quint64 loadsStarted() const { return m_list->state()->generation(); }
    const QString& typeKey() const { return m_list->typeKey(); }
    // The last document written for the preview.
    const QString& lastDocument() const { return m_lastDocument; }

private:
    ListTableRow buildRow(const Sell& sale);
    bool mayEdit() const;

    RecordTableModel<Sell>* m_model;
    DocumentList* m_list;
    QString m_lastDocument;
};

}  // namespace korval

#pragma once
// "/sales": the saved sale documents (sales, returns, credit and debit notes; never open
// table orders), 12 a page, newest first, with a literal search over the number, the
// customer and the user, a type, a range of whole days and four sorts. A row opens its
// document in the preview with Print; "Invoice Options" (ordinary sales only, needs
// "sellEdit") hands the sale to whoever the route names. It writes nothing.
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/widgets/catalogue/catalogue_list_state.h"
#include "korval_pos/widgets/list/record_table_model.h"
#include "korval_pos/widgets/shell/page.h"
#include "korval_shared/models/sell.h"

#include <functional>
#include <optional>
#include <vector>

namespace korval {

class AppSearchField;
class ListEmptyState;
class ListFilterBar;
class ListFilterChip;
class ListPageShell;
class ListTable;
class MenuChip;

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
    void setTypeKey(const QString& key);
    void setDays(const DateRange& days);
    void setSort(SortChoice sort) { m_list->setSort(sort); }
    void setPage(int page) { m_list->setPage(page); }
    void reload() { m_list->load(); }

    // Writes the sale's document for the primary printer's paper (A4, else the roll)
    // and shows it with Print; a failure says "Error generating".
    void viewInvoice(const Sell& sale);
    void openInvoiceOptions(const Sell& sale);

    ListPageShell* shell() const { return m_shell; }
    ListTable* table() const { return m_table; }
    AppSearchField* search() const { return m_search; }
    MenuChip* typeChip() const { return m_typeChip; }
    ListFilterChip* dateChip() const { return m_dateChip; }
    MenuChip* sortChip() const { return m_list->sortChip(); }
    const std::vector<Sell>& rows() const { return m_model->records(); }
    int currentPage() const { return m_list->page(); }
    long long total() const { return m_list->total(); }
    bool isLoading() const { return m_list->isLoading(); }
    quint64 loadsStarted() const { return m_list->generation(); }
    const QString& typeKey() const { return m_typeKey; }
    // The last document written for the preview.
    const QString& lastDocument() const { return m_lastDocument; }

private:
    CatalogueListState::Loaded read(const ListQuery& query);
    std::vector<QWidget*> leadingChips();
    ListTableRow buildRow(const Sell& sale);
    bool mayEdit() const;

    AppSearchField* m_search;
    ListFilterBar* m_bar;
    RecordTableModel<Sell>* m_model;
    ListEmptyState* m_empty;
    ListTable* m_table;
    ListPageShell* m_shell;
    CatalogueListState* m_list;
    MenuChip* m_typeChip = nullptr;
    ListFilterChip* m_dateChip = nullptr;
    QString m_typeKey = QStringLiteral("all");
    std::optional<DateRange> m_days;
    QString m_lastDocument;
};

}  // namespace korval

#pragma once
// "/inventory-audit": every item's stored stock against the sum of its movements, the
// drifting ones first shown (drift only starts on). It writes and corrects nothing.
// Searching and the drift-only chip filter the loaded rows; only refresh reads again.
// Loads behave as every catalogue list's: the newest applies, a failed one says "Error
// loading data" and keeps the rows shown.
#include "korval_pos/services/helpers/catalogue/stock_movement_helper.h"
#include "korval_pos/widgets/list/paged_list.h"
#include "korval_pos/widgets/list/record_table_model.h"
#include "korval_pos/widgets/shell/page.h"

#include <vector>

class QPushButton;

namespace korval {

class AppSearchField;
class InventoryAuditSummary;
class ListEmptyState;
class ListFilterBar;
class ListPageShell;
class ListTable;

class InventoryAuditScreen : public RoutePage {
    Q_OBJECT
public:
    enum Column { ItemColumn, ExpectedColumn, ComputedColumn, DriftColumn };

    InventoryAuditScreen(AppContext& context, StockMovementHelper& movements, QWidget* parent = nullptr);
    void retranslate() override;

    void refresh();
    void setDriftOnly(bool driftOnly);

    ListPageShell* shell() const { return m_shell; }
    ListTable* table() const { return m_table; }
    AppSearchField* search() const { return m_search; }
    QPushButton* driftOnlyChip() const { return m_driftChip; }
    QPushButton* refreshButton() const { return m_refresh; }
    InventoryAuditSummary* summary() const { return m_summary; }
    ListEmptyState* emptyState() const { return m_empty; }
    // Every item, in the order read; the table shows those passing the filters.
    const std::vector<StockAuditRow>& allRows() const { return m_rows; }
    const std::vector<StockAuditRow>& shownRows() const { return m_model->records(); }
    bool driftOnly() const { return m_driftOnly; }
    bool isLoading() const;

private:
    PagedListState::Loaded read();
    void applyFilters();
    void showState();
    ListTableRow buildRow(const StockAuditRow& row) const;

    StockMovementHelper& m_movements;
    AppSearchField* m_search;
    QPushButton* m_driftChip;
    QPushButton* m_refresh;
    ListFilterBar* m_bar;
    InventoryAuditSummary* m_summary;
    RecordTableModel<StockAuditRow>* m_model;
    ListEmptyState* m_empty;
    ListTable* m_table;
    ListPageShell* m_shell;
    std::vector<StockAuditRow> m_rows;
    bool m_driftOnly = true;
    PagedListState* m_list;
};

}  // namespace korval

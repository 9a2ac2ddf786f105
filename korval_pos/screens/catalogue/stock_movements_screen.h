#pragma once
// "/stock-movements": the ledger of every stock change, 25 a page, newest first, with a
// literal search over references and notes, a direction and a range of whole days. It
// writes nothing. Loads run after the request returns to the event loop; requests made
// meanwhile (typing) leave only the newest to run.
#include "korval_pos/services/helpers/catalogue/stock_movement_helper.h"
#include "korval_pos/services/helpers/history_reads.h"
#include "korval_pos/widgets/list/paged_list.h"
#include "korval_pos/widgets/list/record_table_model.h"
#include "korval_pos/widgets/shell/page.h"
#include "korval_shared/models/stock_movement.h"
#include "korval_shared/models/unit.h"

#include <QHash>

#include <memory>
#include <optional>
#include <vector>

namespace korval {

class AppSearchField;
class ListEmptyState;
class ListFilterBar;
class ListPageShell;
class ListTable;
class StockMovementsControls;
class StockMovementsPager;
class UnitHelper;
class UserHelper;

class StockMovementsScreen : public RoutePage {
    Q_OBJECT
public:
    static constexpr int kPageSize = StockMovementHelper::kPageSize;
    enum Column { TypeColumn, ItemColumn, QuantityColumn, ReferenceColumn, UserColumn, DateColumn };
    using Direction = StockLedgerQuery::Direction;

    StockMovementsScreen(AppContext& context, StockMovementHelper& movements, UserHelper& users, UnitHelper& units,
                         QWidget* parent = nullptr);
    void retranslate() override;

    // Each starts a load; the filters return to page 1, refresh keeps the page.
    void setDirection(Direction direction);
    void setDays(const std::optional<DateRange>& days);
    void refresh();

    ListPageShell* shell() const { return m_shell; }
    ListTable* table() const { return m_table; }
    AppSearchField* search() const { return m_search; }
    StockMovementsControls* controls() const { return m_controls; }
    StockMovementsPager* pager() const { return m_pager; }
    ListEmptyState* emptyState() const { return m_empty; }
    const std::vector<StockMovement>& rows() const { return m_model->records(); }
    int currentPage() const { return m_list->page(); }
    int pageCount() const;
    long long total() const { return m_list->total(); }
    bool isLoading() const { return m_list->isLoading(); }
    Direction direction() const { return m_direction; }

private:
    void read(const ListQuery& query, PagedListState::Answer answer);
    void learnNames(const std::vector<StockMovement>& movements);
    void showState();
    ListTableRow buildRow(const StockMovement& movement) const;
    QString itemText(const QString& itemUnit) const;
    QString userText(const QString& userId) const;
    QString notesText(const QString& notes) const;

    StockMovementHelper& m_movements;
    std::shared_ptr<HistoryReads> m_reads;
    UserHelper& m_userStore;
    UnitHelper& m_unitStore;
    AppSearchField* m_search;
    StockMovementsControls* m_controls;
    ListFilterBar* m_bar;
    RecordTableModel<StockMovement>* m_model;
    ListEmptyState* m_empty;
    ListTable* m_table;
    ListPageShell* m_shell;
    StockMovementsPager* m_pager;
    PagedListState* m_list;
    Direction m_direction = Direction::All;
    std::optional<DateRange> m_days;
    // Kept for the life of the screen; none: the value names no item (shown raw).
    QHash<QString, std::optional<StockMovementHelper::ItemLabel>> m_items;
    QHash<QString, QString> m_users;
    // The units a sale's notes name, by the name the notes give; none: no such unit.
    QHash<QString, std::optional<Unit>> m_units;
};

}  // namespace korval

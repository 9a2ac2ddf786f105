#pragma once
// "/journal-entries" and "/bonds": the journal, entries and vouchers together, at most
// 200, newest first, narrowed by type, a range of whole days and a literal search; a
// tap opens the entry with its lines. It writes nothing. Arabic, right to left, in
// either language. Loads run after the request returns to the event loop and only the
// newest applies; a failed one keeps the list and says so.
#include "korval_pos/services/helpers/accounting/journal_list_helper.h"
#include "korval_pos/services/helpers/history_reads.h"
#include "korval_pos/widgets/list/paged_list.h"
#include "korval_pos/widgets/list/record_table_model.h"
#include "korval_pos/widgets/shell/page.h"

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QToolButton;

namespace korval {

class AppSearchField;
class JournalEntryView;
class ListEmptyState;
class ListFilterBar;
class ListFilterChip;
class ListPageShell;
class ListTable;
class MenuChip;

class JournalEntriesScreen : public RoutePage {
    Q_OBJECT
public:
    enum Column { NumberColumn, DateColumn, TypeColumn, NoteColumn, AmountColumn, UserColumn, ChevronColumn };

    JournalEntriesScreen(AppContext& context, std::unique_ptr<JournalListHelper> journal, QWidget* parent = nullptr);
    ~JournalEntriesScreen() override;
    void retranslate() override;

    // Each reloads. An empty type is every type.
    void setType(const QString& type);
    void setDays(const std::optional<DateRange>& days);
    void setSort(SortChoice sort);
    // Opens the entry of the row, as a tap does.
    JournalEntryView* viewEntry(int row);

    ListPageShell* shell() const { return m_shell; }
    ListTable* table() const { return m_table; }
    AppSearchField* search() const { return m_search; }
    MenuChip* typeChip() const { return m_typeChip; }
    ListFilterChip* dateChip() const { return m_dateChip; }
    QToolButton* clearDaysButton() const { return m_clearDays; }
    MenuChip* sortChip() const { return m_sortChip; }
    QLabel* countBadge() const { return m_count; }
    ListEmptyState* emptyState() const { return m_empty; }
    const std::vector<JournalEntry>& rows() const { return m_model->records(); }
    bool isLoading() const { return m_list->isLoading(); }
    quint64 loadsStarted() const { return m_list->generation(); }

private:
    void read(const ListQuery& query, PagedListState::Answer answer);
    void rebuildChips();
    ListTableRow buildRow(const JournalEntry& entry) const;

    std::unique_ptr<JournalListHelper> m_journal;
    std::shared_ptr<HistoryReads> m_reads;
    AppSearchField* m_search;
    ListFilterBar* m_bar;
    QLabel* m_count;
    RecordTableModel<JournalEntry>* m_model;
    ListEmptyState* m_empty;
    ListTable* m_table;
    ListPageShell* m_shell;
    PagedListState* m_list;
    MenuChip* m_typeChip = nullptr;
    ListFilterChip* m_dateChip = nullptr;
    QToolButton* m_clearDays = nullptr;
    MenuChip* m_sortChip = nullptr;
    QString m_type;
    std::optional<DateRange> m_days;
    SortChoice m_sort = SortChoice::NewestFirst;
};

}  // namespace korval

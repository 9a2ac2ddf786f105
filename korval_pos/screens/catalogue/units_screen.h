/*
 * Declares a list page whose accessors hand out the widgets of m_frame and the records of m_model,
 * while the paging itself is left to m_list.
 */
#pragma once
// "/units": the units of measure, 15 a page, with search in both names, the sort, add
// and rename. Units are never deleted here.
#include "korval_pos/widgets/list/paged_list.h"
#include "korval_pos/widgets/list/record_table_model.h"
#include "korval_pos/widgets/shell/page.h"
#include "korval_shared/models/unit.h"

#include <optional>
#include <vector>

class QPushButton;

namespace korval {

class AppSearchField;
class ListPageShell;
class ListTable;
class PagedListEmptyView;
class PagedListState;
class UnitHelper;

class UnitsScreen : public RoutePage {
    Q_OBJECT
public:
    static constexpr int kPageSize = 15;
    // Positions in the table; they have to follow the order of the columns and cells built in the
    // source file.
    enum Column { NameColumn, EnglishNameColumn, UsageColumn, ActionsColumn };

    UnitsScreen(AppContext& context, UnitHelper& units, QWidget* parent = nullptr);
    void retranslate() override;

    PagedListState& list() const { return *m_list; }
    ListPageShell* shell() const { return m_frame.shell; }
    ListTable* table() const { return m_frame.table; }
    AppSearchField* search() const { return m_frame.search; }
    QPushButton* addButton() const { return m_frame.add; }
    PagedListEmptyView* emptyState() const { return m_frame.empty; }
    const std::vector<Unit>& rows() const { return m_model->records(); }

private:
    ListTableRow buildRow(const Unit& unit);
    void openForm(std::optional<Unit> unit);

    UnitHelper& m_store;
    // Has to stay declared before m_frame: members are initialised in declaration order, and the
    // frame is constructed with this model.
    RecordTableModel<Unit>* m_model;
    PagedListFrame m_frame;
    // Null until the constructor's body creates it, so list() may be used once construction is
    // done.
    PagedListState* m_list = nullptr;
};

}  // namespace korval

#pragma once
// "/units": the units of measure, 15 a page, with search in both names, the sort, add
// and rename. Units are never deleted here.
#include "korval_pos/widgets/list/record_table_model.h"
#include "korval_pos/widgets/shell/page.h"
#include "korval_shared/models/unit.h"

#include <optional>
#include <vector>

class QPushButton;

namespace korval {

class AppSearchField;
class CatalogueEmptyState;
class CatalogueListState;
class ListPageShell;
class ListTable;

class UnitsScreen : public RoutePage {
    Q_OBJECT
public:
    static constexpr int kPageSize = 15;
    enum Column { NameColumn, EnglishNameColumn, UsageColumn, ActionsColumn };

    explicit UnitsScreen(AppContext& context, QWidget* parent = nullptr);
    void retranslate() override;

    CatalogueListState& list() const { return *m_list; }
    ListPageShell* shell() const { return m_shell; }
    ListTable* table() const { return m_table; }
    AppSearchField* search() const { return m_search; }
    QPushButton* addButton() const { return m_add; }
    CatalogueEmptyState* emptyState() const { return m_empty; }
    const std::vector<Unit>& rows() const { return m_model->records(); }

private:
    ListTableRow buildRow(const Unit& unit);
    void openForm(std::optional<Unit> unit);

    AppSearchField* m_search;
    QPushButton* m_add;
    CatalogueEmptyState* m_empty;
    RecordTableModel<Unit>* m_model;
    ListTable* m_table;
    ListPageShell* m_shell;
    CatalogueListState* m_list;
};

}  // namespace korval

/*
 * Declares a list page whose records live in the table model and whose search, sort and page live
 * in one ListQuery. Callers steer it through loadData() and setSort(); the accessors expose its
 * widgets and state.
 */
#pragma once
// "/users": the users, 12 a page, with search, sort, add, edit and delete. Every
// dialog reloads the page when it closes, whatever it returned.
#include "korval_pos/widgets/list/record_table_model.h"
#include "korval_pos/widgets/shell/page.h"
#include "korval_shared/models/user.h"
#include "korval_shared/utils/list_query.h"

#include <optional>
#include <vector>

class QLabel;
class QPushButton;

namespace korval {

class AppSearchField;
class ListEmptyState;
class ListFilterBar;
class ListPageShell;
class ListTable;
class UserHelper;

class UsersScreen : public RoutePage {
    Q_OBJECT
public:
    // Taken from ListQuery, so the page count shown and the pages read use one size.
    static constexpr int kPageSize = ListQuery::kPageSize;
    // The table's columns, in order.
    enum Column { NameColumn, UsernameColumn, PasswordColumn, RoleCountColumn, StatusColumn, ActionsColumn };

    UsersScreen(AppContext& context, UserHelper& users, QWidget* parent = nullptr);
    void retranslate() override;

    void loadData();
    void setSort(SortChoice sort);

    ListPageShell* shell() const { return m_shell; }
    ListTable* table() const { return m_table; }
    const RecordTableModel<User>& model() const { return *m_model; }
    AppSearchField* search() const { return m_search; }
    QPushButton* addButton() const { return m_add; }
    // A reference into the model: the next loadData() replaces what it holds.
    const std::vector<User>& rows() const { return m_model->records(); }
    int currentPage() const { return m_query.page; }
    // Matching users over all pages as of the last read, not the rows on show.
    long long total() const { return m_total; }
    SortChoice sort() const { return m_query.sort; }

private:
    void showPage();
    ListTableRow buildRow(const User& user);
    void openForm(std::optional<User> user);
    void confirmDelete(const User& user);
    void rebuildChips();

    // Held by reference, so the helper must outlive the screen.
    UserHelper& m_users;
    AppSearchField* m_search;
    ListFilterBar* m_bar;
    RecordTableModel<User>* m_model;
    ListTable* m_table;
    ListPageShell* m_shell;
    // Replaced by each rebuildChips(), so do not keep a copy of this pointer.
    QLabel* m_totalBox;
    QPushButton* m_add;
    QPushButton* m_addFromEmpty;
    ListEmptyState* m_empty;
    ListQuery m_query;
    long long m_total = 0;
    // True only while loadData() is reading.
    bool m_loading = false;
};

}  // namespace korval

#pragma once
// "/users": the users, 12 a page, with search, sort, add, edit and delete. Every
// dialog reloads the page when it closes, whatever it returned.
#include "korval_pos/widgets/shell/page.h"
#include "korval_shared/models/user.h"

#include <vector>

class QLabel;
class QPushButton;

namespace korval {

class AppSearchField;
class ListFilterBar;
class ListPageShell;
class ListTable;
class Paginator;

class UsersScreen : public RoutePage {
    Q_OBJECT
public:
    static constexpr int kPageSize = 12;

    explicit UsersScreen(AppContext& context, QWidget* parent = nullptr);
    void retranslate() override;

    void loadData();
    void setSort(const QString& orderBy);

    ListPageShell* shell() const { return m_shell; }
    ListTable* table() const { return m_table; }
    AppSearchField* search() const { return m_search; }
    QPushButton* addButton() const { return m_add; }
    const std::vector<User>& rows() const { return m_rows; }
    int currentPage() const { return m_page; }
    long long total() const { return m_total; }
    QString sort() const { return m_sort; }

private:
    void rebuild();
    QWidget* buildRow(const User& user, int index);
    void openForm(std::optional<User> user);
    void confirmDelete(const User& user);
    void rebuildChips();

    AppSearchField* m_search;
    ListFilterBar* m_bar;
    ListTable* m_table;
    ListPageShell* m_shell;
    QLabel* m_totalBox;
    QPushButton* m_add;
    QPushButton* m_addFromEmpty;
    class ListEmptyState* m_empty;
    std::vector<User> m_rows;
    int m_page = 1;
    long long m_total = 0;
    bool m_loading = false;
    QString m_sort = QStringLiteral("id DESC");
};

}  // namespace korval

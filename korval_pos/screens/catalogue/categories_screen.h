#pragma once
// "/categories": the item categories, 12 a page, with search in both names, a filter by
// type, the sort, add, edit and delete. A category that items use is not deleted: the
// delete dialog says how many use it.
#include "korval_pos/widgets/list/record_table_model.h"
#include "korval_pos/widgets/shell/page.h"
#include "korval_shared/models/category.h"

#include <optional>
#include <vector>

class QPushButton;

namespace korval {

class AppSearchField;
class CatalogueEmptyState;
class CatalogueListState;
class ListPageShell;
class ListTable;
class MenuChip;

class CategoriesScreen : public RoutePage {
    Q_OBJECT
public:
    static constexpr int kPageSize = 12;
    enum Column { ImageColumn, NameColumn, EnglishNameColumn, TypeColumn, ActionsColumn };

    explicit CategoriesScreen(AppContext& context, QWidget* parent = nullptr);
    void retranslate() override;

    // "all", or one of the category form's types.
    void setTypeFilter(const QString& type);
    QString typeFilter() const { return m_type; }

    CatalogueListState& list() const { return *m_list; }
    ListPageShell* shell() const { return m_shell; }
    ListTable* table() const { return m_table; }
    AppSearchField* search() const { return m_search; }
    QPushButton* addButton() const { return m_add; }
    CatalogueEmptyState* emptyState() const { return m_empty; }
    MenuChip* typeChip() const { return m_typeChip; }
    const std::vector<Category>& rows() const { return m_model->records(); }

private:
    ListTableRow buildRow(const Category& category);
    void openForm(std::optional<Category> category);
    void confirmDelete(const Category& category);
    std::vector<QWidget*> leadingChips();

    AppSearchField* m_search;
    QPushButton* m_add;
    CatalogueEmptyState* m_empty;
    RecordTableModel<Category>* m_model;
    ListTable* m_table;
    ListPageShell* m_shell;
    CatalogueListState* m_list;
    MenuChip* m_typeChip = nullptr;
    QString m_type = QStringLiteral("all");
};

}  // namespace korval

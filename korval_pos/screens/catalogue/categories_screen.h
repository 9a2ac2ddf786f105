#pragma once
// "/categories": the item categories, 12 a page, with search in both names, a filter by
// type, the sort, add, edit and delete. A category that items use is not deleted: the
// delete dialog says how many use it.
#include "korval_pos/widgets/list/paged_list.h"
#include "korval_pos/widgets/list/record_table_model.h"
#include "korval_pos/widgets/shell/page.h"
#include "korval_shared/models/category.h"

#include <optional>
#include <vector>

class QPushButton;

namespace korval {

class AppSearchField;
class CategoryHelper;
class ListPageShell;
class ListTable;
class MenuChip;
class PagedListEmptyView;
class PagedListState;

class CategoriesScreen : public RoutePage {
    Q_OBJECT
public:
    static constexpr int kPageSize = 12;
    enum Column { ImageColumn, NameColumn, EnglishNameColumn, TypeColumn, ActionsColumn };

    CategoriesScreen(AppContext& context, CategoryHelper& categories, QWidget* parent = nullptr);
    void retranslate() override;

    // "all", or one of the category form's types.
    void setTypeFilter(const QString& type);
    QString typeFilter() const { return m_type; }

    PagedListState& list() const { return *m_list; }
    ListPageShell* shell() const { return m_frame.shell; }
    ListTable* table() const { return m_frame.table; }
    AppSearchField* search() const { return m_frame.search; }
    QPushButton* addButton() const { return m_frame.add; }
    PagedListEmptyView* emptyState() const { return m_frame.empty; }
    MenuChip* typeChip() const { return m_typeChip; }
    const std::vector<Category>& rows() const { return m_model->records(); }

private:
    ListTableRow buildRow(const Category& category);
    void openForm(std::optional<Category> category);
    void confirmDelete(const Category& category);
    std::vector<QWidget*> leadingChips();

    CategoryHelper& m_store;
    RecordTableModel<Category>* m_model;
    PagedListFrame m_frame;
    PagedListState* m_list = nullptr;
    MenuChip* m_typeChip = nullptr;
    QString m_type = QStringLiteral("all");
};

}  // namespace korval

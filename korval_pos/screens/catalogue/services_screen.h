#pragma once
// "/services" and "/adds": one list in two configurations, the items of one reserved
// category and of one type (services: "service", add-ons: "add"), 12 a page, with
// search (names and category name), the sort, add, edit and delete. The reserved
// category is fetched (and made on first use) by the first load, as the signed-in user.
#include "korval_pos/widgets/list/paged_list.h"
#include "korval_pos/widgets/list/record_table_model.h"
#include "korval_pos/widgets/shell/page.h"
#include "korval_shared/models/category.h"
#include "korval_shared/models/item.h"

#include <optional>
#include <vector>

class QPushButton;

namespace korval {

class AppSearchField;
class CategoryHelper;
class ItemHelper;
class ListPageShell;
class ListTable;
class PagedListEmptyView;
class PagedListState;

class ServicesScreen : public RoutePage {
    Q_OBJECT
public:
    static constexpr int kPageSize = 12;
    enum class Kind { Services, AddOns };
    // The fourth column is the tax (services) or the price (add-ons).
    enum Column { ImageColumn, NameColumn, EnglishNameColumn, FigureColumn, ActionsColumn };

    ServicesScreen(AppContext& context, Kind kind, ItemHelper& items, CategoryHelper& categories,
                   QWidget* parent = nullptr);
    void retranslate() override;

    Kind kind() const { return m_kind; }
    // The reserved category, once the first load has fetched it.
    const std::optional<Category>& category() const { return m_category; }
    PagedListState& list() const { return *m_list; }
    ListPageShell* shell() const { return m_frame.shell; }
    ListTable* table() const { return m_frame.table; }
    AppSearchField* search() const { return m_frame.search; }
    QPushButton* addButton() const { return m_frame.add; }
    PagedListEmptyView* emptyState() const { return m_frame.empty; }
    const std::vector<Item>& rows() const { return m_model->records(); }

private:
    bool services() const { return m_kind == Kind::Services; }
    // The reserved category, made on first use; false, with the refusal shown, when the
    // signed-in user may not have it made.
    bool fetchCategory();
    QString title() const;
    QString addLabel() const;
    ListTableRow buildRow(const Item& item);
    void openForm(std::optional<Item> item);
    void confirmDelete(const Item& item);

    ItemHelper& m_items;
    CategoryHelper& m_categories;
    Kind m_kind;
    std::optional<Category> m_category;
    RecordTableModel<Item>* m_model;
    PagedListFrame m_frame;
    PagedListState* m_list = nullptr;
};

}  // namespace korval

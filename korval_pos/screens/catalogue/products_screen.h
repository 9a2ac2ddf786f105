#pragma once
// "/products": the catalogue's goods (never services or add-ons), 12 a page, with
// search (name, English name, category, part of a barcode), sort, add, edit and delete.
// Adding needs "inventoryManage"; the item form and the store check it again.
#include "korval_pos/widgets/catalogue/item_form_stores.h"
#include "korval_pos/widgets/list/paged_list.h"
#include "korval_pos/widgets/list/record_table_model.h"
#include "korval_pos/widgets/shell/page.h"
#include "korval_shared/models/category.h"
#include "korval_shared/models/item.h"
#include "korval_shared/utils/list_query.h"

#include <QHash>

#include <optional>
#include <vector>

class QPushButton;

namespace korval {

class AppSearchField;
class ItemHelper;
class ListEmptyState;
class ListFilterBar;
class ListPageShell;
class ListTable;
class PrintService;

class ProductsScreen : public RoutePage {
    Q_OBJECT
public:
    static constexpr int kPageSize = ListQuery::kPageSize;
    enum Column { ImageColumn, NameColumn, EnglishNameColumn, CategoryColumn, UnitsColumn, StockColumn, TaxColumn, ActionsColumn };

    ProductsScreen(AppContext& context, ItemHelper& items, const ItemFormStores& forms, PrintService& printing,
                   QWidget* parent = nullptr);
    void retranslate() override;

    // Reads the page as it stands; only the newest read applies.
    void loadData() { m_list->load(); }
    void setSort(SortChoice sort) { m_list->setSort(sort); }
    void openForm(std::optional<Item> item);
    void confirmDelete(const Item& item);
    void printBarcodes(const Item& item);

    ListPageShell* shell() const { return m_shell; }
    ListTable* table() const { return m_table; }
    const RecordTableModel<Item>& model() const { return *m_model; }
    AppSearchField* search() const { return m_search; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* scaleButton() const { return m_scale; }
    const std::vector<Item>& rows() const { return m_model->records(); }
    int currentPage() const { return m_list->page(); }
    long long total() const { return m_list->total(); }
    SortChoice sort() const { return m_list->query().sort; }
    bool isLoading() const { return m_list->isLoading(); }

private:
    ListTableRow buildRow(const Item& item);
    bool mayManage() const;

    // The category column in the language shown: the item keeps only the Arabic name.
    QString categoryText(const Item& item) const;

    ItemHelper& m_store;
    mutable QHash<QString, std::optional<Category>> m_categories;
    ItemFormStores m_forms;
    PrintService& m_printing;
    AppSearchField* m_search;
    ListFilterBar* m_bar;
    RecordTableModel<Item>* m_model;
    ListTable* m_table;
    ListPageShell* m_shell;
    QWidget* m_trailing;
    QPushButton* m_scale;
    QPushButton* m_add;
    QPushButton* m_addFromEmpty;
    ListEmptyState* m_empty;
    PagedListState* m_list;
};

}  // namespace korval

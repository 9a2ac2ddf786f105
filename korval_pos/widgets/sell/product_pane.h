#pragma once
// The catalogue side of the sell screen: the category rail along the start side, the
// product search bar with the "New Product" button, and the grid of the selected
// category's products (at most 1000). A rail click selects that category here and is
// reported; the owner may also select one. "New Product" is reported for the owner to
// open the item form, and needs the role "inventoryManage".
#include "korval_pos/widgets/sell/item_lookup.h"
#include "korval_shared/models/category.h"

#include <QWidget>

#include <optional>
#include <vector>

class QPushButton;

namespace korval {

class AppProvider;
class CategoryRail;
class ProductGrid;
class ProductSearchBar;

class ProductPane : public QWidget {
    Q_OBJECT
public:
    static constexpr int kItemLimit = 1000;

    // withHotkeys: the search bar has the keyboard-shortcuts button.
    ProductPane(AppProvider& app, ItemLookup lookup, bool withHotkeys, QWidget* parent = nullptr);

    void setCategories(std::vector<Category> categories);
    // Loads the category's items unless they are the ones shown; none empties the grid.
    void setSelectedCategory(const std::optional<Category>& category);
    const std::optional<Category>& selectedCategory() const { return m_selected; }
    void setCategoriesLoading(bool loading);
    // Loads the selected category's items again (after a product was created).
    void reloadItems();

    CategoryRail* rail() const { return m_rail; }
    ProductGrid* grid() const { return m_grid; }
    ProductSearchBar* searchBar() const { return m_search; }
    QPushButton* newProductButton() const { return m_newProduct; }

signals:
    void categorySelected(const Category& category);
    // From the grid and from the search bar.
    void itemChosen(const Item& item);
    void labelScanned(const QString& code);
    void newProductRequested();
    void showHotkeysRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void load();
    void refreshRights();
    void retranslate();

    AppProvider& m_app;
    ItemLookup m_lookup;
    CategoryRail* m_rail;
    ProductGrid* m_grid;
    ProductSearchBar* m_search;
    QPushButton* m_newProduct;
    std::optional<Category> m_selected;
    std::optional<QString> m_loadedCategoryId;
    // Raised by every load: the answer of an older selection is dropped.
    quint64 m_load = 0;
};

}  // namespace korval

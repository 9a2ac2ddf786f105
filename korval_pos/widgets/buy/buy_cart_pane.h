#pragma once
// The cart column of the buy screen: the cart search bar (only while the product pane
// is not shown beside it), the cart table taking the remaining height and the cart
// summary. It holds no purchase: it shows the cart it is given, and the screen answers
// the table's and the summary's callbacks.
#include "korval_pos/widgets/sell/item_lookup.h"
#include "korval_shared/models/account.h"

#include <QWidget>

#include <vector>

namespace korval {

class AppProvider;
class BuyCartSummary;
class BuyCartTable;
class CartSearchBar;
struct BuyCart;

class BuyCartPane : public QWidget {
    Q_OBJECT
public:
    BuyCartPane(AppProvider& app, ItemLookup lookup, QWidget* parent = nullptr);

    // With the product pane beside the cart, its own search replaces the cart's.
    void setSearchBarShown(bool shown);
    void setCart(const BuyCart& cart, const std::vector<Account>& suppliers);
    void retranslate();

    CartSearchBar* searchBar() const { return m_search; }
    BuyCartTable* table() const { return m_table; }
    BuyCartSummary* summary() const { return m_summary; }

signals:
    // From the search bar: an item found, or a weighed-item label typed into it.
    void itemChosen(const Item& item);
    void labelScanned(const QString& code);

private:
    CartSearchBar* m_search;
    BuyCartTable* m_table;
    BuyCartSummary* m_summary;
};

}  // namespace korval

#pragma once
// The entry line over the cart: a barcode or part of a name and Enter find one item,
// by its exact barcode first (carrying only that unit), else the first item whose
// name or barcode contains the text. No list, no lookup while typing. Every code typed
// or scanned into the field is handled here, once; a weighed-item label is handed on.
#include "korval_pos/widgets/sell/sell_search_bar.h"

namespace korval {

class CartSearchBar : public SellSearchBar {
    Q_OBJECT
public:
    // withHotkeys: the keyboard-shortcuts button follows the field, and "?" opens the
    // legend instead of being typed.
    CartSearchBar(ItemLookup lookup, bool withHotkeys, QWidget* parent = nullptr);

    // Lookups asked and not answered yet.
    int searching() const { return m_searching; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void submit(const QString& text);
    // The answer of one Enter. The field was emptied at Enter for the next scan; a miss
    // puts the text back unless something newer was typed.
    void found(const QString& code, const std::optional<Item>& item);

    int m_searching = 0;
};

}  // namespace korval

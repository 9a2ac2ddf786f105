#pragma once
// The entry line over the cart: a barcode or part of a name and Enter find one item,
// by its exact barcode first (carrying only that unit), else the first item whose
// name or barcode contains the text. No list, no lookup while typing. Every code typed
// or scanned into the field is handled here, once (see search_bar_parts.h); a
// weighed-item label is handed on.
#include "korval_pos/widgets/sell/item_lookup.h"

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace korval {

class AppSearchField;

class CartSearchBar : public QWidget {
    Q_OBJECT
public:
    // withHotkeys: the keyboard-shortcuts button follows the field, and "?" opens the
    // legend instead of being typed.
    CartSearchBar(ItemLookup lookup, bool withHotkeys, QWidget* parent = nullptr);

    QLineEdit* field() const;
    QToolButton* clearButton() const;
    QToolButton* hotkeyButton() const { return m_hotkeys; }
    // Lookups asked and not answered yet.
    int searching() const { return m_searching; }

signals:
    void itemChosen(const Item& item);
    // A weighed-item label typed or scanned into the field, for the sell screen's label input.
    void labelScanned(const QString& code);
    void showHotkeysRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void submit(const QString& text);
    // The answer of one Enter. The field was emptied at Enter for the next scan; a miss
    // puts the text back unless something newer was typed.
    void found(const QString& code, const std::optional<Item>& item);

    ItemLookup m_lookup;
    AppSearchField* m_search;
    QToolButton* m_hotkeys = nullptr;
    int m_searching = 0;
    bool m_focusedOnce = false;
};

}  // namespace korval

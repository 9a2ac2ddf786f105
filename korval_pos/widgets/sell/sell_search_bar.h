#pragma once
// What the product search bar and the cart search bar share: the field over the item
// lookup, which handles every code typed or scanned into it itself (the sell screen's
// scanner listener leaves every text field alone); the keyboard-shortcuts
// button, with "?" as its key; the focus taken when first shown; the texts following
// the language.
#include "korval_pos/widgets/sell/item_lookup.h"

#include <QWidget>

#include <functional>

class QHBoxLayout;
class QKeyEvent;
class QLineEdit;
class QToolButton;

namespace korval {

class AppSearchField;

class SellSearchBar : public QWidget {
    Q_OBJECT
public:
    QLineEdit* field() const;
    QToolButton* clearButton() const;
    QToolButton* hotkeyButton() const { return m_hotkeys; }

signals:
    void itemChosen(const Item& item);
    // A weighed-item label typed or scanned into the field, for the sell screen's label input.
    void labelScanned(const QString& code);
    void showHotkeysRequested();

protected:
    // withHotkeys: the keyboard-shortcuts button follows the field, and "?" opens the
    // legend instead of being typed. onTextChanged: called at each edit, or none.
    SellSearchBar(ItemLookup lookup, bool withHotkeys, std::function<void(const QString&)> onTextChanged,
                  QWidget* parent);

    // The legend's key, taken (true) when the bar has the keyboard button.
    bool takeLegendKey(const QKeyEvent& key);
    // "No results for: <text>" for 2 seconds over the bar's window.
    void showNoResults(const QString& text);

    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

    ItemLookup m_lookup;
    AppSearchField* m_search;
    QHBoxLayout* m_row;

private:
    void retranslate();

    QToolButton* m_hotkeys = nullptr;
    bool m_focusedOnce = false;
};

}  // namespace korval

#pragma once
// The search line over the product grid: a barcode or part of a name, looked up 200 ms
// after the last keystroke; up to 20 matches drop down under the bar, Up and Down move
// the highlight, Enter or a click picks one, Escape closes the list (and only the list).
// A text that is exactly a unit's barcode is picked at once, carrying only that unit.
// Every code typed or scanned into the field is handled here, once; a weighed-item
// label is handed on.
#include "korval_pos/widgets/latest_question.h"
#include "korval_pos/widgets/sell/sell_search_bar.h"

#include <vector>

class QListWidget;
class QTimer;

namespace korval {

class ProductSearchBar : public SellSearchBar {
    Q_OBJECT
public:
    static constexpr int kDebounceMs = 200;
    static constexpr int kSuggestionLimit = 20;
    static constexpr int kListOffset = 44;
    static constexpr int kListMaxHeight = 320;
    static constexpr int kRowHeight = 56;

    // withHotkeys: the keyboard-shortcuts button follows the field, and "?" opens the
    // legend instead of being typed. trailing: a control at the end of the bar (taken
    // over), or none.
    ProductSearchBar(ItemLookup lookup, bool withHotkeys, QWidget* trailing = nullptr, QWidget* parent = nullptr);
    ~ProductSearchBar() override;

    // The drop-down; shown only while there are suggestions and the field has the focus.
    QListWidget* suggestionList() const { return m_list; }
    bool isListShown() const;
    const std::vector<Item>& suggestions() const { return m_suggestions; }
    int highlightIndex() const { return m_highlight; }
    bool isSearchPending() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void onTextChanged(const QString& text);
    void search(const QString& query);
    void submit(const QString& text);
    void select(const Item& item);
    void moveHighlight(int step);
    void reset();
    void showList();
    void hideList();
    void fillList();
    void placeList();

    QListWidget* m_list = nullptr;
    QTimer* m_debounce;
    std::vector<Item> m_suggestions;
    int m_highlight = 0;
    // Every edit and pick drops the answers to the questions asked before.
    LatestQuestion m_question;
};

}  // namespace korval

#pragma once
// The sheet in which the cashier chooses the add-ons of one cart line. It starts from the
// line's add-on ids; each tap on a card switches that add-on on or off and calls onAdd or
// onRemove at once, so the line (changed by the caller) redraws behind the sheet. Search
// filters by name as it is typed, without the database; the cards are ordered by name.
// "Done", Escape or a click beside the sheet close it; closing undoes nothing.
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_shared/models/item.h"
#include "korval_shared/models/sell_item.h"

#include <QStringList>

#include <functional>
#include <vector>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace korval {

class AppSearchField;
class ModernAddsCard;

class SelectItemAdds : public DialogCard {
    Q_OBJECT
public:
    using OnId = std::function<void(const QString&)>;

    static constexpr int kWidth = 650;
    static constexpr double kMaxHeightShare = 0.75;
    static constexpr int kOpenMs = 400;
    static constexpr int kSpacing = 12;

    SelectItemAdds(const SellItem& line, std::vector<Item> adds, OnId onAdd, OnId onRemove, QWidget* parent = nullptr);

    static SelectItemAdds* open(ModalHost& modals, const SellItem& line, std::vector<Item> adds, OnId onAdd,
                                OnId onRemove);

    // The add-on rule of a cart line: the add-on is looked up by id among adds (the first
    // with that id) and its price folded into the line, or out of it; false, and the line
    // untouched, when adds has no such item or (switching off) the line does not carry it.
    static bool switchAddOn(SellItem& line, const std::vector<Item>& adds, const QString& id, bool on);

    const QStringList& selectedIds() const { return m_selected; }
    // The ids of the cards shown, in order.
    QStringList shownIds() const;
    ModernAddsCard* card(const QString& id) const;
    int columns() const { return m_columns; }
    bool showsCounter() const;
    QString counterText() const;
    bool showsCost() const;
    QString costText() const;
    bool showsSearchBar() const { return m_searchVisible; }
    bool showsNoAddOns() const;
    bool showsNoResults() const;

    QToolButton* searchToggle() const { return m_searchToggle; }
    QLineEdit* searchField() const;
    QToolButton* searchClearButton() const;
    QPushButton* clearSearchButton() const { return m_clearSearch; }
    QPushButton* clearAllButton() const { return m_clearAll; }
    QPushButton* doneButton() const { return m_done; }

    void toggleSelection(const QString& id);
    void clearAllSelections();

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void filterAndSort();
    void setSearchVisible(bool visible);
    void clearSearchText();
    void refreshHeader();
    void placeCards();

    SellItem m_line;
    std::vector<Item> m_adds;
    OnId m_onAdd;
    OnId m_onRemove;
    QStringList m_selected;
    QString m_search;
    bool m_searchVisible = false;
    std::vector<const Item*> m_shown;
    std::vector<ModernAddsCard*> m_cards;  // one per add-on, in the order of adds
    int m_columns = 0;
    bool m_entered = false;

    QLabel* m_counter = nullptr;
    QWidget* m_costBox = nullptr;
    QLabel* m_cost = nullptr;
    AppSearchField* m_searchBar = nullptr;
    QToolButton* m_searchToggle = nullptr;
    QStackedWidget* m_content = nullptr;
    QWidget* m_gridHost = nullptr;
    QGridLayout* m_grid = nullptr;
    QPushButton* m_clearSearch = nullptr;
    QPushButton* m_clearAll = nullptr;
    QPushButton* m_done = nullptr;
};

}  // namespace korval

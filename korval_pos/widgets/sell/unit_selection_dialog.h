#pragma once
// Which of an item's sale units is meant: a card per unit (name, tax-inclusive price),
// two a row, the first chosen at the start; a tap only chooses. "Confirm" closes with
// the chosen unit's index in the item's units; "Cancel", the close control, Escape or a
// click beside it close without a result.
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_shared/models/item.h"

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QToolButton;

namespace korval {

class UnitSelectionDialog : public DialogCard {
    Q_OBJECT
public:
    static constexpr int kOpenMs = 300;

    explicit UnitSelectionDialog(const Item& item, QWidget* parent = nullptr);

    // Opens the dialog; chosen gets the unit, or nothing when it was closed without one.
    static UnitSelectionDialog* ask(ModalHost& modals, const Item& item,
                                    std::function<void(std::optional<ItemUnit>)> chosen);

    std::optional<int> selectedIndex() const { return m_selected; }
    void selectUnit(int index);
    const std::vector<QPushButton*>& cards() const { return m_cards; }
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }
    QToolButton* closeButton() const { return m_close; }
    QString summaryUnit() const;

private:
    void restyleCards();

    Item m_item;
    std::optional<int> m_selected;
    std::vector<QPushButton*> m_cards;
    QWidget* m_summary;
    QLabel* m_summaryUnit;
    QLabel* m_summaryPrice;
    QPushButton* m_confirm;
    QPushButton* m_cancel;
    QToolButton* m_close;
};

}  // namespace korval

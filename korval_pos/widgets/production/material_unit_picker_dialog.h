#pragma once
// The choice of a material's unit in the production line editor: one tile per unit in
// the item's order, with its factor and purchase price, the primary unit marked. A tap
// closes with that unit; the close button, Escape or a click beside it with nothing.
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_shared/models/item.h"

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QToolButton;

namespace korval {

class MaterialUnitPickerDialog : public DialogCard {
    Q_OBJECT
public:
    explicit MaterialUnitPickerDialog(Item item, QWidget* parent = nullptr);
    static void ask(ModalHost& modals, Item item, std::function<void(std::optional<ItemUnit>)> chosen);

    void retranslate() override;
    const std::vector<QPushButton*>& tiles() const { return m_tiles; }
    QToolButton* closeButton() const { return m_close; }

private:
    Item m_item;
    QLabel* m_title;
    QToolButton* m_close;
    std::vector<QPushButton*> m_tiles;
};

}  // namespace korval

#pragma once
// The production line editor's choice of a raw material: the given items by name, a
// search in the names as typed. A tap closes with the item's position in the list given;
// the close button, Escape or a click beside it close with nothing.
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_shared/models/item.h"

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QToolButton;

namespace korval {

class MaterialPickerDialog : public DialogCard {
    Q_OBJECT
public:
    explicit MaterialPickerDialog(std::vector<Item> items, QWidget* parent = nullptr);
    // Opens it; chosen gets the picked item, or nothing.
    static void ask(ModalHost& modals, std::vector<Item> items, std::function<void(std::optional<Item>)> chosen);

    void retranslate() override;
    QLineEdit* searchField() const { return m_search; }
    QListWidget* list() const { return m_list; }
    QToolButton* closeButton() const { return m_close; }
    // The names shown for the text typed, in order.
    QStringList shownNames() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void filter(const QString& text);

    std::vector<Item> m_items;
    QLabel* m_title;
    QToolButton* m_close;
    QLineEdit* m_search;
    QListWidget* m_list;
};

}  // namespace korval

#pragma once
// The second step of adding goods to the scales: the chosen item's sale units, each
// with a tick and the scale unit it is to be weighed in. Units that are scale units
// already open ticked, in the item's order; a unit ticked later goes to the end, so the
// result comes in the order of the ticks. It writes nothing: the screen numbers and saves
// the units it returns. Close, Cancel, Escape or a click beside it give no result.
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_shared/models/item.h"

#include <QMap>

#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;

namespace korval {

class ScaleUnitField;

// A ticked unit and the scale unit chosen for it.
struct ScaleUnitPick {
    QString scaleUnit;
    ItemUnit unit;
};

class AddScaleItemDialog : public DialogCard {
    Q_OBJECT
public:
    explicit AddScaleItemDialog(const Item& item, QWidget* parent = nullptr);

    // Opens the dialog; chosen gets the picks, or none when it was closed without adding.
    static AddScaleItemDialog* ask(ModalHost& modals, const Item& item,
                                   std::function<void(std::optional<std::vector<ScaleUnitPick>>)> chosen);

    // The ticked units in the order they were ticked.
    std::vector<ScaleUnitPick> picks() const;
    void setTicked(int index, bool ticked);

    QCheckBox* tick(int index) const { return m_tiles.at(std::size_t(index)).tick; }
    ScaleUnitField* unitField(int index) const { return m_tiles.at(std::size_t(index)).field; }
    QLabel* emptyText() const { return m_empty; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* cancelButton() const { return m_cancel; }
    QToolButton* closeButton() const { return m_close; }
    QSize sizeHint() const override;

private:
    struct Tile {
        QFrame* frame;
        QCheckBox* tick;
        ScaleUnitField* field;
    };
    void refresh();

    Item m_item;
    std::vector<int> m_ticked;        // positions in the item's units, in tick order
    QMap<int, QString> m_scaleUnits;  // position -> chosen scale unit
    std::vector<Tile> m_tiles;
    QLabel* m_empty = nullptr;
    QPushButton* m_add;
    QPushButton* m_cancel;
    QToolButton* m_close;
};

}  // namespace korval

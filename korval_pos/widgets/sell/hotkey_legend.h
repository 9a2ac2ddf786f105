#pragma once
// The sell screen's keyboard shortcuts in three groups (payment, actions, search), as a
// dialog 480 wide; Esc or its close control closes it.
#include "korval_pos/widgets/shell/modal_host.h"

#include <functional>

class QLabel;
class QToolButton;

namespace korval {

class HotkeyLegend : public DialogCard {
    Q_OBJECT
public:
    static constexpr int kWidth = 480;

    explicit HotkeyLegend(QWidget* parent = nullptr);
    // Opens the legend over the window's dialogs; onClosed runs when it closes.
    static HotkeyLegend* show(ModalHost& modals, std::function<void()> onClosed = {});

    QToolButton* closeButton() const { return m_close; }
    // The key texts shown, in order.
    QStringList keys() const;
    QLabel* footer() const { return m_footer; }

private:
    QToolButton* m_close;
    QLabel* m_footer;
    QStringList m_keys;
};

}  // namespace korval

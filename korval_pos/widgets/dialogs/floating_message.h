#pragma once
// The short floating message at the top of the window, just under its title strip:
// green with a check mark for a success, red for a failure. It leaves by itself; a newer
// one stands below older ones. The foot of the window is left clear (the dialogs'
// buttons, the action bars, the cart's Total), and a click goes through a message to
// what lies under it.
#include <QLabel>
#include <QString>

namespace korval {

class FloatingMessage : public QLabel {
    Q_OBJECT
public:
    enum class Kind { Success, Error };
    static constexpr int kDefaultMs = 3000;
    static constexpr int kMaxWidth = 520;
    static constexpr int kTop = 48;

    // Shown over the window that holds `anchor`.
    static FloatingMessage* show(QWidget* anchor, const QString& text, Kind kind, int ms = kDefaultMs);

    Kind kind() const { return m_kind; }

private:
    FloatingMessage(QWidget* window, const QString& text, Kind kind);
    Kind m_kind;
};

}  // namespace korval

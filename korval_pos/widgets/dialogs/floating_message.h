#pragma once
// The short floating message at the bottom of the window: green with a check mark for
// a success, red for a failure. It leaves by itself; a newer one stands above older ones.
#include <QLabel>
#include <QString>

namespace korval {

class FloatingMessage : public QLabel {
    Q_OBJECT
public:
    enum class Kind { Success, Error };
    static constexpr int kDefaultMs = 3000;
    static constexpr int kMaxWidth = 520;

    // Shown over the window that holds `anchor`.
    static FloatingMessage* show(QWidget* anchor, const QString& text, Kind kind, int ms = kDefaultMs);

    Kind kind() const { return m_kind; }

private:
    FloatingMessage(QWidget* window, const QString& text, Kind kind);
    Kind m_kind;
};

}  // namespace korval

#pragma once
// The on-screen number keys: 1 to 9, then ".", 0 and "C" (drawn as a red backspace,
// which its users take as "empty the field"). It only reports the keys; the field it
// feeds is its user's. The keys never take the focus, so the field keeps it.
#include <QWidget>

class QPushButton;

namespace korval {

class KeyPad : public QWidget {
    Q_OBJECT
public:

    explicit KeyPad(QWidget* parent = nullptr);

    // "0"…"9", "." or "C"; null for anything else.
    QPushButton* key(QChar label) const;

signals:
    void digitPressed(int digit);
    void dotPressed();
    void clearPressed();

private:
    QPushButton* m_keys[12] = {};
};

}  // namespace korval

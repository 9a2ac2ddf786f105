#pragma once
// The add-service dialog's number pad: 1 to 9 in three rows, then clear, 0 and the
// decimal point, then a wide row of backspace and enter. It holds no value: each key
// only tells its owner. Its keys never take the keyboard focus, so the field being
// typed into keeps it.
#include <QWidget>

#include <map>

class QPushButton;

namespace korval {

class ModernKeypad : public QWidget {
    Q_OBJECT
public:
    explicit ModernKeypad(QWidget* parent = nullptr);

    // "0" to "9", ".", "clear", "backspace" or "enter"; none for another name.
    QPushButton* key(const QString& name) const;

signals:
    void digitPressed(const QString& digit);
    void decimalPressed();
    void clearPressed();
    void backspacePressed();
    void enterPressed();

private:
    QPushButton* addKey(const QString& name, const QString& label, const QString& style);

    std::map<QString, QPushButton*> m_keys;
};

}  // namespace korval

#pragma once
// The editor of one number that is never negative, a quantity or a unit price, typed on
// the keyboard or on the keypad. Confirm (or Enter) hands the number to onChange and
// closes; Cancel, the close control, Escape or a click beside it close without calling
// it. It writes nothing itself: what the number means is its caller's.
#include "korval_pos/widgets/shell/modal_host.h"

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace korval {

class KeyPad;

struct ChangeQuantityOptions {
    // Decimals a quantity takes: 3 for weighed units, 2 otherwise. A price takes 9.
    int quantityDecimals = 2;
    // A floor for the number (e.g. a unit's minimum selling price) and what a number
    // below it shows.
    struct Minimum {
        double value = 0;
        QString message;
    };
    std::optional<Minimum> minimum;
};

class ChangeQuantity : public DialogCard {
    Q_OBJECT
public:
    static constexpr int kOpenMs = 300;
    static constexpr int kShakeMs = 500;
    static constexpr int kPriceDecimals = 9;

    ChangeQuantity(const QString& title, double value, bool isPrice, std::function<void(double)> onChange,
                   ChangeQuantityOptions options = {}, QWidget* parent = nullptr);

    static ChangeQuantity* ask(ModalHost& modals, const QString& title, double value, bool isPrice,
                               std::function<void(double)> onChange, ChangeQuantityOptions options = {});
    // The floor of a price edit at a unit's minimum selling price, with its message.
    static ChangeQuantityOptions::Minimum minimumSellPrice(double price);

    // Most decimals the number takes in this mode.
    int maxDecimals() const;
    // The number as the editor starts it: its shortest form, always with a fraction
    // ("1.0", "2.5"), after rounding to the decimals the mode takes.
    static QString startText(double value, int decimals);
    // The text once the keypad's digit is appended, rounded to what the mode takes.
    static QString withDigit(const QString& text, int digit, int decimals);

    QLineEdit* field() const { return m_field; }
    KeyPad* keyPad() const { return m_keyPad; }
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }
    QToolButton* closeButton() const { return m_close; }
    QToolButton* clearButton() const { return m_clear; }
    QLabel* iconLabel() const { return m_icon; }
    QColor accentColor() const { return m_accent; }
    bool showingError() const { return m_showingError; }
    // The message under the field, empty while none is shown.
    QString errorText() const;
    // "Current: 2.5", empty when the row is not shown.
    QString currentText() const;

private:
    void filterTyped(const QString& typed);
    void pressDigit(int digit);
    void pressDot();
    void clearField();
    void setFieldText(const QString& text);
    void validateAndSubmit();
    void showError(const QString& message, bool keepMessage);
    void hideError();
    void restyleField();

    bool m_isPrice;
    std::function<void(double)> m_onChange;
    ChangeQuantityOptions m_options;
    QColor m_accent;
    QString m_accepted;  // the field's text as last accepted
    bool m_showingError = false;
    bool m_shaking = false;
    bool m_keepMessage = false;
    QLabel* m_icon;
    QLineEdit* m_field;
    QToolButton* m_clear;
    QWidget* m_errorRow;
    QLabel* m_error;
    QLabel* m_current = nullptr;
    KeyPad* m_keyPad;
    QPushButton* m_confirm;
    QPushButton* m_cancel;
    QToolButton* m_close;
};

}  // namespace korval

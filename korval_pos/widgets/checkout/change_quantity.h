#pragma once
// The editor of one number that is never negative, a quantity or a unit price, typed on
// the keyboard or on the keypad into the application's number field. A quantity keeps
// 2 decimals (3 for weighed units), a price 9. A keypad digit goes at the end and a
// decimal beyond the mode's rounds the number to them ("1.25" and 7 give "1.26"); the
// keyboard's extra decimals are cut ("1.257" leaves "1.25"). Any other text the field
// refuses (a comma, a sign, a number too large) is said under it and Confirm refuses
// it; nothing is read as another number. Confirm (or Enter) hands the number to
// onChange and closes; Cancel, the close control, Escape or a click beside it close
// without calling it. It writes nothing itself: what the number means is its caller's.
// A price opens as the cart shows it, and confirmed unchanged it hands back the exact
// number it was opened with.
#include "korval_pos/widgets/fields/number_field.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_shared/utils/number_input.h"

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

namespace korval {

class KeyPad;

struct ChangeQuantityOptions {
    // Decimals a quantity takes: 3 for weighed units, 2 otherwise. A price takes 9.
    int quantityDecimals = 2;
    // What the field takes instead of the mode's own rule (a quick amount is money).
    std::optional<NumberRule> rule;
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

    ChangeQuantity(const QString& title, double value, bool isPrice, std::function<void(double)> onChange,
                   ChangeQuantityOptions options = {}, QWidget* parent = nullptr);

    static ChangeQuantity* ask(ModalHost& modals, const QString& title, double value, bool isPrice,
                               std::function<void(double)> onChange, ChangeQuantityOptions options = {});
    // The floor of a price edit at a unit's minimum selling price, with its message.
    static ChangeQuantityOptions::Minimum minimumSellPrice(double price);

    // What the field takes in this mode.
    const NumberRule& rule() const;
    // The number as the editor starts it: a price as the cart shows it ("115.00"); a
    // quantity in its shortest form, always with a fraction ("1.0", "2.5").
    static QString startText(double value, const NumberRule& rule);

    NumberField* field() const { return m_field; }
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
    void pressKey(QChar key);
    void clearField();
    void validateAndSubmit();
    void showError(const QString& message, bool keepMessage, bool shake = true);
    void hideError();
    void restyleField();

    bool m_isPrice;
    std::function<void(double)> m_onChange;
    ChangeQuantityOptions m_options;
    NumberRule m_rule;
    double m_value;
    QString m_startText;
    bool m_retyped = false;  // typed, keyed or cleared since it opened, even back to the start text
    QColor m_accent;
    bool m_showingError = false;
    bool m_shaking = false;
    bool m_keepMessage = false;
    QLabel* m_icon;
    NumberField* m_field;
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

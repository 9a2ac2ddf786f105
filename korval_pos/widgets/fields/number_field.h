#pragma once
// The one field in which a number is typed, in every form and dialog of the application.
// What it takes is its rule (korval_shared/utils/number_input.h): a quantity, an amount,
// a percent or a whole count. The text stays as typed; a text that breaks the rule reads
// as no number, is outlined in red and gives the word that says why, in the interface
// language, for the form to show under the field. Its owner refuses to go on while the
// field has no number; nothing is ever read as some other number. Numbers read left to
// right in both languages.
#include "korval_shared/utils/number_input.h"

#include <QLineEdit>

#include <optional>

class QLabel;

namespace korval {

class NumberField : public QLineEdit {
    Q_OBJECT
public:
    explicit NumberField(const NumberRule& rule, QWidget* parent = nullptr);

    const NumberRule& rule() const { return m_rule; }
    void setRule(const NumberRule& rule);

    NumberReading reading() const { return readNumber(text(), m_rule); }
    // The number the text reads as; none while it is blank or refused.
    std::optional<double> value() const { return reading().value; }
    // Shows the value as the rule writes it ("1234.50" for an amount, "2.5" otherwise).
    void setValue(double value);

    // The word for what the text breaks, in the interface language; empty while it
    // reads or is blank. After a refused keypad key, that key's word until the next edit.
    QString faultText() const;
    // What to say when the owner needs a number now: the word, or "Enter a number" for
    // a blank or unfinished text; empty when the text reads.
    QString missingText() const;

    // A key of an on-screen keypad ("0"…"9" or "."), as the same key of the keyboard
    // puts it: in place of the selection, else at the cursor. A key after which the text
    // would not read is refused with its word, and the text stays.
    bool pressKey(QChar key);
    // The same key put at the end of the text, whatever is selected.
    bool appendKey(QChar key);
    // A key put at the end as on a calculator that keeps the rule's decimals: a digit
    // beyond them rounds the number to them ("1.25" and 7 give "1.26"), instead of being
    // refused. Any other key as appendKey.
    bool appendRounding(QChar key);

    // Decimals typed or pasted beyond the rule's are cut off the end of the text, as a
    // keyboard filter would ("1.257" leaves "1.25"), and the word says why until the
    // next edit; the text that stays reads. Off by default: the text stays as typed.
    void setCutsDecimals(bool on);

    // A zero shown is selected whenever the field takes the focus, by a click or a key,
    // so that the first key typed replaces it instead of following it ("0.005").
    void setReplacesZero(bool on) { m_replacesZero = on; }

signals:
    // The word shown changed (empty: none).
    void faultChanged(const QString& word);

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refresh();
    void refuse(NumberFault fault);
    friend class DecimalsCut;

    NumberRule m_rule;
    NumberFault m_fault = NumberFault::None;
    QString m_shown;
    bool m_replacesZero = false;
    bool m_decimalsCut = false;  // the text just put in lost decimals beyond the rule's
    bool m_selectOnRelease = false;  // a click gave the focus: its press put the caret
};

// The form's message under a number field shows the field's word as the text is typed,
// and says it again in the other language after a switch.
void showNumberFaults(NumberField* field, QLabel* message);

}  // namespace korval

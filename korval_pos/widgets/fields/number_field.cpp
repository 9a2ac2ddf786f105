#include "korval_pos/widgets/fields/number_field.h"

#include "korval_pos/l10n/number_fault_text.h"
#include "korval_pos/widgets/fields/field_error.h"
#include "korval_pos/widgets/theme.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QValidator>

#include <algorithm>
#include <utility>

namespace korval {

NumberField::NumberField(const NumberRule& rule, QWidget* parent) : QLineEdit(parent), m_rule(rule)
{
    setLayoutDirection(Qt::LeftToRight);
    setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(this, &QLineEdit::textChanged, this, &NumberField::refresh);
}

// Cuts a text's decimals beyond the rule's before the field takes it. Every text is
// acceptable to it: what else the text breaks is the field's word, and Enter still goes
// to the owner, who says what is missing.
class DecimalsCut : public QValidator {
public:
    explicit DecimalsCut(NumberField* field) : QValidator(field), m_field(field) {}

    State validate(QString& input, int& pos) const override
    {
        const NumberRule& rule = m_field->rule();
        if (readNumber(input, rule).fault != NumberFault::TooManyDecimals) return Acceptable;
        const QString cut = cutDecimals(input, rule.decimals);
        // Only the decimals were too many: what is left reads.
        if (readNumber(cut, rule).fault != NumberFault::None) return Acceptable;
        input = cut;
        pos = std::min(pos, static_cast<int>(cut.size()));
        m_field->m_decimalsCut = true;
        return Acceptable;
    }

private:
    NumberField* m_field;
};

void NumberField::setCutsDecimals(bool on)
{
    delete validator();
    setValidator(on ? new DecimalsCut(this) : nullptr);
}

void NumberField::setRule(const NumberRule& rule)
{
    m_rule = rule;
    refresh();
}

void NumberField::setValue(double value) { setText(numberText(value, m_rule)); }

QString NumberField::faultText() const { return numberFaultText(m_fault, m_rule); }

QString NumberField::missingText() const
{
    const NumberReading now = reading();
    if (now.ok()) return {};
    const QString word = numberFaultText(now.fault, m_rule);
    return word.isEmpty() ? numberFaultText(NumberFault::Incomplete, m_rule) : word;
}

bool NumberField::pressKey(QChar key)
{
    const QString now = text();
    const int from = hasSelectedText() ? selectionStart() : cursorPosition();
    const int to = hasSelectedText() ? from + selectedText().size() : from;
    QString next = now.left(from) + key + now.mid(to);
    int cursor = from + 1;
    // As a calculator writes it: no zero before a whole number, a 0 before a point.
    while (next.size() > 1 && next.front() == QLatin1Char('0') && next.at(1).isDigit()) {
        next.remove(0, 1);
        cursor = std::max(cursor - 1, 0);
    }
    if (next.size() > 1 && next.front() == QLatin1Char('.')) {
        next.prepend(QLatin1Char('0'));
        ++cursor;
    }
    const NumberFault fault = readNumber(next, m_rule).fault;
    // An unfinished number (a lone point) may still grow into one.
    if (fault == NumberFault::None || fault == NumberFault::Incomplete) {
        setText(next);
        setCursorPosition(cursor);
        return true;
    }
    refuse(fault);
    return false;
}

bool NumberField::appendKey(QChar key)
{
    end(false);
    return pressKey(key);
}

bool NumberField::appendRounding(QChar key)
{
    const QString next = text() + key;
    // Only a number is rounded, not a text refused for something else ("1.2.34" and 5).
    const NumberFault now = readNumber(next, m_rule).fault;
    if (!key.isDigit() || decimalsWritten(next) <= m_rule.decimals ||
        (now != NumberFault::None && now != NumberFault::TooManyDecimals))
        return appendKey(key);
    const QString rounded = roundedDecimalText(next, m_rule.decimals);
    const NumberFault fault = readNumber(rounded, m_rule).fault;
    if (fault != NumberFault::None) {
        refuse(fault);
        return false;
    }
    setText(rounded);
    return true;
}

void NumberField::refuse(NumberFault fault)
{
    m_fault = fault;
    m_shown = faultText();
    update();
    emit faultChanged(m_shown);
}

void NumberField::refresh()
{
    if (std::exchange(m_decimalsCut, false)) {
        refuse(NumberFault::TooManyDecimals);
        return;
    }
    const NumberFault fault = reading().fault;
    // Blank and unfinished texts are said only when a number is needed.
    m_fault = fault == NumberFault::Blank || fault == NumberFault::Incomplete ? NumberFault::None : fault;
    const QString shown = faultText();
    update();
    if (shown == m_shown) return;
    m_shown = shown;
    emit faultChanged(m_shown);
}

void NumberField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    const bool zero = m_replacesZero && value() == 0.0;
    m_selectOnRelease = zero && event->reason() == Qt::MouseFocusReason;
    if (zero) selectAll();
}

void NumberField::mouseReleaseEvent(QMouseEvent* event)
{
    QLineEdit::mouseReleaseEvent(event);
    // A drag that chose part of the text keeps its choice.
    if (m_selectOnRelease && !hasSelectedText()) selectAll();
    m_selectOnRelease = false;
}

void NumberField::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    if (m_fault == NumberFault::None) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme::kError, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
}

namespace {

// Says the field's word again when the interface language changes: the message label
// follows the window's direction, so it hears of every switch.
class FaultFollower : public QObject {
public:
    FaultFollower(NumberField* field, QLabel* message) : QObject(message), m_field(field), m_message(message) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_message && event->type() == QEvent::LayoutDirectionChange && m_field &&
            !fieldErrorText(m_message).isEmpty() && m_message->text() == m_lastWord)
            show(m_field->faultText());
        return false;
    }

public:
    void show(const QString& word)
    {
        // Only the field's own word is replaced; a message of the form stays until the
        // next edit.
        m_lastWord = word;
        showFieldError(m_message, word);
    }

private:
    QPointer<NumberField> m_field;
    QLabel* m_message;
    QString m_lastWord;
};

}  // namespace

void showNumberFaults(NumberField* field, QLabel* message)
{
    auto* follower = new FaultFollower(field, message);
    message->installEventFilter(follower);
    QObject::connect(field, &NumberField::faultChanged, follower, [follower](const QString& word) { follower->show(word); });
}

}  // namespace korval

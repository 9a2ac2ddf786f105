/*
 * Keeps a line edit's text in money format by reading its digits as hundredths, and turns such
 * text back into a number.
 */
#include "korval_pos/widgets/fields/currency_input.h"

#include "korval_shared/utils/extensions.h"
#include "korval_shared/utils/value_readers.h"

#include <QLineEdit>

namespace korval {

void installCurrencyInput(QLineEdit* field)
{
    // The signal comes from user edits only, so the setText below does not start this handler
    // again.
    QObject::connect(field, &QLineEdit::textEdited, field, [field](const QString& typed) {
        QString digits;
        for (const QChar c : typed) {
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
            // Arabic-Indic digits from an Arabic keyboard count as the digits they are.
            else if (c.unicode() >= 0x0660 && c.unicode() <= 0x0669) digits += QChar(u'0' + (c.unicode() - 0x0660));
        }
        // Backspace on "12.50" leaves "12.5", whose digits 125 become "1.25".
        const QString text = digits.isEmpty() ? QString() : currencyInputText(digits.toDouble() / 100);
        if (text != typed) {
            field->setText(text);
            field->setCursorPosition(static_cast<int>(text.size()));
        }
    });
}

double currencyInputValue(const QString& text)
{
    QString number;
    for (const QChar c : text)
        if (c != QLatin1Char(',') && !c.isSpace()) number += c;
    // Text that does not parse, an empty field included, counts as 0.
    return Read::parseReal(number).value_or(0.0);
}

QString currencyInputText(double value) { return DoubleActions::formatCurrency(value); }

}  // namespace korval

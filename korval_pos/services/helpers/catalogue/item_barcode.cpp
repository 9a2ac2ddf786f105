/*
 * Draws random 13-digit barcodes, completes each with its check digit and redraws while the
 * caller's test reports the code as used.
 */
#include "korval_pos/services/helpers/catalogue/item_barcode.h"

#include <QRandomGenerator>

namespace korval {

int ean13CheckDigit(const QString& twelveDigits)
{
    int sum = 0;
    for (int i = 0; i < twelveDigits.size(); ++i) sum += twelveDigits.at(i).digitValue() * (i % 2 == 0 ? 1 : 3);
    // For 123456789012 the sum is 26 + 3 * 22 = 92, so the digit is 8. The outer modulo turns 10
    // into 0 when the sum ends in 0.
    return (10 - sum % 10) % 10;
}

QString drawBarcode(QRandomGenerator* random)
{
    QRandomGenerator own(QRandomGenerator::global()->generate());
    QRandomGenerator& r = random ? *random : own;
    QString digits;
    digits.reserve(13);
    // The first digit skips 2: a uniform choice among the other nine.
    const int first = static_cast<int>(r.bounded(9));
    // Draws 0 and 1 stay as they are; 2 to 8 become 3 to 9.
    digits.append(QChar(u'0' + (first >= 2 ? first + 1 : first)));
    for (int i = 1; i < 12; ++i) digits.append(QChar(u'0' + static_cast<int>(r.bounded(10))));
    digits.append(QChar(u'0' + ean13CheckDigit(digits)));
    return digits;
}

QString generateBarcode(const std::function<bool(const QString&)>& isUsed)
{
    QRandomGenerator random(QRandomGenerator::global()->generate());
    QString code = drawBarcode(&random);
    while (isUsed && isUsed(code)) code = drawBarcode(&random);
    return code;
}

}  // namespace korval

#pragma once
// New 13-digit barcodes for sale units: twelve random digits and the EAN-13 check digit.
// They never start with "2": 20 to 29 is the in-store range, and a code starting "20"
// reads as a scale label at the till.
#include <QString>

#include <functional>

class QRandomGenerator;

namespace korval {

// The EAN-13 check digit of twelve digits: weights 1, 3, 1, 3 ... from the left,
// (10 - sum mod 10) mod 10.
int ean13CheckDigit(const QString& twelveDigits);
// One draw; `random` defaults to a generator seeded for this call.
QString drawBarcode(QRandomGenerator* random = nullptr);
// A new code that `isUsed` does not know, drawn again while it does.
QString generateBarcode(const std::function<bool(const QString&)>& isUsed = {});

}  // namespace korval

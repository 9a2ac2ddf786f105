#pragma once
// The shop's currency as printed on its documents: any currency text handed to a roll
// receipt puts this sign on it.
#include <QString>

namespace korval {

inline const QString kCurrencySign = QStringLiteral("ج.س");

}  // namespace korval

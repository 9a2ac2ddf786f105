#pragma once
// The kinds of the journal's records. A purchase posts by vouchers whose codes name how
// it was paid ("purchase_cash", "purchase_delayed" …); the journal shows and filters
// them as one kind, "purchase". A purchase return keeps its own code.
#include <QString>

namespace korval {

inline const QString& purchaseType()
{
    static const QString code = QStringLiteral("purchase");
    return code;
}

inline const QString& purchaseReturnType()
{
    static const QString code = QStringLiteral("purchase_return");
    return code;
}

// "purchase" for every purchase code but the return's; any other code as it is.
inline QString journalTypeFamily(const QString& code)
{
    if (code != purchaseReturnType() && code.startsWith(purchaseType() + u'_')) return purchaseType();
    return code;
}

}  // namespace korval

/*
 * Tells a weighed-item label by length, prefix and digits alone, without looking anything up.
 */
#include "korval_pos/widgets/sell/search_bar_parts.h"

namespace korval {

bool isWeighedLabel(const QString& code)
{
    if (code.size() != 13 || !code.startsWith(QLatin1String("20"))) return false;
    // A plain range check, because QChar::isDigit would also accept the digits of other scripts.
    for (const QChar c : code)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

}  // namespace korval

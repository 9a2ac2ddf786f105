/*
 * Chooses the wording by isEnglish(); unlike countDigits(), it keeps Western digits in Arabic.
 */
#include "korval_pos/l10n/count_cap_text.h"

namespace korval {

QString countCapText(const CommonTexts& texts)
{
    return texts.isEnglish() ? QStringLiteral("more than 10,000") : QStringLiteral("أكثر من 10,000");
}

}  // namespace korval

/*
 * Sets up CommonTexts, passing KORVAL_NO_TEXTS where an area passes its own rows, and writes
 * counts: 26 becomes "٢٦" unless isEnglish() holds, and a minus sign stays.
 */
#include "korval_pos/l10n/common_texts.h"

#include "korval_pos/l10n/arabic_digits.h"

#include "korval_shared/l10n/active_language.h"

namespace korval {

KORVAL_TEXT_CLASSES(CommonTexts, KORVAL_COMMON_TEXTS, KORVAL_NO_TEXTS)

QString CommonTexts::countDigits(long long n) const
{
    const QString text = QString::number(n);
    return isEnglish() ? text : arabicIndicDigits(text);
}

}  // namespace korval

/*
 * Picks one of two text sets by the active language; each set is a single object, built on first
 * use and kept until exit.
 */
#include "korval_pos/l10n/strings.h"

#include "korval_pos/l10n/arabic_digits.h"

#include "korval_shared/l10n/active_language.h"

namespace korval {

const S& S::english()
{
    static const SEn texts;
    return texts;
}

const S& S::arabic()
{
    static const SAr texts;
    return texts;
}

QString S::countDigits(long long n) const
{
    const QString text = QString::number(n);
    return isEnglish() ? text : arabicIndicDigits(text);
}

QString S::stockMovementCount(long long n) const { return stockMovementCountFormat().arg(countDigits(n)); }

// Both numbers go in through one arg call, so digits put in for %1 are never searched for %2.
QString S::stockPageOf(int page, int pages) const { return stockPageOfFormat().arg(countDigits(page), countDigits(pages)); }

const S& S::of() { return ActiveLanguage::current() == UiLanguage::Arabic ? arabic() : english(); }

}  // namespace korval

#include "korval_pos/l10n/strings.h"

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

const S& S::of() { return ActiveLanguage::current() == UiLanguage::Arabic ? arabic() : english(); }

}  // namespace korval

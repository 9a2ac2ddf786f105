/*
 * Hands out one of two immutable text tables; each is a function-local static built on first use,
 * so the references and pointers given out stay valid while the program runs.
 */
#include "korval_shared/l10n/shared_strings.h"

#include "korval_shared/l10n/active_language.h"

namespace korval::shared {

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

const S* S::of()
{
    switch (ActiveLanguage::current()) {
    case UiLanguage::English: return &english();
    case UiLanguage::Arabic: return &arabic();
    default: return nullptr;
    }
}

}  // namespace korval::shared

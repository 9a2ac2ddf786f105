/*
 * Swaps the system administrator's stored name for the active language's form; other names pass
 * through unchanged.
 */
#include "korval_pos/l10n/user_shown_name.h"

#include "korval_pos/l10n/start_texts.h"

namespace korval {

QString shownUserName(const User& user) { return shownUserName(user.name); }

QString shownUserName(const QString& name)
{
    // Tries both languages, as the name may have been stored in the one not active now; only an
    // exact match counts.
    for (const StartTexts* texts : {&StartTexts::english(), &StartTexts::arabic()})
        if (name == texts->systemAdministrator()) return StartTexts::of().systemAdministrator();
    return name;
}

}  // namespace korval

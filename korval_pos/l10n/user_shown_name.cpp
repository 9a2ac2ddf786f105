#include "korval_pos/l10n/user_shown_name.h"

#include "korval_pos/l10n/start_texts.h"

namespace korval {

QString shownUserName(const User& user)
{
    for (const StartTexts* texts : {&StartTexts::english(), &StartTexts::arabic()})
        if (user.name == texts->systemAdministrator()) return StartTexts::of().systemAdministrator();
    return user.name;
}

}  // namespace korval

#pragma once
// The words of a stock or expiry alert, for its card and its row under the bell. A
// screen's language words it in full, the item's name and the figures isolated in
// Arabic text; before any screen speaks a language the short English form stands in.
#include "korval_shared/l10n/active_language.h"
#include "korval_shared/models/alert_entry.h"
#include "korval_shared/models/message_data.h"

namespace korval {

// The floating card: a low-stock card names the item as the till shows it, in the
// card's language.
MessageData alertCard(const AlertEntry& alert, UiLanguage language = ActiveLanguage::current());
// The row under the bell: both names, so that a list of alerts reads alike in either language.
MessageData alertListing(const AlertEntry& alert, UiLanguage language = ActiveLanguage::current());

}  // namespace korval

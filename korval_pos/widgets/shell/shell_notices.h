#pragma once
// Where what the store and start-up report as values meets the user: the words, in the
// screen's language, and the floating cards that show them.
#include "korval_pos/providers/app_startup.h"
#include "korval_shared/models/alert_entry.h"
#include "korval_shared/models/message_data.h"

#include <QString>

#include <exception>

namespace korval {

// Start-up's notices as the window shows them: each an error card.
ShellNotices shellNotices();

MessageData startupWarningCard(const StartupWarning& warning);

// A new alert of the alert centre as a floating card; a critical one is red.
void flashAlert(const AlertEntry& alert);

// The text shown when start-up fails before any window exists, in both languages: a
// database of a newer version says so; settings or a shop file that cannot be written say
// so with the reason; anything else gives the failure's own text; then the folder, when
// given.
QString startupFailureMessage(const std::exception& failure, const QString& folder = {});
// The first lines of a check's report, "…" after them when there are more.
QString firstLinesOf(const QString& report, int lines = 3);

}  // namespace korval

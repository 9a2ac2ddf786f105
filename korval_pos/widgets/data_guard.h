#pragma once
// Slots and event handlers that reach the database or the settings file run that work
// through guardData. A failure there is shown as an error card and the screen stays
// usable; an exception escaping into the event loop would end the process. A database
// failure (read-only, full, damaged) reads "The database cannot be written: <reason>",
// a settings file that cannot be written "The settings cannot be saved: <reason>", any
// other failure "Error saving data: <reason>".
#include "korval_shared/models/message_data.h"

#include <exception>
#include <functional>

namespace korval {

// True when the work ran to its end; false when it failed and the failure was shown.
bool guardData(const std::function<void()>& work);

// The card of a failure caught elsewhere (a provider's failed write), in the screen's
// language; showDataFailure also logs it and shows it as an error card.
MessageData dataFailureCard(const std::exception_ptr& failure);
void showDataFailure(const std::exception_ptr& failure);

}  // namespace korval

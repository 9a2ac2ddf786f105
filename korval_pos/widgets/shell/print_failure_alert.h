#pragma once
// Where a printing failure meets the user: an error card in the view's language.
#include "korval_shared/models/print_failure.h"

namespace korval {

// Call on the application's thread.
void showPrintFailure(const PrintFailure& failure);

}  // namespace korval

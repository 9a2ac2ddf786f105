/*
 * Turns a printing failure into a card and hands it to the shared AlertStack.
 */
#include "korval_pos/widgets/shell/print_failure_alert.h"

#include "korval_pos/l10n/printing_text.h"
#include "korval_pos/services/alert_stack.h"

namespace korval {

void showPrintFailure(const PrintFailure& failure) { AlertStack::instance().showAlert(printFailureCard(failure), true); }

}  // namespace korval

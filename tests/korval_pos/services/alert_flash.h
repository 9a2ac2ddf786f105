#pragma once
// The alert centre words nothing: the window installs a flash that shows each new alert
// as a card. The store's tests install the same, to read the cards through the sink.
#include "korval_pos/l10n/alert_text.h"
#include "korval_pos/services/alert_center.h"
#include "korval_pos/services/alert_stack.h"

namespace korval::test {

inline AlertCenter& flashAsCards(AlertCenter& center)
{
    center.setFlash([](const AlertEntry& alert) {
        AlertStack::instance().showAlert(alertCard(alert), alert.severity == AlertSeverity::critical);
    });
    return center;
}

}  // namespace korval::test

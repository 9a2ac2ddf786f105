#pragma once
// The end-of-shift report: the figures of a shift up to one end time, written as the
// roll document the end of a shift and the shifts list show and print.
#include "korval_shared/models/device.h"
#include "korval_shared/models/session.h"
#include "korval_shared/utils/date_time.h"

#include <QString>

#include <optional>
#include <stdexcept>

namespace korval {

class SessionHelper;
class SessionUtils;

class ShiftClosingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Fills `summary` with the figures of the shift user's sale documents created from the
// shift's start to `end` (SessionHelper::shiftDocuments) and writes "session.pdf" headed
// by `shop`; returns its path. Throws on failure (no shop record, an unreadable sale,
// the layout).
QString writeShiftReport(const SessionHelper& sessions, const std::optional<Device>& shop, const Session& shift,
                         const DateTime& end, SessionUtils& summary);

}  // namespace korval

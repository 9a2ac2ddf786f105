#pragma once
// The end of a work shift: the shift report up to one end time, then the shift closed
// at that same time and the next one opened for the user, both or neither.
#include "korval_shared/models/device.h"
#include "korval_shared/models/session.h"
#include "korval_shared/models/user.h"
#include "korval_shared/utils/date_time.h"

#include <QString>

#include <optional>
#include <stdexcept>

namespace korval {

class DatabaseService;
class SessionHelper;
class SessionUtils;

class ShiftClosingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Fills `summary` with the figures of the shift user's sale documents created from the
// shift's start to `end` (SessionHelper::shiftDocuments) and writes "session.pdf" headed
// by the shop; returns its path. Throws on failure (no shop record, an unreadable sale,
// the layout).
QString writeShiftReport(const SessionHelper& sessions, const std::optional<Device>& shop, const Session& shift,
                         const DateTime& end, SessionUtils& summary);
[[deprecated("writeShiftReport(sessions, shop, ...)")]] QString writeShiftReport(DatabaseService& database,
                                                                                 const Session& shift,
                                                                                 const DateTime& end,
                                                                                 SessionUtils& summary);

// Closes `shift` at `end` and opens the user's next shift starting at `end`, in one
// transaction; returns the new shift. Throws ShiftClosingError, changing nothing,
// when either step is refused. For the end of shift that checked "closeSession" itself;
// writes that name their actor use SessionHelper::closeAndOpen.
Session closeAndOpenShift(DatabaseService& database, const Session& shift, const DateTime& end, const User& user);

}  // namespace korval

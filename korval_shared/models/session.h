#pragma once
#include "korval_shared/utils/date_time.h"
#include "korval_shared/utils/json_fwd.h"

#include <QString>

#include <optional>

namespace korval {

// A cashier's work shift; open while it has no `finished`.
struct Session {
    std::optional<QString> id{};
    QString user{};      // id of the user whose shift it is
    QString userName{};  // that user's name, not the login name
    DateTime started{};
    std::optional<DateTime> finished{};
    int syncStatus = 0;
    DateTime lastModified = DateTime::now();

    // Never fails on dates: unreadable ones give now, an unreadable end an open shift.
    // A shift restored from the cloud is read this way from serverCopy(document).
    static Session fromMap(const Json& row);
    // "finished" only when set, so writing an open shift leaves the stored end alone.
    Json toMap() const;
    // The shift's only cloud document, for both create and update.
    Json toServerUpdate() const;

    friend bool operator==(const Session&, const Session&) = default;
};

}  // namespace korval

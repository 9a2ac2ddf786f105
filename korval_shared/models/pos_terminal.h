#pragma once
#include "korval_shared/utils/date_time.h"
#include "korval_shared/utils/json_fwd.h"

#include <QString>

#include <optional>

namespace korval {

// A POS terminal linked to this primary. Never sent to the cloud.
struct PosTerminal {
    std::optional<QString> id{};
    QString nickname{};
    // SHA-256 digest of the terminal's device token (64 lower-case hex digits);
    // the token itself is never stored here.
    QString token{};
    DateTime registeredAt = DateTime::now();
    std::optional<DateTime> lastSeenAt{};
    std::optional<DateTime> revokedAt{};  // a revoked terminal is no longer accepted
    int syncStatus = 0;
    DateTime lastModified = DateTime::now();

    static PosTerminal fromMap(const Json& row);
    Json toMap() const;

    friend bool operator==(const PosTerminal&, const PosTerminal&) = default;
};

}  // namespace korval

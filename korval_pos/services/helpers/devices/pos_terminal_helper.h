#pragma once
// POS terminals linked to this PC in LAN mode. A terminal is known by the SHA-256
// digest of its device token (never the token itself), is active until revoked and is
// never deleted or sent to the cloud.
#include "korval_pos/services/helpers/data_access_helper.h"
#include "korval_pos/services/outcome.h"
#include "korval_shared/models/pos_terminal.h"

#include <optional>
#include <vector>

namespace korval {

struct User;

class PosTerminalHelper : public DataAccessHelper {
public:
    explicit PosTerminalHelper(SqliteDatabase& database);

    // Stores the terminal as it is (its own "registeredAt", "syncStatus" and
    // "lastModified") and returns what was written: accepted at once, so only for an
    // acting user who may approve links ("settingsManage", else MissingRole and nothing
    // stored; a link made on the network waits in PosLinkApprovals). Refused on any
    // failure ("PosTerminalHelper.createTerminal error: ..."): TerminalTokenTaken for a
    // digest already stored, else DocumentNotPosted with the error.
    Outcome<PosTerminal> createTerminal(const User& actor, const PosTerminal& terminal);
    // The terminal with exactly this token digest, unless it is revoked.
    std::optional<PosTerminal> findActiveByToken(const QString& tokenDigest) const;
    // "lastSeenAt" now; "lastModified" stays.
    void recordLastSeen(const QString& id);
    // "revokedAt" and "lastModified" now, unless it was revoked already (the first date
    // stays). Rows found: 0 for an unknown id. Refused (MissingRole
    // "posManage", nothing changed) unless the acting user manages the points of sale.
    Outcome<int> revokeTerminal(const User& actor, const QString& id);
    // Every terminal, revoked ones included, newest link first; an empty list on
    // failure ("PosTerminalHelper.findAll error: ...").
    std::vector<PosTerminal> findAll() const;
};

}  // namespace korval

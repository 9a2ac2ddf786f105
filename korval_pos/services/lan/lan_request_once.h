#pragma once
// Writes of peers that may be sent twice (the peer never saw the first answer): each runs
// at most once per device and "x-request-id", and a repeat within a day gets the first
// reply back without writing anything.
#include "korval_pos/services/lan/lan_http_server.h"
#include "korval_shared/utils/date_time.h"

#include <functional>
#include <optional>

namespace korval {

class SqliteDatabase;

class LanRequestOnce {
public:
    static constexpr const char* kHeader = "x-request-id";

    // `lastSweep`: when the replies were last swept, kept by the caller (one of these is
    // made per request, on the connection open then).
    LanRequestOnce(SqliteDatabase& database, std::optional<DateTime>& lastSweep);

    // 400 "x-request-id required" without a valid id; the kept reply of an earlier run;
    // else runs `write` in one transaction with the keeping of its reply (and, at most
    // once a minute of `now`, the sweep of expired replies). Only success
    // (2xx) is kept: a refused write wrote nothing and may be sent again. A write that
    // throws rolls back and keeps nothing.
    LanReply run(const QString& terminalId, const LanRequest& request, const DateTime& now,
                 const std::function<LanReply()>& write);

    // Expired replies are swept at most this often: sweeping on every kept reply cost
    // each write a search of the kept replies.
    static constexpr std::int64_t kSweepEveryMs = 60 * 1000;

private:
    SqliteDatabase& m_database;
    std::optional<DateTime>& m_lastSweep;
};

}  // namespace korval

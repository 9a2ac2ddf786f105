#pragma once
// Writes of peers that may be sent twice (the peer never saw the first answer): each runs
// at most once per device and "x-request-id", and a repeat within a day gets the first
// reply back without writing anything.
#include "korval_pos/services/lan/lan_http_server.h"
#include "korval_shared/utils/date_time.h"

#include <functional>

namespace korval {

class SqliteDatabase;

class LanRequestOnce {
public:
    static constexpr const char* kHeader = "x-request-id";

    explicit LanRequestOnce(SqliteDatabase& database);

    // 400 "x-request-id required" without a valid id; the kept reply of an earlier run;
    // else runs `write` in one transaction with the keeping of its reply. Only success
    // (2xx) is kept: a refused write wrote nothing and may be sent again. A write that
    // throws rolls back and keeps nothing.
    LanReply run(const QString& terminalId, const LanRequest& request, const DateTime& now,
                 const std::function<LanReply()>& write);

private:
    SqliteDatabase& m_database;
};

}  // namespace korval

#pragma once
// What the home footer shows of the cloud link: whether the device socket is
// connected, and how many local changes wait in the upload queue. The socket side
// installs its probe once it exists; until then the link reads as not connected.
#include <functional>

namespace korval {

class SqliteDatabase;

class CloudStatus {
public:
    using Probe = std::function<bool()>;

    static void setConnectedProbe(Probe probe);
    // False without a probe, or when the probe fails.
    static bool isConnected();
    // Rows of "sync_queue"; -1 when the table cannot be read.
    static long long pendingUploads(SqliteDatabase& database);
};

}  // namespace korval

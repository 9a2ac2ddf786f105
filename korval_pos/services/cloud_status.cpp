/*
 * Answers from an installed callback and a row count, turning any std::exception into a plain
 * value so that callers need no handling of their own.
 */
#include "korval_pos/services/cloud_status.h"

#include "korval_pos/services/sqlite_database.h"

#include <exception>

namespace korval {

namespace {
CloudStatus::Probe& probe()
{
    // Built on first use, so a probe can be installed even during static initialisation.
    static CloudStatus::Probe p;
    return p;
}
}  // namespace

void CloudStatus::setConnectedProbe(Probe p) { probe() = std::move(p); }

bool CloudStatus::isConnected()
{
    try {
        return probe() && probe()();
    } catch (const std::exception&) {
        return false;
    }
}

long long CloudStatus::pendingUploads(SqliteDatabase& database)
{
    try {
        const auto row = database.queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM sync_queue"));
        return row ? (*row)["n"].get<long long>() : 0;
    } catch (const std::exception&) {
        return -1;
    }
}

}  // namespace korval

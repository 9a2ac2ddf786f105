#pragma once
// The monthly depreciation runs of the fixed-asset register (table
// "depreciation_runs"), at most one per year and month. Kept in the cloud; this device
// only stores what the cloud pushes, and nothing here is queued back.
#include "korval_pos/services/helpers/data_access_helper.h"

namespace korval {

class DepreciationRunHelper : public DataAccessHelper {
public:
    DepreciationRunHelper(SqliteDatabase& database, DatabaseListener* listener);

    // The whole row is written, whether the id is new or stored. A run whose year and
    // month belong to another stored run is refused (reported as a validation error,
    // nothing written): the stored run is never replaced by a different one. Screens
    // showing "depreciation_runs" are refreshed after the commit.
    void applyServerUpsert(const Json& document);
    void applyServerDelete(const QString& id);
};

}  // namespace korval

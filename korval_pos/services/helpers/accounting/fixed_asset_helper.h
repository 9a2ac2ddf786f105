#pragma once
// The fixed-asset register (table "fixed_assets"). The register is kept in the cloud;
// this device only stores what the cloud pushes, and nothing here is queued back.
#include "korval_pos/services/helpers/data_access_helper.h"

namespace korval {

class FixedAssetHelper : public DataAccessHelper {
public:
    FixedAssetHelper(SqliteDatabase& database, DatabaseListener* listener);

    // A new id is inserted whole; a stored one takes the cloud's data columns and keeps
    // its "syncStatus". Screens showing "fixed_assets" are refreshed after the commit.
    void applyServerUpsert(const Json& document);
    void applyServerDelete(const QString& id);
};

}  // namespace korval

#pragma once
// Restaurant tables (table "restaurant_tables"). Each write fires its own slot
// (created, updated, deleted: the upload queue's) and, once committed, the UI topic
// "restaurant_tables".
#include "korval_pos/services/helpers/data_access_helper.h"
#include "korval_shared/models/restaurant_table.h"

#include <optional>
#include <vector>

namespace korval {

class RestaurantTableHelper : public DataAccessHelper {
public:
    RestaurantTableHelper(SqliteDatabase& database, DatabaseListener* listener);

    // Stored ("syncStatus" 0, "lastModified" now) and re-read; queued as "CREATE".
    std::optional<RestaurantTable> createRestaurantTable(const RestaurantTable& table);
    // The whole row selected by the table's id; queued as "UPDATE". None when no row.
    std::optional<RestaurantTable> updateRestaurantTable(const RestaurantTable& table);
    // Queued as "DELETE" (also for an unknown id); rows removed.
    int deleteRestaurantTable(const QString& id);
    std::optional<RestaurantTable> findRestaurantTable(const QString& id) const;
    // The active tables in display order.
    std::vector<RestaurantTable> findRestaurantTables() const;

    // Cloud changes, queued for nothing: a new table is inserted whole, an existing one
    // takes the cloud's names, order, active flag and time.
    void applyServerUpsert(const Json& document);
    void applyServerDelete(const QString& id);
};

}  // namespace korval

#pragma once
// Restaurant tables (table "restaurant_tables"). Each write fires its own slot
// (created, updated, deleted: the upload queue's) and, once committed, the UI topic
// "restaurant_tables".
#include "korval_pos/services/helpers/data_access_helper.h"
#include "korval_pos/services/outcome.h"
#include "korval_shared/models/restaurant_table.h"

#include <optional>
#include <vector>

namespace korval {

struct User;

// An active table as the tables dialog shows it: free, or occupied by its open order
// (the order's id, total and number of lines).
struct TableOccupancy {
    RestaurantTable table;
    std::optional<QString> openSaleId{};
    double total = 0;
    int lineCount = 0;

    bool occupied() const { return openSaleId.has_value(); }
};

class RestaurantTableHelper : public DataAccessHelper {
public:
    RestaurantTableHelper(SqliteDatabase& database, DatabaseListener* listener);

    // Stored whole ("syncStatus" 0, "lastModified" now) and re-read; queued as "CREATE".
    // Refused, nothing stored: MissingRole ("posManage"); SaveFailed when it does not
    // read back.
    Outcome<RestaurantTable> createRestaurantTable(const User& actor, const RestaurantTable& table);
    // The whole row selected by the table's id; queued as "UPDATE". Refused, nothing
    // stored: MissingRole ("posManage"); RecordMissing when no row has the id.
    Outcome<RestaurantTable> updateRestaurantTable(const User& actor, const RestaurantTable& table);
    // Queued as "DELETE" (also for an unknown id); rows removed. Refused (MissingRole
    // "posManage") unless the actor manages the points of sale, and (TableHasOpenOrder,
    // nothing deleted) while an open order stands at the table.
    Outcome<int> deleteRestaurantTable(const User& actor, const QString& id);
    std::optional<RestaurantTable> findRestaurantTable(const QString& id) const;
    // The active tables in display order.
    std::vector<RestaurantTable> findRestaurantTables() const;
    // The active tables in display order, each with its open order (the newest, should
    // there be several), read in one statement.
    std::vector<TableOccupancy> findTableOccupancy() const;

    // What the table form writes: a new table (reorder index as given) or the names of
    // a stored one, which keeps its order and becomes active. Refused: MissingRole
    // ("posManage"); RecordMissing when the edited row is gone.
    Outcome<RestaurantTable> saveTableDetails(const User& actor, const RestaurantTable& table);

    // Cloud changes, queued for nothing: a new table is inserted whole, an existing one
    // takes the cloud's names, order, active flag and time.
    void applyServerUpsert(const Json& document);
    void applyServerDelete(const QString& id);

private:
    std::optional<RestaurantTable> insertTable(const RestaurantTable& table);
    // The write itself; none when no row has the id.
    std::optional<RestaurantTable> updateRestaurantTable(const RestaurantTable& table);
};

}  // namespace korval

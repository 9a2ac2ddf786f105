#pragma once
// Work orders (table work_orders): read only; nothing in the system writes them.
#include "korval_pos/services/helpers/data_access_helper.h"
#include "korval_shared/models/work_order.h"

#include <optional>
#include <vector>

namespace korval {

class WorkOrderHelper : public DataAccessHelper {
public:
    explicit WorkOrderHelper(SqliteDatabase& database);

    // Every work order, or those of one status; latest start first, then latest change.
    // A failing query or row throws.
    std::vector<WorkOrder> findWorkOrders(const std::optional<QString>& status = std::nullopt) const;
};

}  // namespace korval

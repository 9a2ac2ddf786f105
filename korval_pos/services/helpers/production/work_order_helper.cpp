#include "korval_pos/services/helpers/production/work_order_helper.h"

namespace korval {

WorkOrderHelper::WorkOrderHelper(SqliteDatabase& database) : DataAccessHelper(database, nullptr) {}

std::vector<WorkOrder> WorkOrderHelper::findWorkOrders(const std::optional<QString>&) const { return {}; }

}  // namespace korval

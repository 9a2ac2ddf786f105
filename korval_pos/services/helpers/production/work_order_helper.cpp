/*
 * Reads work orders, optionally of one status, and builds a WorkOrder from each row. Every row
 * passes through withReadableDates first, so a start, end or change date that does not parse
 * reaches fromMap as null instead of text.
 */
#include "korval_pos/services/helpers/production/work_order_helper.h"

#include "korval_pos/services/helpers/production/production_rows.h"

namespace korval {

WorkOrderHelper::WorkOrderHelper(SqliteDatabase& database) : DataAccessHelper(database, nullptr) {}

std::vector<WorkOrder> WorkOrderHelper::findWorkOrders(const std::optional<QString>& status) const
{
    const Filter filter = status ? Filter("status = ?", {jText(*status)}) : Filter::all();
    std::vector<WorkOrder> out;
    for (const Json& row : selectRows(QStringLiteral("work_orders"), filter,
                                      Page{std::nullopt, std::nullopt, SqlText("startDate DESC, lastModified DESC")}))
        out.push_back(WorkOrder::fromMap(withReadableDates(row, {"startDate", "endDate", "lastModified"})));
    return out;
}

}  // namespace korval

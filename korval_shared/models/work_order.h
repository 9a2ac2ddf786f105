#pragma once
// A production order as the production screen lists it (table work_orders). Only
// read: the record keeps six of the row's columns and has no row form of its own.
#include "korval_shared/utils/json_fwd.h"

#include <QString>

#include <optional>

namespace korval {

struct WorkOrder {
    std::optional<QString> id;
    std::optional<QString> serialNo;
    QString itemId;
    double qtyOrdered = 0;
    double qtyCompleted = 0;
    QString status = QStringLiteral("open");  // "open", "in_progress", "completed" or "cancelled"

    // The columns it does not keep must still be NULL or of their column's kind.
    static WorkOrder fromMap(const Json& row);

    friend bool operator==(const WorkOrder&, const WorkOrder&) = default;
};

}  // namespace korval

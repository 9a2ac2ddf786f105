#pragma once
// A bill of materials: how one item is produced (table boms). Never sent to the cloud.
#include "korval_shared/models/bom_item.h"
#include "korval_shared/utils/date_time.h"
#include "korval_shared/utils/json_fwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace korval {

struct BOM {
    std::optional<QString> id;
    QString itemId;
    int revision = 1;
    // The item's current bill is its active one with the highest revision.
    bool isActive = true;
    std::optional<QString> notes;
    std::optional<double> estimatedLaborHours;
    std::optional<double> estimatedMachineHours;
    std::optional<double> overheadPerUnit;
    QString productionMode;  // "auto" or "manual"
    int syncStatus = 0;
    DateTime lastModified = DateTime::now();
    std::vector<BOMItem> items;

    // A row never carries materials: the result has none.
    static BOM fromMap(const Json& row);
    // The materials are not part of the row; each is a bom_items row of its own.
    Json toMap() const;

    friend bool operator==(const BOM&, const BOM&) = default;
};

}  // namespace korval

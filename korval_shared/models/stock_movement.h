#pragma once
// One change of an item's stock. Quantities are in the item's primary units.
#include "korval_shared/utils/date_time.h"
#include "korval_shared/utils/json_fwd.h"

#include <QString>

#include <optional>

namespace korval {

struct StockMovement {
    std::optional<QString> id{};
    QString itemUnit{};  // despite the name, the id of the item whose stock moved
    QString type{};      // "IN" or "OUT"
    double quantity = 0;
    std::optional<double> priceAtTransaction{};
    std::optional<QString> reference{};
    std::optional<QString> notes{};
    QString user{};
    std::optional<QString> workOrderId{};
    std::optional<QString> costCenterId{};
    std::optional<QString> productionRunId{};
    DateTime createdAt = DateTime::now();
    int syncStatus = 0;
    DateTime lastModified = DateTime::now();

    static StockMovement fromMap(const Json& row);
    Json toMap() const;
    // Serves the cloud's create and update calls; the item id travels as "item".
    Json toServerUpdate() const;
};

}  // namespace korval

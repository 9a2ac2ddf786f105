#pragma once
// A table of a restaurant; cart tabs and open table orders are bound to one.
#include "korval_shared/utils/date_time.h"
#include "korval_shared/utils/json_fwd.h"

#include <QString>

#include <optional>

namespace korval {

struct RestaurantTable {
    std::optional<QString> id{};
    QString name{};
    std::optional<QString> nameEn{};
    int reorderIndex = 9999;
    bool active = true;
    int syncStatus = 0;
    DateTime lastModified = DateTime::now();
    DateTime createdAt = DateTime::now();

    static RestaurantTable fromMap(const Json& row);
    Json toMap() const;
    // Tables come down from the cloud; the data access queues uploads itself.
    static RestaurantTable fromServer(const Json& doc);

    // The English name on English screens when it has one, else the Arabic name.
    QString displayName() const;
};

}  // namespace korval

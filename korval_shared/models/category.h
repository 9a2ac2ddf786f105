#pragma once
// A group of items in grids and lists.
#include "korval_shared/utils/date_time.h"
#include "korval_shared/utils/json_fwd.h"

#include <QString>

#include <optional>

namespace korval {

struct Category {
    std::optional<QString> id{};
    QString name{};
    std::optional<QString> nameEn{};
    // "sellOnly", "purchaseOnly", "sellAndPurchase"; the system's own two are "adds"
    // and "services".
    QString type = QStringLiteral("sellAndPurchase");
    std::optional<QString> image{};
    bool globalDiscountEnabled = false;
    int reorderIndex = 9999;
    int syncStatus = 0;
    DateTime lastModified = DateTime::now();

    static Category fromMap(const Json& row);
    Json toMap() const;
    static Category fromServer(const Json& doc);
    // Serves the cloud's create and update calls alike.
    Json toServerUpdate() const;

    QString displayName() const;
};

}  // namespace korval

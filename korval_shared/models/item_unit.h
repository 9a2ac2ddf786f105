#pragma once
// One way of selling an item: its barcode, its factor to the item's primary unit,
// its prices and its scale settings. Travels to the cloud only inside its item.
#include "korval_shared/utils/date_time.h"
#include "korval_shared/utils/json_fwd.h"

#include <QString>

#include <optional>

namespace korval {

struct ItemUnit {
    std::optional<QString> id{};
    QString item{};
    QString unitId{};
    QString name{};
    std::optional<QString> nameEn{};
    QString serialNo{};
    double qty = 1;  // primary units held by one of this unit
    double price = 0;
    double minSellPrice = 0;
    double purchasePrice = 0;
    bool isScaleItem = false;
    std::optional<QString> pluCode{};
    std::optional<QString> scaleUnit{};  // "kg", "g" or "piece"
    int syncStatus = 0;
    DateTime lastModified = DateTime::now();

    static ItemUnit fromMap(const Json& row);
    Json toMap() const;
    static ItemUnit fromServer(const Json& doc);
    // The nested unit document of both item documents.
    Json toServerUpdate() const;

    QString displayName() const;
};

}  // namespace korval

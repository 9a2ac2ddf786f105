#pragma once
// One monthly depreciation run of the fixed-asset register, received from the cloud.
#include "korval_shared/utils/date_time.h"
#include "korval_shared/utils/json_fwd.h"

#include <QString>

#include <optional>

namespace korval {

struct DepreciationRun {
    std::optional<QString> id{};
    int year = 0;
    int month = 0;  // 1 to 12
    DateTime runAt{};
    QString runByUser{};
    QString journalEntryId{};
    int assetCount = 0;
    double totalAmount = 0;
    int syncStatus = 0;
    DateTime lastModified = DateTime::now();

    Json toMap() const;
    static DepreciationRun fromServer(const Json& doc);
};

}  // namespace korval

#pragma once
// An entry of the fixed-asset register. The shop receives assets from the cloud
// and stores them; nothing here reads a stored asset back.
#include "korval_shared/utils/date_time.h"
#include "korval_shared/utils/json_fwd.h"

#include <QString>

#include <optional>

namespace korval {

struct FixedAsset {
    std::optional<QString> id{};
    QString name{};  // Arabic name
    std::optional<QString> nameEn{};
    QString category{};
    DateTime acquisitionDate{};
    double acquisitionCost = 0;
    double salvageValue = 0;
    int usefulLifeMonths = 1;
    QString assetAccountId{};
    QString accumDeprAccountId{};
    QString deprExpenseAccountId{};
    QString status = QStringLiteral("active");
    std::optional<DateTime> disposalDate{};
    std::optional<double> disposalProceeds{};
    std::optional<QString> disposalJournalEntryId{};
    std::optional<QString> disposalNotes{};
    double accumulatedDepreciation = 0;
    std::optional<QString> notes{};
    int syncStatus = 0;
    DateTime lastModified = DateTime::now();

    Json toMap() const;
    static FixedAsset fromServer(const Json& doc);
};

}  // namespace korval

#pragma once
// A fee, surcharge or discount the cashier can apply to a whole invoice.
#include "korval_shared/utils/date_time.h"
#include "korval_shared/utils/json_fwd.h"

#include <QString>

#include <optional>

namespace korval {

struct FeeDefinition {
    std::optional<QString> id{};
    QString name{};
    std::optional<QString> nameEn{};
    QString calcMode = QStringLiteral("fixed");  // "fixed", "percentOfNet" or "percentOfGross"
    double percent = 0;
    double fixedAmount = 0;
    bool taxable = false;
    bool refundable = true;
    bool isDiscount = false;
    bool autoApply = false;
    QString accountId{};
    QString accountNo{};
    QString accountName{};
    int sortOrder = 9999;
    bool isActive = true;
    int syncStatus = 0;
    DateTime lastModified = DateTime::now();

    static FeeDefinition fromMap(const Json& row);
    Json toMap() const;
    // Definitions come down from the cloud but are never uploaded.
    static FeeDefinition fromServer(const Json& doc);

    QString displayName() const;
};

}  // namespace korval

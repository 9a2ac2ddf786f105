#pragma once
// A voucher: moves `price` from fromAccount (credited) to toAccount (debited).
#include "korval_shared/utils/date_time.h"
#include "korval_shared/utils/json_fwd.h"

#include <QString>

#include <optional>

namespace korval {

struct Bond {
    std::optional<QString> id{};
    QString serialNo{};
    QString fromAccount{};
    QString fromName{};
    QString toAccount{};
    QString toName{};
    QString user{};
    QString userName{};
    QString type{};
    std::optional<QString> note{};
    double price = 0;
    DateTime createdAt{};
    int syncStatus = 0;
    DateTime lastModified = DateTime::now();

    static Bond fromMap(const Json& row);
    Json toMap() const;
    static Bond fromServer(const Json& doc);
    // The voucher's only cloud document, for both the create and the update call.
    Json toServerUpdate() const;
};

}  // namespace korval

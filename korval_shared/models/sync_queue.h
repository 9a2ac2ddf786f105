#pragma once
#include "korval_shared/utils/date_time.h"
#include "korval_shared/utils/json_fwd.h"

#include <QString>

#include <optional>

namespace korval {

// One local change waiting for upload to the cloud.
struct SyncQueue {
    std::optional<long long> id{};  // given by the database on insert
    QString tableName{};
    QString recordId{};
    QString operation{};  // "CREATE", "UPDATE" or "DELETE"
    int retryCount = 0;
    DateTime createdAt = DateTime::now();

    static SyncQueue fromMap(const Json& row);
    // Never writes "id": inserts let the database choose it and rewrites select
    // the row by it.
    Json toMap() const;

    friend bool operator==(const SyncQueue&, const SyncQueue&) = default;
};

}  // namespace korval

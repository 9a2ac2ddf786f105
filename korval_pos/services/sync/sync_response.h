#pragma once
// The cloud's answer to one upload call (create, update or delete).
#include "korval_shared/utils/json_fwd.h"

#include <QString>

#include <optional>

namespace korval {

struct SyncResponse {
    bool success = false;
    std::optional<QString> code{};  // the cloud's result code, or "NETWORK_ERROR" made here

    // "success": a truth value, missing or null is false; "code": text, missing or null is
    // none. Any other type throws ConversionError; "data" is not kept.
    static SyncResponse fromMap(const Json& body);
    static SyncResponse networkError() { return SyncResponse{.success = false, .code = QStringLiteral("NETWORK_ERROR")}; }

    // Whether the queued change is done with: accepted, already there, or nothing to change.
    bool settlesRow() const
    {
        return success || code == QStringLiteral("DUPLICATE_RECORD") || code == QStringLiteral("RECORD_NOT_FOUND");
    }
};

}  // namespace korval

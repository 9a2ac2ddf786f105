/*
 * Turns the cloud's JSON reply into a SyncResponse, starting from the defaults and overwriting
 * only the fields that are present and not null.
 */
#include "korval_pos/services/sync/sync_response.h"

#include "korval_shared/utils/value_readers.h"

namespace korval {

SyncResponse SyncResponse::fromMap(const Json& body)
{
    if (!body.is_object()) throw ConversionError("sync response: not a JSON object");
    SyncResponse r;
    if (const auto it = body.find("success"); it != body.end() && !it->is_null()) {
        // Nothing is converted: the number 1 or the text "true" throws as well.
        if (!it->is_boolean()) throw ConversionError("field \"success\": not a truth value");
        r.success = it->get<bool>();
    }
    if (const auto it = body.find("code"); it != body.end() && !it->is_null()) {
        if (!it->is_string()) throw ConversionError("field \"code\": not text");
        r.code = qs(it->get<std::string>());
    }
    return r;
}

}  // namespace korval

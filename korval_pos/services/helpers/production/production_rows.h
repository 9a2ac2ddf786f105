#pragma once
// Production rows as they may be stored: the schema's quoted default leaves the text
// "CURRENT_TIMESTAMP" where a date belongs. Such a date reads as absent rather than
// failing the whole read.
#include "korval_shared/utils/json.h"

#include <initializer_list>
#include <optional>

namespace korval {

class DateTime;

// The row with each of `keys` that holds a text no date parses from set to NULL.
Json withReadableDates(Json row, std::initializer_list<const char*> keys);
// The date in `key`, or none when it is absent or does not parse.
std::optional<DateTime> readableDate(const Json& row, const char* key);

}  // namespace korval

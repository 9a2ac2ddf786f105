/*
 * Turns date texts that cannot be read into null in a stored row. withReadableDates tests each
 * named key through readableDate and leaves absent keys, non-text values and dates that parse as
 * they are.
 */
#include "korval_pos/services/helpers/production/production_rows.h"

#include "korval_shared/utils/date_time.h"

namespace korval {

std::optional<DateTime> readableDate(const Json& row, const char* key)
{
    const auto it = row.find(key);
    if (it == row.end() || !it->is_string()) return std::nullopt;
    return DateTime::parse(qs(it->get<std::string>()));
}

Json withReadableDates(Json row, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        const auto it = row.find(key);
        if (it != row.end() && it->is_string() && !readableDate(row, key)) *it = nullptr;
    }
    return row;
}

}  // namespace korval

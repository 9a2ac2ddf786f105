#pragma once
// Helpers shared by the ledger and period record tests.
#include "korval_shared/utils/date_time.h"
#include "korval_shared/utils/json.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korval::ledger_test {

inline std::vector<std::string> keysOf(const Json& object)
{
    std::vector<std::string> keys;
    for (const auto& item : object.items()) keys.push_back(item.key());
    return keys;
}

inline Json json(const char* text) { return Json::parse(text); }

// A map with one key replaced (or removed when value is discarded).
inline Json with(Json map, const char* key, const Json& value)
{
    map[key] = value;
    return map;
}
inline Json without(Json map, const char* key)
{
    map.erase(key);
    return map;
}

inline ::testing::AssertionResult isNearNow(const DateTime& value)
{
    const auto diff = DateTime::now().microsSinceEpoch() - value.microsSinceEpoch();
    if (diff >= 0 && diff < 5'000'000) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << value.toIso().toStdString() << " is not the current time";
}

// A local time with microseconds and a UTC time, so round trips show both survive.
inline DateTime localStamp() { return *DateTime::parse(QStringLiteral("2024-03-05T09:07:03.120456")); }
inline DateTime utcStamp() { return *DateTime::parse(QStringLiteral("2024-03-06T10:00:00.000Z")); }

}  // namespace korval::ledger_test

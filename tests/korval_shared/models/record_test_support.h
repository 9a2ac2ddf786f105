#pragma once
// Helpers shared by the record tests.
#include "korval_shared/utils/date_time.h"
#include "korval_shared/utils/json.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korval::test {

inline std::vector<std::string> keysOf(const Json& object)
{
    std::vector<std::string> keys;
    for (const auto& item : object.items()) keys.push_back(item.key());
    return keys;
}

// Text comparison: catches key order and integer-versus-real as well as values.
#define EXPECT_SAME_JSON(a, b) EXPECT_EQ(::korval::dumpJson(a), ::korval::dumpJson(b))

inline Json json(const char* text) { return Json::parse(text); }

// A copy of a map with one key set or removed.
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

// Local and UTC times with microseconds, so a round trip through the text shows any loss.
inline DateTime localAt(int y, int mo, int d, int h, int mi, int s, int ms, int us = 0)
{
    return *DateTime::local(y, mo, d, h, mi, s, ms, us);
}
inline DateTime utcAt(const char* iso) { return *DateTime::parse(QString::fromLatin1(iso)); }
inline DateTime localStamp() { return localAt(2024, 3, 5, 9, 7, 3, 120, 456); }
inline DateTime utcStamp() { return utcAt("2024-03-06T10:00:00.000Z"); }

// True when `value` was read as "now" during the test.
inline ::testing::AssertionResult isNearNow(const DateTime& value)
{
    const auto diff = DateTime::now().microsSinceEpoch() - value.microsSinceEpoch();
    if (diff >= 0 && diff < 60'000'000) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << value.toIso().toStdString() << " is not the current time";
}

}  // namespace korval::test
